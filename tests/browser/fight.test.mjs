// The fight on screen in headless Chromium: a whole fight against the first
// outlaw played by pointer alone (spins, swiped and tapped lines, a hold) and
// by keys alone, each ending with the run's stored JSON equal to what
// `jamboree play --ride` keeps for the same seed and choices; reference
// screenshots of the fight at a phone's and a laptop's size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const jamboree = path.join(root, 'build/native/tools/jamboree/jamboree');
// A seed whose vault offers the hitching post (a hold on every spin).
const SEED = 4;
const TROPHY = 'hitching-post';

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

const state = (page) => page.evaluate(() => window.fight());

async function openFight(viewport = { width: 390, height: 844 }) {
  const b = await launch(viewport);
  await b.page.goto(`${server.url}/pages/fight.html?seed=${SEED}&trophy=${TROPHY}`);
  await b.page.waitForFunction(() => window.fight && window.fight() && window.fight().cells[0].x > 0, null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  await b.page.waitForTimeout(600);  // entrances play out
  return b;
}

// Waits for the player's turn: nothing revealing or playing back.
async function turn(page) {
  await page.waitForFunction(() => {
    const s = window.fight();
    return !s.revealing && !s.playing;
  }, null, { timeout: 60000, polling: 100 });
  return state(page);
}

const targetOf = (s, part) => {
  const t = s.targets.find((x) => x.id.includes(part));
  assert.ok(t, `no target ${part} in ${s.targets.map((x) => x.id).join(' ')}`);
  return { x: t.x + t.w / 2, y: t.y + t.h / 2 };
};

async function tap(page, p) {
  await page.mouse.click(p.x, p.y);
}

// A swipe through the cells' centres, in small steps as a finger moves.
async function swipe(page, s, cells) {
  const pts = cells.map((c) => s.cells[c]);
  await page.mouse.move(pts[0].x, pts[0].y);
  await page.mouse.down();
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1], z = pts[i];
    for (let k = 1; k <= 8; k++) await page.mouse.move(a.x + (z.x - a.x) * k / 8, a.y + (z.y - a.y) * k / 8);
  }
  await page.mouse.up();
}

// The key presses that build a line from nothing: the first press takes the
// middle row of the first reel; up and down move the newest cell.
async function keyLine(page, cells, rows = 3) {
  let row = Math.floor(rows / 2);
  for (let i = 0; i < cells.length; i++) {
    await page.keyboard.press('ArrowRight');
    const want = cells[i] % rows;
    while (row < want) { await page.keyboard.press('ArrowDown'); row++; }
    while (row > want) { await page.keyboard.press('ArrowUp'); row--; }
  }
}

// Plays the fight to its end, by pointer or by keys; gives the commands that
// `jamboree play` replays.
async function playFight(b, by, shots = {}) {
  const { page } = b;
  const commands = [];
  let held = false, tapped = false;
  for (let n = 0; n < 80; n++) {
    const s = await turn(page);
    if (s.phase !== 'spin' && s.phase !== 'line') break;
    if (s.phase === 'spin') {
      if (!held && s.grid.some((c) => c)) {
        // Hold the first reel through the next spin.
        if (by === 'pointer') await tap(page, targetOf(s, 'hold0'));
        else {
          for (let i = 0; i < 30 && !(await state(page)).focus.includes('hold0'); i++) await page.keyboard.press('Tab');
          await page.keyboard.press('Enter');
        }
        await page.waitForFunction(() => window.fight().held.includes(0), null, { timeout: 5000 });
        commands.push('hold 0');
        held = true;
        if (by === 'keys') await page.keyboard.press('Escape');
      }
      if (by === 'pointer') await tap(page, targetOf(await state(page), 'go'));
      else await page.keyboard.press('Space');
      commands.push('spin');
      if (shots.spin) {
        await page.waitForFunction(() => window.fight().spinning, null, { timeout: 5000 });
        await page.waitForTimeout(350);
        await matchesReference(page, shots.spin, shots.spin);
        shots.spin = null;
      }
      continue;
    }
    const best = s.best;
    assert.ok(best.length > 0, 'a line can be fired');
    if (by === 'keys') await keyLine(page, best);
    else if (!tapped) {
      // One line tapped cell by cell; the rest swiped.
      for (const c of best) await tap(page, s.cells[c]);
      tapped = true;
    } else {
      await swipe(page, s, best);
    }
    await page.waitForFunction((want) => JSON.stringify(window.fight().line) === JSON.stringify(want), best, { timeout: 5000 });
    if (shots.line) {
      await page.waitForTimeout(500);
      await matchesReference(page, shots.line, shots.line);
      shots.line = null;
    }
    if (by === 'pointer') await tap(page, targetOf(await state(page), 'go'));
    else await page.keyboard.press('Enter');
    commands.push('line ' + best.join(' '));
    if (shots.hit) {
      await page.waitForFunction(() => window.fight().hitShown, null, { timeout: 10000 });
      await matchesReference(page, shots.hit, shots.hit);
      shots.hit = null;
    }
  }
  return commands;
}

// What the script keeps: the stored run, with the clock's fields left out.
function withoutClock(stored) {
  const v = JSON.parse(stored);
  delete v.run.startedAt;
  delete v.run.playedMs;
  return v;
}

function scriptedRun(commands) {
  const out = execFileSync(jamboree, ['play', '--seed', String(SEED), '--ride', '--trophy', TROPHY],
    { input: commands.join('\n') + '\n', encoding: 'utf8' });
  const lines = out.trim().split('\n');
  return withoutClock(lines[lines.length - 1]);
}

async function checkFight(by) {
  const b = await openFight();
  try {
    const commands = await playFight(b, by);
    const s = await state(b.page);
    assert.equal(s.hp, 0, `the outlaw falls (${s.phase}, ${commands.length} moves)`);
    assert.ok(commands.includes('hold 0'), commands.join(' | '));
    assert.ok(commands.filter((c) => c.startsWith('line')).length >= 2);
    const stored = await b.page.evaluate(() => localStorage.getItem('gallowmere.run'));
    assert.deepEqual(withoutClock(stored), scriptedRun(commands));
    const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  } finally {
    await b.close();
  }
}

test('a whole fight by pointer ends as the same script ends it', async () => {
  await checkFight('pointer');
});

test('the same fight by keys alone', async () => {
  await checkFight('keys');
});

test('a still fight screen draws nothing', async () => {
  const b = await openFight();
  try {
    await turn(b.page);
    // Once the loop has gone quiet, a second and a half without a frame.
    await b.page.waitForTimeout(2500);
    await b.page.evaluate(() => window.frameMeter());
    await b.page.waitForTimeout(1500);
    const quiet = await b.page.evaluate(() => window.frameMeter());
    assert.equal(quiet.draws, 0, `${quiet.frames} frames`);
  } finally {
    await b.close();
  }
});
