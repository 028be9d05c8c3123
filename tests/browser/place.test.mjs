// The places on screen in headless Chromium, ridden into from the map as a
// player would: the Bank's coins row rising, the Blacksmith forging a pair
// by pointer and again by keys, the Blacksmith with no pair sending the rider
// back, and a fourth charm asking which to give up (and KEEP MINE keeping
// them all). The runs are the game's own: a seeded run ridden to its first
// outlaw, then stood at the first fork with the place among the choices.
// Reference screenshots of a place, of a trade and of a place's strongbox
// under the place's head, with the screens' clock held.
import { test, before, after } from 'node:test';
import { tapOpen, pickCard, pressButton, buttonWords } from './opener_driver.mjs';
import assert from 'node:assert/strict';
import { game, targetOf, tapTarget, tapUntil, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { PHONE, seededRun, openWithRun } from './stored_run.mjs';
import { matchesReference } from './lab.mjs';

const LAPTOP = { width: 1280, height: 800 };

let server;
let seeded;  // the stored run of the seed, ridden to its first outlaw
before(async () => {
  server = await startServer();
  seeded = await seededRun(server);
});
after(async () => { await server.close(); });

// The seeded run one outlaw down, at its first fork with `place` on the left.
function atFork(place, change = () => {}) {
  const slot = structuredClone(seeded);
  const run = slot.run;
  run.phase = 'map';
  run.beaten = 1;
  run.route = [];
  run.trail[0] = [place, place === 'bank' ? 'undertaker' : 'bank'];
  change(run);
  return slot;
}

// Symbols of the given kinds, one copy each, after the run's own bag.
function withBag(run, kinds) {
  run.bag = kinds.map((kind) => ({ bonus: 0, kind, uid: run.nextUid++, used: 0 }));
}

async function openAt(slot, viewport = PHONE, options = {}) {
  const b = await openWithRun(server, slot, viewport, options);
  await b.page.waitForFunction(() => window.game().screen === 'map', null, { timeout: 30000 });
  return b;
}

// Rides in from the map: the place is picked, then ridden into.
async function rideIn(page, place) {
  await tapUntil(page, `0-${place}`, () => window.game().screen === 'place');
  await page.waitForFunction(() => !window.game().changing, null, { timeout: 20000 });
  await page.waitForTimeout(400);
  return game(page);
}

const buttonOf = (s, key) => (s.view.trading ? s.view.trade.buttons : s.view.buttons).find((b) => b.key === key);
const storedRun = async (page) => JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;
async function backOnMap(page) {
  await page.waitForFunction(() => window.game().screen === 'map' && window.game().phase === 'map' && !window.game().changing, null, { timeout: 15000 });
}

test('the Bank stamps its coins row on and sends the rider back richer', async () => {
  const b = await openAt(atFork('bank', (r) => { r.coins = 80; }));
  const { page } = b;
  try {
    const s = await rideIn(page, 'bank');
    assert.equal(s.view.place, 'bank');
    assert.equal(s.view.sub, 'Next: GLUTTONY, 125 health.');
    assert.equal(buttonOf(s, 'leave').label, 'RETURN TO MAP');
    assert.equal(buttonOf(s, 'leave').state, 'off', 'held while the show plays');
    await page.waitForFunction(() => window.game().view.show && window.game().view.show.done, null, { timeout: 40000 });
    const done = await game(page);
    assert.equal(done.view.show.rows, 1);
    assert.equal(done.view.show.coins, 5, 'one coin flies per 5 coins gained');
    assert.equal(buttonOf(done, 'leave').state, 'primary');
    await tapTarget(page, ':leave');
    await backOnMap(page);
    assert.equal((await storedRun(page)).coins, 105);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('a tap hurries the arrival show to its end', async () => {
  const b = await openAt(atFork('bounty-board'));
  const { page } = b;
  try {
    await rideIn(page, 'bounty-board');
    await page.mouse.click(195, 300);
    await page.waitForFunction(() => window.game().view.show && window.game().view.show.done, null, { timeout: 1500 });
    const s = await game(page);
    assert.equal(s.view.show.rows, 2);
    assert.match(s.view.sub, /^GLUTTONY is worth 2 times the bounty\. Next: GLUTTONY, 150 health\.$/);
  } finally {
    await b.close();
  }
});

test('the Blacksmith with no pair says so and sends the rider back', async () => {
  const b = await openAt(atFork('blacksmith', (r) => withBag(r, ['prickly-pear', 'six-shooter', 'gold-nugget', 'dust'])));
  const { page } = b;
  try {
    const s = await rideIn(page, 'blacksmith');
    assert.equal(s.view.trading, false);
    assert.match(s.view.sub, /^You hold no pair to merge\. Next: GLUTTONY, 125 health\.$/);
    assert.equal(buttonOf(s, 'leave').label, 'RETURN TO MAP');
    assert.equal(buttonOf(s, 'leave').state, 'primary', 'nothing to show: the button is lit at once');
    await tapTarget(page, ':leave');
    await backOnMap(page);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

const smith = () => atFork('blacksmith', (r) => withBag(r, ['prickly-pear', 'prickly-pear', 'six-shooter', 'six-shooter', 'six-shooter', 'gold-nugget']));
const upgraded = (run, kind) => run.bag.filter((s) => s.kind === kind && s.tier === 1).length;

test('the Blacksmith forges a pair, by pointer', async () => {
  const b = await openAt(smith());
  const { page } = b;
  try {
    const s = await rideIn(page, 'blacksmith');
    assert.equal(s.view.trading, true);
    assert.equal(s.view.trade.does, 'upgrade');
    assert.equal(s.view.trade.sub, '1 FORGE LEFT');
    assert.equal(buttonOf(s, 'act').label, 'FORGE PAIR');
    assert.equal(buttonOf(s, 'act').state, 'off');
    assert.equal(buttonOf(s, 'second').label, 'SKIP');
    await tapUntil(page, '|slot', () => window.game().view.trade.dialog);
    await tapUntil(page, 'choice-six-shooter:0', () => window.game().view.trade.slot === 'six-shooter:0');
    const seated = await game(page);
    assert.equal(seated.view.trade.dialog, false);
    assert.equal(buttonOf(seated, 'act').state, 'primary');
    await tapTarget(page, ':act');
    await page.waitForFunction(() => window.game().view.trade.act === 'held', null, { timeout: 60000 });
    const held = await game(page);
    assert.equal(held.view.trade.gained, 'six-shooter:1');
    assert.equal(held.view.trade.sub, 'NO FORGES LEFT');
    await page.waitForFunction(() => window.game().view.trade.ready, null, { timeout: 20000 });
    await tapTarget(page, ':second');
    await backOnMap(page);
    const run = await storedRun(page);
    assert.equal(upgraded(run, 'six-shooter'), 1);
    assert.equal(run.bag.length, 5);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

// Tab moves the focus ring until it stands on the target, then Enter takes it.
async function focusAndPress(page, part) {
  for (let i = 0; i < 24; i++) {
    const s = await game(page);
    if (s.view.focus && s.view.focus.includes(part)) {
      await page.keyboard.press('Enter');
      return;
    }
    await page.keyboard.press('Tab');
    await page.waitForTimeout(60);
  }
  assert.fail(`the focus never reached ${part}`);
}

test('the Blacksmith forges a pair, by keys', async () => {
  const b = await openAt(smith());
  const { page } = b;
  try {
    await rideIn(page, 'blacksmith');
    await focusAndPress(page, '|slot');
    await page.waitForFunction(() => window.game().view.trade.dialog, null, { timeout: 3000 });
    await focusAndPress(page, 'choice-prickly-pear:0');
    await page.waitForFunction(() => window.game().view.trade.slot === 'prickly-pear:0', null, { timeout: 3000 });
    await focusAndPress(page, ':act');
    await page.waitForFunction(() => window.game().view.trade.ready, null, { timeout: 60000 });
    await focusAndPress(page, ':second');
    await backOnMap(page);
    assert.equal(upgraded(await storedRun(page), 'prickly-pear'), 1);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('a fourth charm asks which to give up, and KEEP MINE keeps them all', async () => {
  const mine = ['gang-colors', 'prospectors-pan', 'spyglass'];
  const b = await openAt(atFork('general-store', (r) => { r.charms = [...mine]; r.trophy = null; }));
  const { page } = b;
  try {
    // Riding in: the scene change's cover takes taps until it lifts.
    await rideIn(page, 'general-store');
    // The store's strongbox opens first: one charm of three is chosen, and a fourth needs room.
    await tapOpen(page, 'pointer', 'loot');
    assert.equal(await buttonWords(page, 'loot'), 'CHOOSE 1 OF 3');
    await pickCard(page, 'pointer', 0);
    await pressButton(page, 'pointer');
    await page.waitForFunction(() => window.game().view.trading, null, { timeout: 30000 });
    await page.waitForTimeout(400);
    const s = await game(page);
    assert.equal(s.view.trade.does, 'swap');
    assert.equal(s.view.trade.sub, 'YOUR MACHINE HOLDS 3 \u00b7 GIVE 1 UP');
    assert.equal(buttonOf(s, 'act').label, 'SWAP');
    assert.equal(buttonOf(s, 'second').label, 'KEEP MINE');
    await tapTarget(page, ':second');
    await backOnMap(page);
    assert.deepEqual((await storedRun(page)).charms, mine);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

async function shoot(page, name, seconds = 1.5) {
  await page.evaluate((s) => window.gameClock(2, s), seconds);
  await page.waitForTimeout(300);
  await matchesReference(page, name, name);
}

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`a place and a trade look as they should (${size})`, async () => {
    const board = await openAt(atFork('bounty-board'), viewport, { still: true });
    try {
      await rideIn(board.page, 'bounty-board');
      await board.page.evaluate(() => window.gameClock(2, 4));
      await shoot(board.page, `place-${size}`);
      assert.deepEqual(errorsOf(board), []);
    } finally {
      await board.close();
    }
    const forge = await openAt(smith(), viewport, { still: true });
    try {
      await rideIn(forge.page, 'blacksmith');
      await forge.page.evaluate(() => window.gameClock(2, 1));
      await tapUntil(forge.page, '|slot', () => window.game().view.trade.dialog);
      await forge.page.evaluate(() => window.gameClock(2, 1));
      await tapUntil(forge.page, 'choice-six-shooter:0', () => window.game().view.trade.slot === 'six-shooter:0');
      await shoot(forge.page, `trade-${size}`);
      assert.deepEqual(errorsOf(forge), []);
    } finally {
      await forge.close();
    }
  });
}

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`a place's strongbox opens under the place's head and its price (${size})`, async () => {
    const b = await openAt(atFork('outlaw-hideout', (r) => { r.charms = []; r.trophy = null; }), viewport, { still: true });
    const { page } = b;
    try {
      await rideIn(page, 'outlaw-hideout');
      await tapOpen(page, 'pointer', 'loot');
      assert.equal(await buttonWords(page, 'loot'), 'CHOOSE 1 OF 3');
      assert.equal((await game(page)).opener.head, 'OUTLAW HIDEOUT | STEALS A TURN');
      // A picked card's help: beside the card on a laptop (shot with it), in the head's place on a phone.
      if (size === 'phone') await shoot(page, `unbox-${size}`, 1);
      await pickCard(page, 'pointer', 1);
      assert.equal((await game(page)).opener.head, size === 'laptop' ? 'OUTLAW HIDEOUT | STEALS A TURN' : '');
      if (size === 'laptop') await shoot(page, `unbox-${size}`, 1);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
