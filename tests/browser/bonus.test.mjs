// The automatic bonus games on the reels in headless Chromium: a rider who
// calls the herd with the cowboy, the prospector or the scout watches the
// intro, sees the game play on the reels (the stampede's sockets, the rush's
// sticky wilds, the jump's waves) and reaches the result card with what the
// game banked; a tap on the card, or Space, takes the winnings back to the
// line, where they fly to the yield boxes; the run kept is the one `jamboree
// play --ride --run` keeps for the same steps. A tap on the big FAST button
// hurries the show, and so does Space for the rush and the jump. The games
// play on the held clock. Reference screenshots of the stampede, the gold
// rush and the buffalo jump at their heights.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { matchesReference } from './lab.mjs';
import { openBonus, fightOf, storedRun, scriptedBonus } from './bonus_driver.mjs';
import { targetOf, tap } from './fight_driver.mjs';

const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// With the fight's clock held, moves it on `step` at a time until `ready(fight)` holds.
async function clockUntil(page, ready, what, step = 0.25, most = 400) {
  await page.evaluate(() => window.fightClock(1));
  for (let i = 0; i < most; i++) {
    const f = await fightOf(page);
    if (ready(f)) return f;
    await page.evaluate((s) => window.fightClock(2, s), step);
  }
  throw new Error(`${what} never came`);
}

// Plays the game to its result card on the held clock, then takes the card by `take`.
async function playsToTheLine(page, game, take) {
  await page.waitForFunction((g) => window.fight().bonus.game === g, game, { timeout: 30000 });
  // How much the street behind the machine brightened on the way in.
  let pulse = 0;
  await clockUntil(page, (f) => {
    pulse = Math.max(pulse, f.backdropPulse);
    return f.bonus.show && f.bonus.show.up;
  }, 'the show', 0.1);
  // The counter of what is left, as the HUD showed it on the way.
  const left = [];
  const f = await clockUntil(page, (s) => {
    const n = s.bonusTally?.remaining;
    if (n !== undefined && left[left.length - 1] !== n) left.push(n);
    return s.bonusResult;
  }, 'the result card');
  assert.equal(f.phase, 'line', 'the game banked into the next line');
  assert.equal(f.bonusMode, game);
  await take(f);
  await clockUntil(page, (s) => !s.bonusMode && !s.bonusResult, 'the line after the card', 0.1, 100);
  // What it banked flies to the yield boxes: more tokens for more, at most ten of a kind.
  await clockUntil(page, (s) => s.flight.flying === 0, 'the tokens landing', 0.25, 100);
  const tokens = (n) => (n > 0 ? Math.min(10, 3 + Math.floor(n / 5)) : 0);
  const t = f.bonusTally;
  assert.deepEqual((await fightOf(page)).flight.landed,
    { attack: tokens(t.attack), block: tokens(t.block), coins: tokens(t.coins) }, 'every token reached its box');
  return { ...(await fightOf(page)), left, pulse };
}

for (const [gunslinger, game] of [['cowboy', 'stampede'], ['prospector', 'gold-rush'], ['scout', 'buffalo-jump']]) {
  test(`the ${game} plays on the reels to its result card, taken by a tap`, async () => {
    const b = await openBonus(server, gunslinger);
    const { page } = b;
    try {
      const f = await playsToTheLine(page, game, (s) => tap(page, targetOf(s, 'catch')));
      assert.equal(f.phase, 'line');
      assert.ok(f.pulse > 0, "the intro's whip pulses the street");
      // The rush's spins and the jump's waves count down one by one.
      if (game !== 'stampede') assert.deepEqual(f.left, [3, 2, 1, 0], `${game} counted down`);
      // The run the game kept is the one the rules keep for the same steps.
      assert.deepEqual(await storedRun(page), scriptedBonus(b.slot, ['close']));
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}

test('the stampede hurried by the big button, and its card taken by Space', async () => {
  const b = await openBonus(server, 'cowboy', LAPTOP);
  const { page } = b;
  try {
    const s = await clockUntil(page, (f) => f.bonus.show && f.bonus.show.spinning > 0, 'the first spin', 0.1);
    await tap(page, targetOf(s, 'go'));
    await clockUntil(page, (f) => f.bonusFast || f.bonusResult, 'the hurry', 0.05, 20);
    const f = await playsToTheLine(page, 'stampede', () => page.keyboard.press('Space'));
    assert.equal(f.phase, 'line');
    assert.deepEqual(await storedRun(page), scriptedBonus(b.slot, ['hurry', 'close']));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [gunslinger, game] of [['prospector', 'gold-rush'], ['scout', 'buffalo-jump']]) {
  test(`the ${game} by keys: Space hurries it and takes its card`, async () => {
    const b = await openBonus(server, gunslinger, LAPTOP);
    const { page } = b;
    try {
      await page.waitForFunction((g) => window.fight().bonus.game === g, game, { timeout: 30000 });
      await clockUntil(page, (f) => f.bonus.show && f.bonus.show.up, 'the show');
      await page.keyboard.press('Space');
      await clockUntil(page, (f) => f.bonusFast || f.bonusResult, 'the hurry', 0.05, 20);
      const f = await playsToTheLine(page, game, () => page.keyboard.press('Space'));
      assert.equal(f.phase, 'line');
      assert.deepEqual(await storedRun(page), scriptedBonus(b.slot, ['hurry', 'close']));
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}

for (const [size, viewport] of [['phone', undefined], ['laptop', LAPTOP]]) {
  test(`the stampede at its height looks as it should (${size})`, async () => {
    const b = await openBonus(server, 'cowboy', viewport);
    const { page } = b;
    try {
      // The first spin's cells have stopped: coins locked in their sockets.
      await page.waitForFunction(() => window.fight().bonus.game === 'stampede', null, { timeout: 30000 });
      await clockUntil(page, (f) => f.bonus.show && f.bonus.show.up && f.bonus.show.locked > 0 && f.bonus.show.spinning === 0,
        'the first spin\'s stop', 1 / 30, 900);
      // The rings fade and the intro's banner goes.
      await page.evaluate(() => window.fightClock(2, 0.8));
      await page.waitForTimeout(300);
      await matchesReference(page, `stampede-${size}`, `stampede-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}

// The gold rush at its richest line (its second spin's, drawn in gold with
// what it paid) and the buffalo jump's first wave (its groups lit in their
// suits' colours under what each pays), each a moment after it came.
const heights = [
  { name: 'rush', gunslinger: 'prospector', game: 'gold-rush', what: "gold rush's best line",
    at: (s) => s.spins === 2 && s.lined },
  { name: 'jump', gunslinger: 'scout', game: 'buffalo-jump', what: "buffalo jump's paying wave",
    at: (s) => s.step === 1 && s.wave === 'paid' && s.groups > 0 },
];
for (const height of heights) {
  for (const [size, viewport] of [['phone', undefined], ['laptop', LAPTOP]]) {
    test(`the ${height.what} looks as it should (${size})`, async () => {
      const b = await openBonus(server, height.gunslinger, viewport, { still: true });
      const { page } = b;
      try {
        await page.waitForFunction((g) => window.fight().bonus.game === g, height.game, { timeout: 30000 });
        // On the way the new grids tumble in: the reels fall between whole rows.
        let fell = false;
        await clockUntil(page, (f) => {
          fell ||= f.reelTops.some((t) => Math.abs(t - Math.round(t)) > 0.01);
          return f.bonus.show && height.at(f.bonus.show);
        }, height.what, 0.05, 400);
        assert.ok(fell, 'the reels tumbled');
        await page.evaluate(() => window.fightClock(2, 0.3));
        await page.waitForTimeout(300);
        await matchesReference(page, `${height.name}-${size}`, `${height.name}-${size}`);
        assert.deepEqual(errorsOf(b), []);
      } finally {
        await b.close();
      }
    });
  }
}

// The game ends on its win screen: the title over turning rays, and what it
// banked rolling up to the figure the result card then shows over the reels,
// the herd's sockets gone.
for (const [size, viewport] of [['phone', undefined], ['laptop', LAPTOP]]) {
  test(`the stampede's win screen and its result card look as they should (${size})`, async () => {
    const b = await openBonus(server, 'cowboy', viewport);
    const { page } = b;
    try {
      await page.waitForFunction(() => window.fight().bonus.game === 'stampede', null, { timeout: 30000 });
      await page.evaluate(() => window.fightClock(1));
      let win = null;
      const counted = new Set();
      for (let i = 0; i < 400 && !win; i++) {
        await page.evaluate(() => window.fightClock(2, 0.25));
        const f = await fightOf(page);
        win = f.bonus.win;
        if (!win && f.bonusTally) counted.add(JSON.stringify([f.bonusTally.attack, f.bonusTally.block, f.bonusTally.coins]));
      }
      assert.ok(win, 'the win screen comes up');
      assert.equal(win.title, 'STAMPEDE!');
      // The lanes counted the herd's coins spin by spin before the end.
      assert.ok(counted.size >= 2, `the tally moved during the game: ${[...counted].join(' ')}`);
      // Halfway through its time the figure has rolled all the way up; the
      // rays stand at the same turn in every run.
      await page.evaluate((s) => window.fightClock(2, s), 1.9 - win.t);
      win = (await fightOf(page)).bonus.win;
      await page.waitForTimeout(300);
      await matchesReference(page, `stampede-win-${size}`, `stampede-win-${size}`);
      for (let i = 0; i < 40 && !(await fightOf(page)).bonusResult; i++) await page.evaluate(() => window.fightClock(2, 0.25));
      const f = await fightOf(page);
      assert.ok(f.bonusResult, 'the result card follows');
      const banked = { 'ATTACK BANKED': 'attack', 'GUARD BANKED': 'block', 'COINS BANKED': 'coins' }[win.label];
      assert.equal(win.amount, f.bonusTally[banked], `${win.label} matches the card`);
      assert.equal(f.bonus.show.up, false, 'the sockets have gone');
      await page.evaluate(() => window.fightClock(2, 0.5));
      await page.waitForTimeout(300);
      await matchesReference(page, `bonus-card-${size}`, `bonus-card-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
