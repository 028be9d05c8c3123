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

// The sounds asked for since `from` (a playedCount), by id.
async function soundsSince(page, from) {
  const s = await page.evaluate(() => window.sound());
  const fresh = s.played.slice(Math.max(0, s.played.length - (s.playedCount - from)));
  return { state: s, fresh, ids: fresh.map((p) => p.id), heard: fresh.filter((p) => p.path !== 'none').map((p) => p.id) };
}

async function checkFight(by) {
  const b = await openFight();
  try {
    const commands = await playFight(b, by);
    const s = await state(b.page);
    assert.equal(s.hp, 0, `the outlaw falls (${s.phase}, ${commands.length} moves)`);
    // The kill was heard, and the music left the fight once the fight was won.
    const sound = await soundsSince(b.page, 0);
    for (const id of ['kill-shot', 'bounty']) assert.ok(sound.ids.includes(id), `${id} in ${sound.ids.join(' ')}`);
    assert.notEqual(sound.state.mood, 'fight', `the mood after the fight (${s.phase})`);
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

test('a fight sounds its spins, its reels and its line, to the fight\'s music', async () => {
  const b = await openFight();
  try {
    let s = await turn(b.page);
    const before = await b.page.evaluate(() => window.sound());
    assert.equal(before.mood, 'fight', 'the fight has its own music');
    await tap(b.page, targetOf(s, 'go'));  // the first tap also wakes the audio
    await b.page.waitForFunction(() => window.fight().phase === 'line', null, { timeout: 10000 });
    s = await turn(b.page);
    assert.equal(s.phase, 'line');
    const spin = await soundsSince(b.page, before.playedCount);
    assert.equal(spin.state.context, 'running');
    for (const id of ['spin', 'stop']) assert.ok(spin.heard.includes(id), `${id} heard in ${JSON.stringify(spin.state.played)}`);
    // The reels stop in turn, each a whole tone above the last.
    const stops = spin.fresh.filter((p) => p.id === 'stop' || p.id === 'trigger-stop').map((p) => p.pitch.toFixed(3));
    assert.ok(stops.length >= 3, stops.join(' '));
    assert.deepEqual(stops, stops.map((_, n) => Math.pow(2, 2 * n / 12).toFixed(3)));

    await swipe(b.page, s, s.best);
    await b.page.waitForFunction((want) => JSON.stringify(window.fight().line) === JSON.stringify(want), s.best, { timeout: 5000 });
    const mark = (await b.page.evaluate(() => window.sound())).playedCount;
    await tap(b.page, targetOf(await state(b.page), 'go'));
    await b.page.waitForFunction((n) => window.fight().phase !== 'line' || window.fight().revealing, mark, { timeout: 10000 });
    await turn(b.page);
    const line = await soundsSince(b.page, mark);
    assert.ok(line.heard.filter((id) => id === 'line-step').length >= 3, line.ids.join(' '));
    assert.ok(line.heard.some((id) => ['gunshot', 'guard', 'pay', 'tap'].includes(id)), line.ids.join(' '));
    assert.ok(line.heard.some((id) => ['hit', 'clank', 'ricochet'].includes(id)), line.ids.join(' '));
    assert.ok(line.heard.some((id) => ['doze', 'steal', 'outlaw-shot', 'heal', 'curse', 'hit'].includes(id)), line.ids.join(' '));
    const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  } finally {
    await b.close();
  }
});

// Moves the held clocks on in small steps until `done` holds (at most `limit` seconds).
async function advanceUntil(page, done, limit = 20, step = 0.1) {
  for (let t = 0; t < limit; t += step) {
    if (await page.evaluate(done)) return;
    await page.evaluate((s) => window.fightClock(2, s), step);
  }
  assert.fail(`not reached in ${limit} s: ${done}`);
}

// The fight at rest, mid-spin, a line being fired, a hit and the history, at
// a phone's and a laptop's size, with the clocks held for still pictures.
for (const [width, height] of [[390, 844], [1280, 800]]) {
  test(`the fight looks as it should at ${width}×${height}`, async () => {
    const b = await openFight({ width, height });
    const { page } = b;
    const shot = (name) => matchesReference(page, `fight-${name}-${width}`, `fight-${name}-${width}`);
    try {
      let s = await turn(page);
      await page.evaluate(() => window.fightClock(1));
      // Every picture in before the first shot (the outlaw's and the purse's pages load after the boot).
      await page.waitForLoadState('networkidle');
      await page.waitForTimeout(1500);
      await page.evaluate(() => window.fightClock(2, 1));
      await shot('rest');

      await tap(page, targetOf(s, 'go'));
      await page.evaluate(() => window.fightClock(2, 0.6));
      assert.ok((await state(page)).spinning);
      await shot('spin');

      await advanceUntil(page, () => !window.fight().revealing && !window.fight().playing);
      s = await state(page);
      for (const c of s.best) await tap(page, s.cells[c]);
      await page.evaluate(() => window.fightClock(2, 0.5));
      await shot('line');

      await tap(page, targetOf(await state(page), 'go'));
      await page.evaluate(() => window.fightClock(2, 0.55));
      await shot('firing');

      await advanceUntil(page, () => window.fight().hitShown);
      await page.evaluate(() => window.fightClock(2, 0.3));
      await shot('hit');

      await advanceUntil(page, () => !window.fight().revealing && !window.fight().playing, 30);
      await page.evaluate(() => window.fightClock(2, 2));
      await tap(page, targetOf(await state(page), 'turn'));
      await page.evaluate(() => window.fightClock(2, 1));
      assert.ok((await state(page)).history);
      await shot('history');
      const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
      assert.deepEqual(errors, []);
    } finally {
      await b.close();
    }
  });
}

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
