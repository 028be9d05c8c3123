// The bag panel in headless Chromium, as a player meets it: opened from the
// map's BAG by a tap, a symbol's help peeked at by the mouse, a suit's odds
// and a symbol's help read by taps, one symbol cut with the run's removal,
// CLOSE; then by keys (I opens and shuts it, Escape lets go of a pick and
// closes); and from the fight's bag. The run
// is the game's own seeded run, stood on the map with a removal to spend.
// Reference screenshots at a phone's and a laptop's size, with the clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { game, screenIs, targetOf, tapUntil, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { PHONE, seededRun, openWithRun } from './stored_run.mjs';
import { matchesReference } from './lab.mjs';

const LAPTOP = { width: 1280, height: 800 };

let server;
let seeded;  // the stored run of the seed, in its first fight
before(async () => {
  server = await startServer();
  seeded = await seededRun(server);
});
after(async () => { await server.close(); });

// The seeded run on the map (or left in its fight), with one removal to spend.
function stored({ onMap = true } = {}) {
  const slot = structuredClone(seeded);
  if (onMap) {
    slot.run.phase = 'map';
    slot.run.route = [];
  }
  slot.run.removals = 1;
  return slot;
}

async function openAt(slot, screen, viewport = PHONE, options = {}) {
  const b = await openWithRun(server, slot, viewport, options);
  await screenIs(b.page, screen);
  return b;
}

const panelIs = (want) => window.game().panel === want;
const pickIs = (want) => window.game().panelView.pick === want;
const storedRun = async (page) => JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;

test('the bag by pointer: odds and help read by taps, one symbol cut, CLOSE', async () => {
  const b = await openAt(stored(), 'map');
  const { page } = b;
  try {
    const before = await storedRun(page);
    await tapUntil(page, 'button|bag', panelIs, 'bag');
    let s = await game(page);
    assert.match(s.panelView.sub, new RegExp(`^${before.bag.length} cards, \\d+ of them Dust: \\d+ of ${before.bag.length} can land\\. Each of the 3 reels draws 3;`));
    assert.equal(s.panelView.removals, 1);
    // A mouse over a symbol peeks at its help (once the panel's tiles are laid out).
    await page.waitForFunction(() => window.game().panelView.targets.some((t) => t.id.includes('tile:prickly-pear:0')), null, { timeout: 10000 });
    await page.waitForTimeout(400);
    const over = targetOf(await game(page), 'tile:prickly-pear:0');
    await page.mouse.move(over.x, over.y);
    await page.waitForFunction(() => window.game().panelView.peek === 'prickly-pear:0', null, { timeout: 5000 });
    // A suit's odds, then a symbol: each tap shows its help.
    await tapUntil(page, 'bag-odds:cowboy', pickIs, 'suit:cowboy');
    const group = `${before.bag[before.bag.length - 1].kind}:0`;
    await tapUntil(page, `tile:${group}`, pickIs, group);
    // The picked group loses one symbol to the removal.
    await tapUntil(page, 'btn:cut', () => window.game().panelView.removals === 0);
    const after = await storedRun(page);
    assert.equal(after.bag.length, before.bag.length - 1);
    assert.equal(after.removals, 0);
    s = await game(page);
    assert.equal(s.panelView.pick, '', 'the cut lets go of the pick');
    assert.ok(!s.panelView.targets.some((t) => t.id.includes('btn:cut')), 'no removal left, no cut');
    await tapUntil(page, 'btn:close', panelIs, '');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the bag by keys: I opens and shuts it, Escape lets go of a pick, then closes', async () => {
  const b = await openAt(stored(), 'map');
  const { page } = b;
  try {
    await page.keyboard.press('i');
    await page.waitForFunction(panelIs, 'bag', { timeout: 5000 });
    await page.waitForTimeout(400);
    await page.keyboard.press('i');
    await page.waitForFunction(panelIs, '', { timeout: 5000 });
    await page.keyboard.press('i');
    await page.waitForFunction(panelIs, 'bag', { timeout: 5000 });
    await page.waitForTimeout(400);
    await tapUntil(page, 'bag-odds:desert', pickIs, 'suit:desert');
    await page.keyboard.press('Escape');
    await page.waitForFunction(pickIs, '', { timeout: 5000 });
    assert.equal((await game(page)).panel, 'bag');
    await page.keyboard.press('Escape');
    await page.waitForFunction(panelIs, '', { timeout: 5000 });
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the fight\'s bag opens the panel over the fight', async () => {
  const b = await openAt(stored({ onMap: false }), 'fight');
  const { page } = b;
  try {
    await tapUntil(page, '|bag', panelIs, 'bag');
    await tapUntil(page, 'btn:close', panelIs, '');
    await page.keyboard.press('i');
    await page.waitForFunction(panelIs, 'bag', { timeout: 5000 });
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the bag with a symbol's help looks as it should (${size})`, async () => {
    const b = await openAt(stored(), 'map', viewport, { still: true });
    const { page } = b;
    try {
      await page.keyboard.press('i');
      await page.waitForFunction(panelIs, 'bag', { timeout: 5000 });
      await page.evaluate(() => window.gameClock(2, 1));
      await tapUntil(page, 'tile:prickly-pear:0', pickIs, 'prickly-pear:0');
      await page.evaluate(() => window.gameClock(2, 1));
      await page.waitForTimeout(300);
      await matchesReference(page, `bag-${size}`, `bag-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
