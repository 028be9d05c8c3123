// The Wheel of Second Chances in headless Chromium: a rider busted in the
// first fight with 6 coins against a spin of 10 (a stored run picked up where
// it stood) sees the wheel come down, spins it by a tap or by Space, watches
// it stop on the wedge the rules chose and goes on saved or busted. Reference
// screenshots of the wheel waiting to spin, at a phone's and a laptop's size,
// with the clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { tapTarget, tapUntil, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';

const SEED = 7;
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

const fight = (page) => page.evaluate(() => window.fight());

// Rides at random into the first fight, then busts there: the stored run is
// put in phase `wheel` with 6 coins against a spin of 10, and the page reloads.
async function bustedInTheFirstFight(viewport, { still = false, seed = SEED } = {}) {
  const b = await launch(viewport);
  const { page } = b;
  const meta = { runs: 1, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0 };
  await page.addInitScript((m) => {
    if (!localStorage.getItem('gallowmere.meta')) localStorage.setItem('gallowmere.meta', m);
  }, JSON.stringify(meta));
  const url = `${server.url}/pages/run.html?seed=${seed}&start=title${still ? '&still=1' : ''}`;
  await page.goto(url);
  await page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
  await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  // Enter lifts the press-start layer; one pressed before the title takes keys is lost, so press again.
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press('Enter');
    try {
      await page.waitForFunction(() => window.game().screen !== 'title' || window.game().view.targets.some((t) => t.id.includes('new-game')), null, { timeout: 2000 });
      break;
    } catch {}
  }
  await page.waitForTimeout(600);
  // The signs may still be easing in: tap NEW GAME until the gunslingers come.
  await tapUntil(page, 'new-game', () => window.game().screen === 'gunslinger');
  await page.waitForFunction(() => window.game().screen === 'gunslinger' && !window.game().changing, null, { timeout: 60000 });
  await page.waitForTimeout(600);
  for (let i = 0; i < 4 && (await page.evaluate(() => window.game().view.choice)) !== 'random'; i++) {
    await tapTarget(page, 'previous');
    await page.waitForTimeout(300);
  }
  await tapTarget(page, 'ride');
  await page.waitForFunction(() => window.game().screen === 'map' && !window.game().changing, null, { timeout: 60000 });
  await page.waitForTimeout(600);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.game().screen === 'fight' && window.game().phase === 'spin' && !window.game().changing, null, { timeout: 60000 });
  await page.evaluate(() => {
    const stored = JSON.parse(localStorage.getItem('gallowmere.run'));
    stored.run.phase = 'wheel';
    stored.run.coins = 6;
    stored.run.wheel = { coins: 6, cost: 10, wedges: 10, lucky: 6, landed: null };
    stored.run.fight.wheeled = true;
    localStorage.setItem('gallowmere.run', JSON.stringify(stored));
  });
  await page.reload();
  await page.waitForFunction(() => window.fight && window.fight() && window.fight().wheel, null, { timeout: 30000 });
  // The loading screen lies over the game until it has faded.
  await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  return b;
}

const stageIs = (want) => window.fight().wheel.stage === want;

// Spins the waiting wheel with `spin`, then follows it to the rules' collect.
// (This loaded browser draws slowly: the show's clock is moved on past its
// entrance and past the spin, as a player's display would have played them.)
async function spinsAndGoesOn(page, spin) {
  await page.evaluate(() => window.fightClock(2, 6));
  await page.waitForFunction(stageIs, 'waiting', { timeout: 20000 });
  let f = await fight(page);
  assert.equal(f.phase, 'wheel');
  assert.equal(f.wheel.wedges, 10);
  assert.equal(f.wheel.lucky, 6);
  assert.equal(f.wheel.landed, null);
  // A press lost on a loaded machine is pressed again, as a player would.
  for (let i = 0; i < 3 && (await fight(page)).wheel.stage === 'waiting'; i++) {
    await spin();
    await page.waitForFunction(stageIs, 'spinning', { timeout: 3000 }).catch(() => {});
  }
  await page.waitForFunction(stageIs, 'spinning', { timeout: 3000 });
  f = await fight(page);
  assert.notEqual(f.wheel.landed, null, 'the rules chose the wedge at the tap');
  const landed = f.wheel.landed;
  const saved = [1, 3, 4, 6, 8, 9].includes(landed);
  await page.evaluate(() => window.fightClock(2, 4.8));
  await page.waitForFunction(stageIs, 'stopped', { timeout: 8000 });
  f = await fight(page);
  assert.equal(f.wheel.underPointer, landed, 'the pointer stands on the landed wedge');
  assert.equal(f.wheel.saved, saved);
  // Then the rules collect: a free spin with an empty purse, or the end of the run.
  await page.evaluate(() => window.fightClock(2, 4));
  await page.waitForFunction(() => window.fight().phase !== 'wheel', null, { timeout: 8000 });
  f = await fight(page);
  if (saved) {
    assert.equal(f.phase, 'spin');
    assert.equal(f.coins, 0);
  } else {
    assert.equal(f.phase, 'lost');
  }
  return saved;
}

test('a busted rider spins the wheel with a tap', async () => {
  const b = await bustedInTheFirstFight(PHONE);
  const { page } = b;
  try {
    // A tap while the wheel is still coming down does nothing.
    await page.mouse.click(195, 420);
    await page.waitForTimeout(200);
    assert.equal((await fight(page)).wheel.landed, null);
    await spinsAndGoesOn(page, () => page.mouse.click(195, 420));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('Space spins the wheel', async () => {
  const b = await bustedInTheFirstFight(LAPTOP, { seed: 11 });
  const { page } = b;
  try {
    await spinsAndGoesOn(page, () => page.keyboard.press('Space'));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the wheel waiting to spin looks as it should (${size})`, async () => {
    const b = await bustedInTheFirstFight(viewport, { still: true });
    const { page } = b;
    try {
      await page.evaluate(() => window.gameClock(2, 7.5));
      await page.waitForFunction(stageIs, 'waiting', { timeout: 5000 });
      await page.waitForTimeout(300);
      await matchesReference(page, `wheel-${size}`, `wheel-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
