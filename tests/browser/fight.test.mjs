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
import { state, turn, targetOf, tap, swipe, playFight } from './fight_driver.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const jamboree = path.join(root, 'build/native/tools/jamboree/jamboree');
// A seed whose vault offers the hitching post (a hold on every spin).
const SEED = 4;
const TROPHY = 'hitching-post';

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

async function openFight(viewport = { width: 390, height: 844 }) {
  const b = await launch(viewport);
  await b.page.goto(`${server.url}/pages/fight.html?seed=${SEED}&trophy=${TROPHY}`);
  await b.page.waitForFunction(() => window.fight && window.fight() && window.fight().cells[0].x > 0, null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  await b.page.waitForTimeout(600);  // entrances play out
  return b;
}

// Before a line every symbol shows its largest amount, none faded; once the
// line has a cell, cells it cannot reach next stand faded. A press held on a
// symbol opens its card and leaves the line as it was; the release closes it.
async function cellBadgesAndCard(page, s) {
  const symbols = s.grid.map((kind, c) => (kind ? c : -1)).filter((c) => c >= 0);
  assert.ok(symbols.every((c) => s.badges[c].length <= 2), JSON.stringify(s.badges));
  assert.ok(s.badges.some((b) => b.length > 0), JSON.stringify(s.badges));
  assert.ok(s.badges.flat().every((b) => !b.endsWith('~')), JSON.stringify(s.badges));
  await tap(page, s.cells[s.best[0]]);
  await page.waitForFunction(() => window.fight().line.length === 1, null, { timeout: 5000 });
  let now = await state(page);
  const reel = Math.floor(s.best[0] / 3);
  const far = reel === 0 ? s.best[0] + 6 : reel === 2 ? s.best[0] - 6 : -1;  // two reels off: never a next cell
  if (far >= 0 && s.grid[far]) {
    await page.waitForFunction((c) => window.fight().badges[c].every((b) => b.endsWith('~')), far, { timeout: 5000 });
  }
  const held = symbols.find((c) => c >= 3);
  await page.mouse.move(now.cells[held].x, now.cells[held].y);
  await page.mouse.down();
  await page.waitForFunction(() => (window.fight().peek || '').startsWith('symbol:'), null, { timeout: 5000 });
  now = await state(page);
  assert.ok(now.peek.startsWith(`symbol:${s.grid[held]}:`), now.peek);
  await page.mouse.up();
  await page.waitForFunction(() => window.fight().peek === null, null, { timeout: 5000 });
  assert.deepEqual((await state(page)).line, [s.best[0]], 'the held symbol left the line alone');
}

// What the script keeps: the stored run, with the clock's fields left out.
function withoutClock(stored) {
  const v = JSON.parse(stored);
  delete v.run.startedAt;
  delete v.run.playedMs;
  return v;
}

function scriptedRun(commands, seed = SEED, trophy = TROPHY) {
  const out = execFileSync(jamboree, ['play', '--seed', String(seed), '--ride', '--trophy', trophy],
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
    // The ride goes on: the map comes up once the last reveal has played.
    await b.page.waitForFunction(() => window.game().screen === 'map', null, { timeout: 20000 });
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

test('the charge lamps follow the meter, the kit under the reels opens its cards, and the cells show their badges and cards', async () => {
  const b = await openFight();
  try {
    const { page } = b;
    let s = await turn(page);
    assert.equal(s.lamps, 5, 'five lamps without a trophy that changes the meter');
    assert.equal(s.lampsLit, 0);
    // The trophy hangs under the reels; a tap opens its card and a second closes it.
    await tap(page, targetOf(s, 'trophy:' + TROPHY));
    await page.waitForFunction((want) => window.fight().pick === want, 'charm:' + TROPHY, { timeout: 5000 });
    await tap(page, targetOf(await state(page), 'trophy:' + TROPHY));
    await page.waitForFunction(() => window.fight().pick === null, null, { timeout: 5000 });
    // Play greedy lines until one charges the meter: the lit lamps follow it.
    let badgesSeen = false;
    for (let n = 0; n < 30 && s.charge === 0; n++) {
      s = await turn(page);
      if (s.phase !== 'spin' && s.phase !== 'line') break;
      if (s.phase === 'spin') await page.keyboard.press('Space');
      else {
        if (!badgesSeen) {
          badgesSeen = true;
          await cellBadgesAndCard(page, s);
        }
        for (const c of s.best) await tap(page, s.cells[c]);
        await page.keyboard.press('Enter');
      }
      await page.waitForTimeout(200);
      s = await turn(page);
    }
    assert.ok(s.charge > 0, 'some line charged the meter');
    assert.equal(s.lampsLit, Math.min(s.charge, s.lamps));
  } finally {
    await b.close();
  }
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
      // The line's cells wear their symbols' word tags: a Prickly Pear's kin, a Six-Shooter's odds.
      const picked = await state(page);
      const tagsOf = { 'prickly-pear': ['+2 EACH'], 'six-shooter': ['50%'] };
      assert.ok(picked.line.some((c) => tagsOf[picked.grid[c]]), JSON.stringify(picked.grid));
      for (const c of picked.line) assert.deepEqual(picked.wordTags[c] ?? [], tagsOf[picked.grid[c]] ?? [], `cell ${c}`);

      await tap(page, targetOf(await state(page), 'go'));
      await page.evaluate(() => window.fightClock(2, 0.55));
      // The first shots are still flying to the strip: nothing counted yet.
      const firing = await state(page);
      assert.ok(firing.orbs > 0 && firing.tallyShots === 0, JSON.stringify([firing.orbs, firing.tallyShots]));
      await shot('firing');

      // The damage lands with the shots, before the hit beat has settled it.
      await advanceUntil(page, () => window.fight().hitShown, 20, 0.05);
      const landing = await state(page);
      assert.ok(landing.tallyHits === 0 && landing.tallyHp < firing.tallyHp,
        JSON.stringify([landing.tallyHits, landing.tallyHp, firing.tallyHp]));
      await advanceUntil(page, () => window.fight().tallyHits > 0);
      await page.evaluate(() => window.fightClock(2, 0.3));
      assert.ok((await state(page)).tallyShots > 0, 'the shots counted in as they landed');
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

// A nudge knocks the first reel down a row: the rules shift it at once and the
// reel scrolls onto it on the held clock, without a kick back, then rests; the
// turn comes back to the player only then.
test('a nudge scrolls its reel down a row', async () => {
  const b = await launch({ width: 390, height: 844 });
  const { page } = b;
  try {
    await page.goto(`${server.url}/pages/fight.html?seed=7&trophy=croupiers-thumb`);
    await page.waitForFunction(() => window.fight && window.fight() && window.fight().cells[0].x > 0, null, { timeout: 30000 });
    await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
    await page.waitForTimeout(600);
    let s = await turn(page);
    await tap(page, targetOf(s, 'go'));
    await page.evaluate(() => window.fightClock(1));
    await advanceUntil(page, () => window.fight().phase === 'line' && !window.fight().revealing && !window.fight().playing);
    s = await state(page);
    const before = s.grid.slice(0, 3);
    await tap(page, targetOf(s, 'hold0'));
    await page.evaluate(() => window.fightClock(2, 0.05));
    const mid = await state(page);
    assert.deepEqual(mid.grid.slice(1, 3), before.slice(0, 2), 'the reel moved down a row');
    assert.ok(mid.reelTops[0] > 1 && mid.reelTops[0] < 2, `mid-scroll at ${mid.reelTops[0]}`);
    assert.deepEqual(mid.reelTops.slice(1), [1, 1], 'the other reels stand');
    assert.equal(mid.playing, true, 'the turn waits while the reel scrolls');
    // The scroll takes 0.22 s: it rests within a few steps of the held clock.
    await advanceUntil(page, () => window.fight().reelTops[0] === 1, 0.4, 0.05);
    assert.equal((await state(page)).playing, false, 'the turn is back once the reel rests');
    await turn(page);
  } finally {
    await b.close();
  }
});

// The right column beside the big button, played by pointer: Willie's Deck's
// Wild Card taken in hand (the rail asks for a slot) and slapped on a cell,
// which flashes as the machine jolts; the Twelve Gauge firing every row in a
// volley of reveals. Each ends on the run the script keeps for the same taps.
for (const [seed, trophy, width, height] of [[1, 'willies-deck', 390, 844], [7, 'twelve-gauge', 1280, 800]]) {
  test(`the right column's ${trophy} at ${width}×${height}`, async () => {
    const b = await launch({ width, height });
    const { page } = b;
    try {
      await page.goto(`${server.url}/pages/fight.html?seed=${seed}&trophy=${trophy}`);
      await page.waitForFunction(() => window.fight && window.fight() && window.fight().cells[0].x > 0, null, { timeout: 30000 });
      await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
      await page.waitForLoadState('networkidle');
      let s = await turn(page);
      await tap(page, targetOf(s, 'go'));
      await page.evaluate(() => window.fightClock(1));
      await advanceUntil(page, () => window.fight().phase === 'line' && !window.fight().revealing && !window.fight().playing);
      await page.evaluate(() => window.fightClock(2, 1));
      s = await state(page);
      let commands;
      if (trophy === 'willies-deck') {
        assert.equal(s.tokens, 3);
        await tap(page, targetOf(s, 'arm-wild'));
        await page.waitForFunction(() => window.fight().arming, null, { timeout: 5000 });
        assert.equal((await state(page)).hud.rail, 'TAP A SLOT FOR YOUR WILD CARD');
        await page.evaluate(() => window.fightClock(2, 0.5));
        await matchesReference(page, `fight-wild-armed-${width}`, `fight-wild-armed-${width}`);
        const cell = s.grid.findIndex((k) => k !== 'wild-card');
        await tap(page, s.cells[cell]);
        await page.waitForFunction(() => window.fight().tokens === 2, null, { timeout: 5000 });
        const placed = await state(page);
        assert.equal(placed.grid[cell], 'wild-card');
        assert.equal(placed.arming, false);
        assert.deepEqual(placed.line, [], 'the tap placed the card and started no line');
        await page.evaluate(() => window.fightClock(2, 0.1));
        assert.ok((await state(page)).backdropPulse > 0, 'the street behind pulses as the card lands');
        commands = ['spin', `token ${cell}`];
      } else {
        await matchesReference(page, `fight-gauge-${width}`, `fight-gauge-${width}`);
        await tap(page, targetOf(s, 'shoot-all'));
        await page.waitForFunction(() => window.fight().revealing, null, { timeout: 5000 });
        // Row after row with no tap between, until the outlaw has answered the last.
        await advanceUntil(page, () => !window.fight().gaugeRound && !window.fight().revealing && !window.fight().playing, 60, 0.2);
        const after = await state(page);
        assert.ok(after.hp < s.hp, `the volley hit (${s.hp} -> ${after.hp})`);
        assert.equal(after.phase, 'spin');
        assert.equal(after.hud.label, 'RELOAD');
        commands = ['spin', 'gauge'];
      }
      const stored = await page.evaluate(() => localStorage.getItem('gallowmere.run'));
      assert.deepEqual(withoutClock(stored), scriptedRun(commands, seed, trophy));
      const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
      assert.deepEqual(errors, []);
    } finally {
      await b.close();
    }
  });
}
