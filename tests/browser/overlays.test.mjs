// The sheriff's quick draw and the vaquero's Drop in headless Chromium, played
// as a player would, by pointer and by keys, to the bonus result card: the
// rules' round moves with every draw and every ball as the game's rules say.
// Reference screenshots of each at its high point, at a phone's and a
// laptop's size. Every case runs on the held clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { matchesReference } from './lab.mjs';
import { openBonus, fightOf, waitsByClock, resultShows, whackPinata, storedRun, scriptedBonus } from './bonus_driver.mjs';

const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// The run as the game stored it.
const runOf = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('gallowmere.run')).run);
const showOf = async (page) => (await fightOf(page)).bonus.show;
// Nearest whole number, halves up, as the rules round.
const roundUp = (v) => Math.floor(v + 0.5);

// A design point of the show in the page.
async function pageAt(page, show, x, y) {
  const size = page.viewportSize();
  const k = size.width / show.screen.width;
  return { x: (x - show.screen.x) * k, y: (y - show.screen.y) * k };
}

// Moves the held clock on until the bonus result card shows.
async function cardByClock(page) {
  for (let i = 0; i < 120 && !(await fightOf(page)).bonusResult; i++) await page.evaluate(() => window.fightClock(2, 0.5));
  await page.evaluate(() => window.fightClock(0));
  await resultShows(page);
}

// ---- The quick draw ---------------------------------------------------------

// Where the marker must stand for a draw on `side` of a zone `zone` wide.
const wants = {
  both: (m, zone) => Math.abs(m - 0.5) <= 0.1 * zone / 2,
  shoot: (m, zone) => m <= 0.5 - 0.3 * zone / 2 && m >= 0.5 - 0.85 * zone / 2,
  guard: (m, zone) => m >= 0.5 + 0.3 * zone / 2 && m <= 0.5 + 0.85 * zone / 2,
  miss: (m, zone) => Math.abs(m - 0.5) > zone / 2 + 0.03,
};

// With the clock held, moves it on a little at a time until the marker stands where `side` wants it.
async function aimFor(page, side, tick) {
  for (let i = 0; i < 2000; i++) {
    const show = await showOf(page);
    if (show.stage === 'aim' && wants[side](show.marker, show.zone)) return show;
    await tick(1 / 120);
  }
  throw new Error(`the marker never stood for ${side}`);
}

// (The clock is held: it is moved on a hair at a time while the draw goes to the rules.)
async function drawsReach(page, n, tick) {
  for (let i = 0; i < 100; i++) {
    const run = await runOf(page);
    if (run.duelRound && run.duelRound.draws >= n) return run.duelRound;
    await page.waitForTimeout(50);
    await tick(0.001);
  }
  throw new Error(`the rules never took draw ${n}`);
}

const label = { both: 'BOTH', shoot: 'ATTACK', guard: 'GUARD' };

// The duel as `jamboree play` takes it: each draw at the offset the show gave
// the rules, the duel over, the card taken.
const duelSteps = (show) => [...show.shots.map((s) => (s.offset === null ? 'draw miss' : `draw ${s.offset}`)), 'duel-end', 'close'];

// Plays the draws in `sides` with `fire`, checking the round after each; gives the round.
async function duel(page, sides, fire, tick) {
  const start = (await runOf(page)).duelRound;
  assert.equal(start.draws, 0);
  let x = 0;
  const won = { shoot: 0, guard: 0 };
  for (const [i, side] of sides.entries()) {
    const aimed = await aimFor(page, side, tick);
    assert.equal((await fightOf(page)).bonus.prompt, 'TAP IN THE ZONE');
    await fire(aimed);
    const round = await drawsReach(page, i + 1, tick);
    x += side === 'both' ? 2 : side === 'miss' ? 0 : 1;
    if (side === 'both' || side === 'shoot') won.shoot += roundUp(start.base.shoot * x);
    if (side === 'both' || side === 'guard') won.guard += roundUp(start.base.guard * x);
    assert.equal(round.x, x, `the multiplier after draw ${i + 1} (${side})`);
    assert.equal(round.clean, sides.slice(0, i + 1).filter((s) => s !== 'miss').length);
    assert.deepEqual([round.won.shoot, round.won.guard], [won.shoot, won.guard], `what is won after draw ${i + 1}`);
    assert.equal(round.over, side === 'miss' || i + 1 === start.turns);
    await tick(0.1);
    const show = await showOf(page);
    assert.equal(show.stage, 'result');
    assert.equal(show.call, side === 'miss' ? 'MISSED' : 'BANG!');
    assert.equal(show.result, side === 'miss' ? 'TOO SLOW!' : `${label[side]} ×${x}`);
    assert.equal(show.shots[i].hit, side);
    if (round.over) return round;
    // The next aim comes after the result has stood a while.
    await tick(1.2);
  }
  return (await runOf(page)).duelRound;
}

test('the sheriff draws by tap: dead centre, the attack half, the guard half, and the result card', async () => {
  const b = await openBonus(server, 'sheriff', PHONE);
  const { page } = b;
  try {
    await waitsByClock(page);
    const f = await fightOf(page);
    assert.equal(f.bonus.game, 'quick-draw');
    assert.equal(f.bonus.show.overMachine, true, 'the bar lies over the machine');
    assert.equal(f.bonus.show.faces, true);
    const tick = (s) => page.evaluate((t) => window.fightClock(2, t), s);
    const turns = (await runOf(page)).duelRound.turns;
    const sides = ['both', 'shoot', 'guard', 'both', 'shoot'].slice(0, turns);
    const round = await duel(page, sides, () => page.mouse.click(195, 300), tick);
    assert.equal(round.over, true);
    const steps = duelSteps(await showOf(page));
    await tick(1.2);
    await cardByClock(page);
    assert.notEqual((await runOf(page)).phase, 'quick-draw');
    // The card taken, the run the game kept is the one the rules keep for the same draws.
    await takesTheCard(page);
    assert.deepEqual(await storedRun(page), scriptedBonus(b.slot, steps));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the sheriff draws by keys: Enter dead centre, then Space outside the zone ends the duel', async () => {
  const b = await openBonus(server, 'sheriff', LAPTOP);
  const { page } = b;
  try {
    await waitsByClock(page);
    const tick = (s) => page.evaluate((t) => window.fightClock(2, t), s);
    let key = 'Enter';
    const round = await duel(page, ['both', 'miss'], async () => {
      await page.keyboard.press(key);
      key = 'Space';
    }, tick);
    assert.equal(round.over, true);
    assert.equal(round.draws, 2);
    const steps = duelSteps(await showOf(page));
    await tick(1.2);
    await cardByClock(page);
    await takesTheCard(page);
    assert.deepEqual(await storedRun(page), scriptedBonus(b.slot, steps));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

// ---- The drop ---------------------------------------------------------------

// What the rules make of the landings, in order: the sums, the multiplier and each pop's words.
function expectedDrop(round) {
  const sums = { shoot: 0, guard: 0, pays: 0 };
  let mult = 1;
  const pops = [];
  const figure = (v) => (Math.abs(v - Math.round(v)) < 1e-9 ? Math.round(v).toLocaleString('en-US') : v.toFixed(1));
  const halves = (v) => (Math.abs(v - Math.floor(v) - 0.5) < 1e-9 ? `${Math.floor(v) || ''}½` : figure(v));
  for (const i of round.landed) {
    const b = round.buckets[i];
    if (['attack', 'guard', 'coins'].includes(b.kind)) {
      const paid = roundUp(b.value * mult);
      sums[{ attack: 'shoot', guard: 'guard', coins: 'pays' }[b.kind]] += paid;
      pops.push(`+${figure(paid)}`);
    } else if (b.kind === 'multiplier') {
      mult += b.value;
      pops.push(`NOW ×${halves(mult)}`);
    } else if (b.kind === 'reducer') {
      mult = Math.max(1, mult - b.value);
      pops.push(`NOW ×${halves(mult)}`);
    } else {
      pops.push('NOTHING');
    }
  }
  return { sums, mult, pops };
}

async function allLanded(page, balls, tick) {
  for (let i = 0; i < 300; i++) {
    const run = await runOf(page);
    if (run.dropRound && run.dropRound.landed.length >= balls) return run.dropRound;
    await tick(0.25);
  }
  throw new Error('the balls never all landed');
}

// The Drop as `jamboree play` takes it: each ball into its bucket, the board done, the card taken.
const dropSteps = (round) => [...round.landed.map((i) => `ball ${i}`), 'drop-end', 'close'];

// Takes the result card with Space, back to the reels.
async function takesTheCard(page) {
  await page.keyboard.press('Space');
  await page.waitForFunction(() => !window.fight().bonusResult && !window.fight().bonusMode, null, { timeout: 15000 });
}

// Drops every ball with `drop`, then checks the round against the landings,
// the clock held and moved on as a player's display would have moved it.
async function dropsAll(page, drop) {
  const tick = (s) => page.evaluate((t) => window.fightClock(2, t), s);
  const start = (await runOf(page)).dropRound;
  assert.equal(start.landed.length, 0);
  for (let i = 0; i < start.balls; i++) {
    await drop();
    await tick(0.12);
  }
  const round = await allLanded(page, start.balls, tick);
  assert.equal(round.landed.length, start.balls);
  const want = expectedDrop(round);
  assert.deepEqual([round.sums.shoot, round.sums.guard, round.sums.pays], [want.sums.shoot, want.sums.guard, want.sums.pays]);
  assert.equal(round.mult, want.mult);
  const show = await showOf(page);
  assert.deepEqual(show.popped, want.pops, 'each landing pops what the rules paid');
  await cardByClock(page);
  return round;
}

test('the vaquero whacks the piñata open, aims by pointer and drops every ball by tap to the result card', async () => {
  const b = await openBonus(server, 'vaquero', PHONE);
  const { page } = b;
  try {
    await waitsByClock(page);
    // Three taps break the piñata; the balls wait under it.
    const size = page.viewportSize();
    const balls = (await runOf(page)).dropRound.balls;
    const f = await whackPinata(page, () => page.mouse.click(size.width / 2, size.height / 2),
      (t) => page.evaluate((s) => window.fightClock(2, s), t));
    assert.equal((await runOf(page)).dropRound.landed.length, 0, 'no whack dropped a ball');
    assert.equal((await runOf(page)).dropRound.balls, balls);
    assert.equal(f.bonus.game, 'drop');
    assert.equal(f.bonus.prompt, 'TAP TO DROP');
    const round = (await runOf(page)).dropRound;
    const show = f.bonus.show;
    assert.deepEqual(show.buckets.map((k) => k.kind), round.buckets.map((k) => k.kind));
    assert.ok(show.legend.length > 0 && show.legend.every((w) => /%$/.test(w)), 'the legend gives each kind its share');
    // Aim over the middle of the widest bucket that pays.
    const paying = show.buckets
      .map((k, i) => ({ ...k, i }))
      .filter((k) => k.kind !== 'empty')
      .sort((a, c) => (c.x1 - c.x0) - (a.x1 - a.x0))[0] ?? { ...show.buckets[0], i: 0 };
    const dx = (paying.x0 + paying.x1) / 2;
    const at = await pageAt(page, show, dx, show.board.y);
    await page.mouse.move(at.x, at.y);
    await page.waitForTimeout(100);
    assert.ok(Math.abs((await showOf(page)).aim - (dx - show.board.x) / show.board.scale) < 0.05, 'the pointer aims');
    const landed = await dropsAll(page, () => page.mouse.click(at.x, at.y));
    await resultShows(page);
    assert.notEqual((await runOf(page)).phase, 'drop');
    // The card taken, the run the game kept is the one the rules keep for the same landings.
    await takesTheCard(page);
    assert.deepEqual(await storedRun(page), scriptedBonus(b.slot, dropSteps(landed)));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the vaquero whacks the piñata and aims with the arrow keys, and drops with Space and Enter', async () => {
  const b = await openBonus(server, 'vaquero', LAPTOP);
  const { page } = b;
  try {
    await waitsByClock(page);
    let k = 0;
    await whackPinata(page, () => page.keyboard.press(k++ === 1 ? 'Enter' : 'Space'),
      (t) => page.evaluate((s) => window.fightClock(2, s), t));
    const before = (await showOf(page)).aim;
    for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(100);
    assert.equal((await showOf(page)).aim, before - 1.5);
    let n = 0;
    const landed = await dropsAll(page, () => page.keyboard.press(n++ % 2 ? 'Enter' : 'Space'));
    await resultShows(page);
    await takesTheCard(page);
    assert.deepEqual(await storedRun(page), scriptedBonus(b.slot, dropSteps(landed)));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

// ---- How they look ----------------------------------------------------------

// With every clock held, plays the bonus's intro in fixed steps until its show waits.
async function stillUntilWaiting(page) {
  for (let i = 0; i < 60 && !(await fightOf(page)).bonus.waits; i++) await page.evaluate(() => window.gameClock(2, 0.5));
  assert.ok((await fightOf(page)).bonus.waits, 'the show came up');
}

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the quick draw at its shot looks as it should (${size})`, async () => {
    const b = await openBonus(server, 'sheriff', viewport, { still: true });
    const { page } = b;
    try {
      await stillUntilWaiting(page);
      const tick = (s) => page.evaluate((t) => window.gameClock(2, t), s);
      // The intro's banner has passed.
      await tick(2);
      await aimFor(page, 'both', tick);
      await page.keyboard.press('Space');
      await drawsReach(page, 1, tick);
      await tick(0.2);
      assert.equal((await showOf(page)).call, 'BANG!');
      await matchesReference(page, `duel-${size}`, `duel-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });

  test(`the piñata, then the drop with balls among the pegs, look as they should (${size})`, async () => {
    const b = await openBonus(server, 'vaquero', viewport, { still: true });
    const { page } = b;
    try {
      await stillUntilWaiting(page);
      const tick = (s) => page.evaluate((t) => window.gameClock(2, t), s);
      // The piñata reeling from its second whack, confetti in the air.
      await page.keyboard.press('Space');
      await tick(0.3);
      await page.keyboard.press('Space');
      await tick(0.3);
      assert.equal((await fightOf(page)).bonus.pinata.face, 'ui-pinata-woozy');
      await matchesReference(page, `pinata-${size}`, `pinata-${size}`);
      await page.keyboard.press('Space');
      await tick(2);
      assert.equal((await fightOf(page)).bonus.pinata.up, false);
      for (const key of ['ArrowLeft', 'ArrowLeft', 'Space', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'Space', 'ArrowRight', 'Space', 'ArrowLeft', 'Space']) {
        await page.keyboard.press(key);
        if (key === 'Space') await tick(0.25);
      }
      // On until the first ball is in, the others still among the pegs.
      for (let i = 0; i < 60 && (await showOf(page)).popped.length === 0; i++) await tick(0.1);
      await tick(0.15);
      assert.ok((await showOf(page)).popped.length >= 1, 'a ball has landed');
      await matchesReference(page, `drop-${size}`, `drop-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
