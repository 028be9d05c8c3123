// Last rites in headless Chromium, on stored runs whose next spin leaves the
// board mostly dead and the trophy's prayer answered: the reels land on the
// dead board, dusk falls, the beam comes down, the card says "WILD SHOTS"
// and the targets are shot one by one (or "GOLD RUSH" and the board cracks
// into nuggets), and the board becomes the one the rules made. A tap (or
// Space) hurries the rest. By pointer, and by keys at the fast speed in calm
// mode, on the held clock, each ending on the run `jamboree play --ride
// --run` keeps for the same spin; the big button and the rail follow the
// show. Reference screenshots of the first shot, of the vultures pecking and
// of the gold board, at a phone's and a laptop's size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { errorsOf, screenIs } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { matchesReference } from './lab.mjs';
import { openWithRun, PHONE } from './stored_run.mjs';
import { storedRun, scriptedBonus, fightOf } from './bonus_driver.mjs';
import { targetOf, tap } from './fight_driver.mjs';

const LAPTOP = { width: 1280, height: 800 };
const fixture = (name) => JSON.parse(fs.readFileSync(new URL(`./fixtures/${name}.json`, import.meta.url), 'utf8'));
// The seeded trail's first fight with the Last Rites trophy: a spin that
// brings wild shots, and the same with a bag of dust, whose board turns to gold.
const shots = fixture('rites-shots');
const gold = fixture('rites-gold');
// The same fight on another seed, whose prayer sends three vultures.
const vultures = fixture('rites-vultures');

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

const advance = (page, seconds) => page.evaluate((s) => window.fightClock(2, s), seconds);

async function openRites(slot, viewport, options = {}) {
  const b = await openWithRun(server, structuredClone(slot), viewport, options);
  await screenIs(b.page, 'fight');
  await b.page.evaluate(() => window.fightClock(1));
  return b;
}

// Moves the held clock on until the rites reach `stage`; the stages seen on
// the way, what the HUD was told of them (`told`) and what its big button and
// rail said (`said`: "label / sub-line / rail").
async function until(page, stage, seen = [], step = 0.1, most = 200) {
  seen.told ??= [];
  seen.said ??= [];
  for (let i = 0; i < most; i++) {
    const f = await fightOf(page);
    const r = f.rites;
    if (seen[seen.length - 1] !== r.stage) seen.push(r.stage);
    const told = f.lastRites && `${f.lastRites.stage} ${f.lastRites.current}/${f.lastRites.total}`;
    if (told && seen.told[seen.told.length - 1] !== told) seen.told.push(told);
    const said = f.lastRites && `${f.hud.label} / ${f.hud.sub} / ${f.hud.rail}`;
    if (said && seen.said[seen.said.length - 1] !== said) seen.said.push(said);
    seen.pulse = Math.max(seen.pulse ?? 0, f.backdropPulse);
    if (r.stage === stage) return seen;
    await advance(page, step);
  }
  throw new Error(`the rites never reached ${stage}: ${seen.join(' ')}`);
}

// Spins by `spin`, watches the rites to `hurryAt` (none: to the end) and hurries them by `hurry`.
async function ritesToTheLine(page, outcome, spin, hurryAt, hurry, pace = 1) {
  await spin(await fightOf(page));
  const seen = await until(page, 'dusk', [], 0.25);
  // The show's clock runs at the game's speed.
  const from = (await fightOf(page)).rites.t;
  await advance(page, 0.2);
  assert.ok(Math.abs((await fightOf(page)).rites.t - from - 0.2 * pace) < 0.02, `the rites run at ${pace}`);
  let f = await fightOf(page);
  assert.equal(f.rites.outcome, outcome);
  assert.equal(f.rites.short, false, "the run's first rites take the long times");
  assert.equal(f.revealing, true);
  if (hurryAt) {
    await until(page, hurryAt, seen);
    await hurry(await fightOf(page));
    await advance(page, 0.05);
    assert.equal((await fightOf(page)).rites.fast, true, 'the rites hurry');
  }
  await until(page, 'idle', seen);
  for (let i = 0; i < 40 && (await fightOf(page)).revealing; i++) await advance(page, 0.25);
  f = await fightOf(page);
  assert.equal(f.revealing, false);
  assert.equal(f.phase, 'line');
  assert.equal(f.rites.seen, 1);
  assert.equal(f.lastRites, null, 'the HUD is told the rites are over');
  return { seen, f };
}

test('last rites by pointer: the big button spins, a tap on the machine hurries the shots', async () => {
  const b = await openRites(shots, PHONE);
  const { page } = b;
  try {
    const { seen, f } = await ritesToTheLine(page, 'shots', (s) => tap(page, targetOf(s, 'go')), 'shots',
      (s) => tap(page, s.cells[4]));
    assert.deepEqual(seen.filter((s) => s !== 'idle').slice(0, 5), ['dusk', 'flicker', 'ignite', 'card', 'shots']);
    // The HUD hears the prayer, its answer, and each shot of three.
    assert.deepEqual(seen.told.slice(0, 4), ['rolling 0/3', 'intro 0/3', 'act 0/3', 'act 1/3']);
    assert.ok(seen.told.includes('act 3/3'), seen.told.join(', '));
    // The big button and the rail follow them, then hand the board to the line.
    const said = seen.said.filter((w, i) => w !== seen.said[i - 1]);
    for (const want of ['LAST RITES / A PRAYER\u2026 / LAST RITES \u00b7 A 33% PRAYER',
      'LAST RITES / ANSWERED! / \u00d72 WILDS ON THE BLANKS', 'WILD SHOTS / 1 OF 3 \u00b7 \u00d72 WILDS / \u00d72 WILDS ON THE BLANKS',
      'SAVED! / CHOOSE A LINE / \u00d72 WILDS ON THE BLANKS']) assert.ok(said.includes(want), said.join(', '));
    assert.ok(seen.pulse > 0.1, `the beam's ignite pulses the street behind (${seen.pulse})`);
    assert.equal(f.hud.rail, '\u00d72 WILDS READY');
    assert.equal(f.hud.label, 'FIRE');
    const kept = await storedRun(page);
    assert.deepEqual(kept, scriptedBonus(shots, ['spin']));
    for (const cell of [8, 0, 6]) assert.equal(f.grid[cell], 'multiplier');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('last rites by keys, fast and calm: Space spins, the board turns to gold, Enter hurries it at the card', async () => {
  const b = await openRites(gold, LAPTOP, { init: () => localStorage.setItem('gallowmere.settings', JSON.stringify(
    { music: true, sounds: true, musicLevel: 0.2, soundLevel: 0.5, calm: true, saver: false, speed: 'fast' })) });
  const { page } = b;
  try {
    const { seen, f } = await ritesToTheLine(page, 'gold', () => page.keyboard.press('Space'), 'card',
      () => page.keyboard.press('Enter'), 1.25);
    assert.ok(['dusk', 'flicker', 'ignite', 'card', 'gold'].every((s) => seen.includes(s)), seen.join(' '));
    assert.ok(f.grid.every((k) => k === 'gold-nugget'), 'every cell is a nugget');
    assert.deepEqual(await storedRun(page), scriptedBonus(gold, ['spin']));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

// The first shot (the cylinder stopped, the crosshair moving on), the
// vultures pecking down their reels, and the board turned to gold with each
// nugget's value on it, each at a phone's and a laptop's size.
const looks = [
  { name: 'rites', slot: shots, stage: 'shots', at: 1.75, what: 'first shot' },
  { name: 'rites-vultures', slot: vultures, stage: 'vultures', at: 1.6, what: 'vultures pecking' },
  { name: 'rites-gold', slot: gold, stage: 'gold', at: 2.5, what: 'gold board, every nugget valued,' },
];
for (const look of looks) {
  for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
    test(`last rites' ${look.what} looks as it should (${size})`, async () => {
      const b = await openRites(look.slot, viewport, { still: true });
      const { page } = b;
      try {
        await page.keyboard.press('Space');
        await until(page, look.stage, [], 0.25);
        await advance(page, look.at);
        await page.waitForTimeout(300);
        await matchesReference(page, `${look.name}-${size}`, `${look.name}-${size}`);
        assert.deepEqual(errorsOf(b), []);
      } finally {
        await b.close();
      }
    });
  }
}
