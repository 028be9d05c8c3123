// The prize opener in headless Chromium, played as a player would: the
// church's gifts opened by taps (the saddlebag taken whole, the strongbox's
// charms taken together, the safe's three trophies turning together and one
// chosen), the same by keys, a tap during the turn showing every card at
// once, a General Store's strongbox chosen from or skipped; and reference
// screenshots of the cards face up waiting to be taken, with the clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { game, tapTarget, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';
import { until, openerAt, openerOf, tapOpen, buttonWords, pressButton, pickCard, takeChurchGifts, backOnTheMap, acceptChurchGifts } from './opener_driver.mjs';

const SEED = 7;
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// A player past the practice run rides the cowboy into the church; its gifts
// are accepted, and the first box falls.
async function toTheGifts(viewport, { run = null } = {}) {
  const b = await launch(viewport);
  const meta = { runs: 0, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0 };
  await b.page.addInitScript(([m, r]) => {
    if (!localStorage.getItem('gallowmere.meta')) localStorage.setItem('gallowmere.meta', m);
    if (r && !sessionStorage.getItem('placed')) {
      localStorage.setItem('gallowmere.run', r);
      sessionStorage.setItem('placed', '1');
    }
  }, [JSON.stringify(meta), run]);
  await b.page.goto(`${server.url}/pages/run.html?seed=${SEED}&start=title&still=1`);
  await b.page.waitForFunction(() => window.game && window.game() && window.game().screen !== undefined, null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  if (run) return b;
  await b.page.keyboard.press('Enter');
  await b.page.evaluate(() => window.gameClock(2, 1.5));
  await tapTarget(b.page, 'new-game');
  await until(b.page, (g) => g.screen === 'gunslinger', null, 'the gunslingers');
  await b.page.evaluate(() => window.gameClock(2, 1.5));
  for (let i = 0; i < 4 && (await game(b.page)).phase === 'gunslinger'; i++) {
    await tapTarget(b.page, 'ride');
    await b.page.waitForTimeout(500);
  }
  // The preacher's gifts are accepted; their boxes follow.
  await acceptChurchGifts(b.page);
  return b;
}

const storedRun = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('gallowmere.run')).run);

test('the church gifts open by taps: the saddlebag, the strongbox, the safe', async () => {
  const b = await toTheGifts(PHONE);
  const { page } = b;
  try {
    const bagBefore = (await storedRun(page)).bag.length;
    // The saddlebag: three taps burst it; its cards fly out and turn; all are taken.
    await tapOpen(page, 'pointer', 'booster');
    let words = await buttonWords(page, 'booster');
    const saddlebag = await openerOf(page);
    assert.equal(words, `TAKE ALL ${saddlebag.cards.length}`);
    assert.ok(saddlebag.cards.every((c) => c.faceUp), 'every card face up');
    await pressButton(page, 'pointer');

    // The strongbox: its charms turn together and are taken together.
    await tapOpen(page, 'pointer', 'draft');
    const turning = (await until(page, (g) => g.opener.cards.some((c) => c.faceUp))).opener;
    assert.ok(turning.cards.every((c) => c.faceUp), 'the strongbox turns its cards together');
    words = await buttonWords(page, 'draft');
    assert.equal(words, 'TAKE ALL 3');
    const charms = (await openerOf(page)).cards.map((c) => c.key);
    await pressButton(page, 'pointer');

    // The safe: three trophies turn together; one is chosen and taken.
    await tapOpen(page, 'pointer', 'vault');
    const safe = (await until(page, (g) => g.opener.cards.some((c) => c.faceUp))).opener;
    assert.equal(safe.cards.length, 3);
    assert.ok(safe.cards.every((c) => c.faceUp), 'the safe turns its trophies together');
    assert.equal(await buttonWords(page, 'vault'), 'CHOOSE 1 OF 3');
    await pickCard(page, 'pointer', 1);
    const picked = await openerOf(page);
    assert.equal(picked.button.words, 'TAKE TROPHY');
    assert.equal(picked.help, safe.cards[1].key, 'the picked trophy shows its help');
    await pressButton(page, 'pointer');

    // The map comes with everything in the run.
    await backOnTheMap(page);
    const run = await storedRun(page);
    assert.equal(run.trophy, safe.cards[1].key);
    assert.deepEqual([...run.charms].sort(), [...charms].sort());
    assert.equal(run.bag.length, bagBefore + saddlebag.cards.length);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the church gifts open by keys alone', async () => {
  const b = await toTheGifts(PHONE);
  const { page } = b;
  try {
    const taken = await takeChurchGifts(page, 'keys');
    const run = await storedRun(page);
    assert.equal(run.trophy, taken.vault[0]);
    assert.equal(run.charms.length, taken.draft.length);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('a tap while the cards turn shows them all at once', async () => {
  const b = await toTheGifts(PHONE);
  const { page } = b;
  try {
    await tapOpen(page, 'pointer', 'booster');
    const o = await openerAt(page, 'booster', 'prizes');
    assert.ok(o.cards.some((c) => !c.faceUp), 'the cards are still turning');
    await page.mouse.click(195, 200);
    // They turn one by one, a third of a second apart: all face up within one turn only after the tap.
    await page.evaluate(() => window.gameClock(2, 0.25));
    assert.ok((await openerOf(page)).cards.every((c) => c.faceUp), 'every card face up');
    assert.equal(await buttonWords(page, 'booster'), `TAKE ALL ${o.cards.length}`);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

// A run at the General Store, its strongbox of three charms on offer.
async function atTheStore(viewport) {
  const b = await toTheGifts(viewport);
  await takeChurchGifts(b.page, 'pointer');
  const stored = JSON.parse(await b.page.evaluate(() => localStorage.getItem('gallowmere.run')));
  await b.close();
  // Two charms carried, so the one taken fits without a swap.
  const held = stored.run.charms.slice(0, 2);
  const charms = ['gang-colors', 'prospectors-pan', 'spyglass', 'lantern', 'bowie-knife', 'lucky-horseshoe']
    .filter((id) => !stored.run.charms.includes(id)).slice(0, 3);
  Object.assign(stored.run, { phase: 'place', place: 'general-store', offer: charms, picks: 1, charms: held });
  return { b: await toTheGifts(viewport, { run: JSON.stringify(stored) }), charms };
}

test('a General Store strongbox: choose one of three, or skip it', async () => {
  let { b, charms } = await atTheStore(PHONE);
  try {
    const { page } = b;
    await tapOpen(page, 'pointer', 'loot');
    assert.equal(await buttonWords(page, 'loot'), 'CHOOSE 1 OF 3');
    assert.equal((await openerOf(page)).leave.words, 'SKIP');
    await pickCard(page, 'pointer', 2);
    assert.equal((await openerOf(page)).button.words, 'TAKE CHARM');
    await pressButton(page, 'pointer');
    await backOnTheMap(page);
    assert.ok((await storedRun(page)).charms.includes(charms[2]));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
  ({ b, charms } = await atTheStore(PHONE));
  try {
    const { page } = b;
    const before = (await storedRun(page)).charms;
    await tapOpen(page, 'pointer', 'loot');
    await buttonWords(page, 'loot');
    const skip = (await openerOf(page)).leave.at;
    await page.mouse.click(skip.x + skip.w / 2, skip.y + skip.h / 2);
    await backOnTheMap(page);
    assert.deepEqual((await storedRun(page)).charms, before, 'SKIP takes nothing');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the opener's cards face up, waiting to be taken, look as they should (${size})`, async () => {
    const b = await toTheGifts(viewport);
    const { page } = b;
    try {
      await tapOpen(page, 'keys', 'booster');
      await openerAt(page, 'booster', 'collect');
      await page.evaluate(() => window.gameClock(2, 1));
      const o = await openerOf(page);
      assert.equal(o.stage, 'collect');
      assert.ok(o.cards.every((c) => c.faceUp));
      await page.waitForTimeout(300);
      await matchesReference(page, `opener-${size}`, `opener-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
