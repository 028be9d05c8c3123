// The rancher's Big Sky and the croupier's buffalo spin in headless Chromium,
// each played from its first moment to its result card: the sky spun by taps
// and by Space, the wheel by taps on it and by Enter. The seeded run's first
// fight, riding with that gunslinger, its bonus about to begin. Reference
// screenshots of the sky firing and of the wheel on a landing, at a phone's
// and a laptop's size, with the clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { PHONE } from './stored_run.mjs';
import { openBonus, storedRun, scriptedBonus } from './bonus_driver.mjs';
import { matchesReference } from './lab.mjs';

const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

const fight = (page) => page.evaluate(() => window.fight());
const show = async (page) => (await fight(page)).bonus?.show ?? null;

// Holds the fight's clock and moves it on by half seconds until `pred(arg)`
// holds in the page: the shows play exactly as a player's display would have
// played them, and nothing moves between the test's looks.
async function playUntil(page, pred, arg = null, what = 'the show', limit = 120) {
  await page.evaluate(() => window.fightClock(1));
  for (let i = 0; i < limit; i++) {
    if (await page.evaluate(pred, arg)) return;
    await page.evaluate(() => window.fightClock(2, 0.5));
  }
  assert.fail(`${what} never came`);
}
// The bonus stage's show of `game` at one of `stages`, or the result card up.
const stageOf = ([game, stages]) => {
  const f = window.fight();
  return !!f && (f.bonusResult || (!!f.bonus && f.bonus.game === game && stages.includes(f.bonus.show.stage)));
};
const resultUp = () => window.fight().bonusResult;

// The sky as `jamboree play` takes it: a spin each time the sky was ready,
// then one more that ends the round once the last spin has played.
const skySteps = (spins) => [...spins.map(() => 'sky'), 'sky'];
// The wheel: each spin, then the step that clears its landing (or ends the round).
const wheelSteps = (landings) => landings.flatMap(() => ['wheel', 'wheel']);

// Takes the result card with Space, then checks that the run the game kept is
// the one `jamboree play` keeps for the same spins and the card taken.
async function keptAsScripted(b, spins) {
  await b.page.keyboard.press('Space');
  await b.page.waitForFunction(() => !window.fight().bonusResult && !window.fight().bonusMode, null, { timeout: 15000 });
  assert.deepEqual(await storedRun(b.page), scriptedBonus(b.slot, [...spins, 'close']));
}

// The sky's spins, one `spin()` each time it is ready; each spin is played
// out on the held clock. Ends at the result card. Gives the spins seen.
async function playSky(page, spin) {
  await page.waitForFunction(() => window.fight && window.fight(), null, { timeout: 30000 });
  await playUntil(page, stageOf, ['big-sky', ['ready']], 'the ready sky');
  const spins = [];
  while (!(await fight(page)).bonusResult) {
    const f = await fight(page);
    assert.equal(f.bonus.show.stage, 'ready');
    assert.equal(f.bonus.waits, true, 'the ready sky takes the player\'s input');
    const before = f.bonus.show.spins;
    await spin();
    await page.waitForFunction((n) => window.fight().bonus.show.spins > n, before, { timeout: 5000 });
    const now = await show(page);
    assert.equal(now.stage, 'playing');
    spins.push(now);
    assert.ok(spins.length <= 8, 'the round ends');
    await playUntil(page, stageOf, ['big-sky', ['ready', 'summary', 'ending', 'idle']], 'the spin\'s end');
    if ((await show(page))?.stage !== 'ready') await playUntil(page, resultUp, null, 'the result card');
  }
  return spins;
}

test('the big sky played by taps to its result card', async () => {
  const b = await openBonus(server, 'rancher', PHONE);
  const { page } = b;
  try {
    const spins = await playSky(page, () => page.mouse.click(195, 300));
    const f = await fight(page);
    assert.equal(spins.length, 3, 'a spin a reel');
    for (const s of spins) {
      assert.ok(['cowboy', 'desert', 'gold'].includes(s.suit));
      assert.equal(s.towers, 3);
    }
    assert.equal(spins[2].remaining, 0);
    assert.notEqual(f.phase, 'big-sky', 'the rules ended the round');
    await keptAsScripted(b, skySteps(spins));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the big sky played by Space to its result card', async () => {
  const b = await openBonus(server, 'rancher', LAPTOP);
  const { page } = b;
  try {
    const spins = await playSky(page, () => page.keyboard.press('Space'));
    assert.equal(spins.length, 3);
    await keptAsScripted(b, skySteps(spins));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the big sky spins by itself when the wait runs out', async () => {
  const b = await openBonus(server, 'rancher', PHONE);
  const { page } = b;
  try {
    await page.waitForFunction(() => window.fight && window.fight(), null, { timeout: 30000 });
    await playUntil(page, stageOf, ['big-sky', ['ready']], 'the ready sky');
    await playUntil(page, () => window.fight().bonus.show.spins === 1, null, 'the sky\'s own spin', 8);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

// The wheel's spins, one `spin(show)` each while it waits. Ends at the result card.
async function playWheel(page, spin) {
  await page.waitForFunction(() => window.fight && window.fight(), null, { timeout: 30000 });
  await playUntil(page, stageOf, ['buffalo-spin', ['waiting']], 'the waiting wheel');
  const landings = [];
  while (!(await fight(page)).bonusResult) {
    const f = await fight(page);
    assert.equal(f.bonus.show.stage, 'waiting');
    assert.equal(f.bonus.prompt, 'TAP THE WHEEL');
    const remaining = f.bonus.show.remaining;
    await spin(f.bonus.show);
    await page.waitForFunction((n) => window.fight().bonus.show.remaining < n, remaining, { timeout: 5000 });
    assert.equal((await show(page)).stage, 'spinning');
    await playUntil(page, stageOf, ['buffalo-spin', ['landed']], 'the landing');
    const landed = await show(page);
    assert.equal(landed.underPointer, landed.landed, 'the pointer stands on the landed wedge');
    landings.push(landed);
    assert.ok(landings.length <= 8, 'the round ends');
    await playUntil(page, stageOf, ['buffalo-spin', ['waiting', 'ending', 'idle']], 'the next spin');
    if ((await show(page))?.stage !== 'waiting') await playUntil(page, resultUp, null, 'the result card');
  }
  return landings;
}

test('the buffalo spin played by taps on the wheel to its result card', async () => {
  const b = await openBonus(server, 'croupier', PHONE);
  const { page } = b;
  try {
    await page.waitForFunction(() => window.fight && window.fight(), null, { timeout: 30000 });
    await playUntil(page, stageOf, ['buffalo-spin', ['waiting']], 'the waiting wheel');
    // A tap beside the wheel does not spin it.
    await page.mouse.click(10, 830);
    await page.waitForTimeout(300);
    assert.equal((await show(page)).stage, 'waiting');
    const landings = await playWheel(page, (s) => page.mouse.click(s.centre[0], s.centre[1]));
    assert.equal(landings.length, 3, 'a spin a reel');
    assert.notEqual((await fight(page)).phase, 'buffalo-spin', 'the rules ended the round');
    await keptAsScripted(b, wheelSteps(landings));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the buffalo spin played by Enter to its result card', async () => {
  const b = await openBonus(server, 'croupier', LAPTOP);
  const { page } = b;
  try {
    const landings = await playWheel(page, () => page.keyboard.press('Enter'));
    assert.equal(landings.length, 3);
    await keptAsScripted(b, wheelSteps(landings));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the big sky firing looks as it should (${size})`, async () => {
    const b = await openBonus(server, 'rancher', viewport, { still: true });
    const { page } = b;
    try {
      await page.waitForFunction(() => window.fight && window.fight(), null, { timeout: 30000 });
      await playUntil(page, stageOf, ['big-sky', ['ready']], 'the ready sky');
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.fight().bonus.show.spins === 1, null, { timeout: 5000 });
      // The towers have stopped and the hits are firing.
      await page.evaluate(() => window.fightClock(2, 2.6));
      await page.waitForTimeout(300);
      await matchesReference(page, `sky-${size}`, `sky-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });

  test(`the buffalo spin's landing looks as it should (${size})`, async () => {
    const b = await openBonus(server, 'croupier', viewport, { still: true });
    const { page } = b;
    try {
      await page.waitForFunction(() => window.fight && window.fight(), null, { timeout: 30000 });
      await playUntil(page, stageOf, ['buffalo-spin', ['waiting']], 'the waiting wheel');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.fight().bonus.show.stage === 'spinning', null, { timeout: 5000 });
      await playUntil(page, stageOf, ['buffalo-spin', ['landed']], 'the landing');
      await page.evaluate(() => window.fightClock(2, 0.7));
      await page.waitForTimeout(300);
      await matchesReference(page, `spin-${size}`, `spin-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
