// The church in headless Chromium, as a player meets it after choosing a
// gunslinger: the preacher's sermon typed out page by page (a tap finishes a
// page, the next tap turns it), his gifts accepted, or declined and
// reconsidered, or ridden without; by pointer and by keys. Reference
// screenshots of the first page and of the choice at a phone's and a laptop's
// size, with the screens' clock held.
import { test, before, after } from 'node:test';
import { takeChurchGifts } from './opener_driver.mjs';
import assert from 'node:assert/strict';
import { game, screenIs, targetOf, tapTarget, tapUntil, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';

const SEED = 7;
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// Straight to the gunslingers: `runs` finished runs before (none: the whole sermon).
async function atTheGunslingers(viewport, { runs = 0, still = false } = {}) {
  const b = await launch(viewport);
  const meta = { runs, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0 };
  await b.page.addInitScript((m) => {
    if (!localStorage.getItem('gallowmere.meta')) localStorage.setItem('gallowmere.meta', m);
  }, JSON.stringify(meta));
  await b.page.goto(`${server.url}/pages/run.html?seed=${SEED}&start=title${still ? '&still=1' : ''}`);
  await b.page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  await b.page.keyboard.press('Enter');
  await b.page.waitForTimeout(600);
  // The signs may still be easing in: tap NEW GAME until the gunslingers come.
  await tapUntil(b.page, 'new-game', () => window.game().screen === 'gunslinger');
  await screenIs(b.page, 'gunslinger');
  return b;
}

const speechIs = (want) => window.game().view.speech === want;
const typed = (want) => window.game().view.speech === want && !window.game().view.typing;
const screenOn = (want) => window.game().screen === want;

// Into the church as the cowboy: the preacher starts on his first page, typing.
async function rideIntoChurch(page) {
  await tapTarget(page, 'ride');
  const s = await screenIs(page, 'church');
  assert.equal(s.phase, 'church');
  return s;
}

async function shoot(page, name, seconds) {
  await page.evaluate((s) => window.gameClock(2, s), seconds);
  await page.waitForTimeout(300);
  await matchesReference(page, name, name);
}

test('a new rider hears the whole sermon by taps and accepts the gifts', async () => {
  const b = await atTheGunslingers(PHONE);
  const { page } = b;
  try {
    await rideIntoChurch(page);
    await page.waitForFunction(speechIs, 'church:welcome', { timeout: 5000 });
    for (const [page_, next] of [['welcome', 'sins'], ['sins', 'street'], ['street', 'gifts']]) {
      // A tap anywhere finishes the typing; the card's next tap turns the page.
      let s = await game(page);
      if (s.view.typing) {
        assert.equal(s.view.hint, 'TAP TO SKIP');
        await page.mouse.click(195, 200);
        await page.waitForFunction(typed, `church:${page_}`, { timeout: 3000 });
      }
      s = await game(page);
      assert.equal(s.view.hint, 'CONTINUE');
      assert.ok(!s.view.targets.some((t) => t.id.includes('accept')), 'no choice before the last page');
      await tapUntil(page, 'panel|speech', speechIs, `church:${next}`);
    }
    // The last page: no hint once typed, the two choices instead.
    await tapTarget(page, 'panel|speech');
    await page.waitForFunction(typed, 'church:gifts', { timeout: 3000 });
    const s = await game(page);
    assert.equal(s.view.hint, '');
    targetOf(s, 'church-choice:accept');
    targetOf(s, 'church-choice:decline');
    // A tap on the card changes nothing on the last page.
    await page.mouse.click(195, 150);
    await page.waitForTimeout(300);
    assert.equal((await game(page)).view.speech, 'church:gifts');
    await tapUntil(page, 'church-choice:accept', () => window.game().phase !== 'church');
    // The gifts are opened and the rider comes out on the map.
    await takeChurchGifts(page, 'pointer');
    const map = await screenIs(page, 'map');
    assert.equal(map.phase, 'map');
    const run = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;
    assert.ok(run.charms.length > 0 || run.trophy, 'the gifts came with the rider');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('declining asks again; reconsidering returns to the gifts; riding without takes none', async () => {
  const b = await atTheGunslingers(PHONE, { runs: 1 });
  const { page } = b;
  try {
    await rideIntoChurch(page);
    // A rider who finished a run before hears only the gifts page.
    await page.waitForFunction(speechIs, 'church:gifts', { timeout: 5000 });
    const first = await game(page);
    assert.equal(first.view.pages, 1);
    await tapTarget(page, 'panel|speech');
    await page.waitForFunction(typed, 'church:gifts', { timeout: 3000 });
    await tapUntil(page, 'church-choice:decline', speechIs, 'church:decline');
    let s = await game(page);
    assert.equal(s.view.declining, true);
    await tapTarget(page, 'panel|speech');
    await page.waitForFunction(typed, 'church:decline', { timeout: 3000 });
    await tapUntil(page, 'church-choice:reconsider', speechIs, 'church:gifts');
    s = await game(page);
    assert.equal(s.view.declining, false);
    // Back on the gifts page with its two choices: decline again and mean it.
    await page.mouse.click(195, 200);
    await page.waitForFunction(typed, 'church:gifts', { timeout: 3000 });
    await tapUntil(page, 'church-choice:decline', speechIs, 'church:decline');
    await page.mouse.click(195, 200);
    await page.waitForFunction(typed, 'church:decline', { timeout: 3000 });
    await tapUntil(page, 'church-choice:ride-without', screenOn, 'map');
    const run = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;
    assert.equal(run.phase, 'map');
    assert.deepEqual(run.charms, []);
    assert.deepEqual(run.offer, []);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the sermon by keys: Enter finishes and turns the pages, the arrows pick a choice', async () => {
  const b = await atTheGunslingers(PHONE);
  const { page } = b;
  try {
    await page.keyboard.press('Enter');  // rides as the cowboy
    await screenIs(page, 'church');
    for (const next of ['sins', 'street', 'gifts']) {
      for (let i = 0; i < 3 && (await game(page)).view.speech !== `church:${next}`; i++) {
        await page.keyboard.press('Enter');
        await page.waitForTimeout(150);
      }
      await page.waitForFunction(speechIs, `church:${next}`, { timeout: 3000 });
    }
    await page.keyboard.press('Space');
    await page.waitForFunction(typed, 'church:gifts', { timeout: 3000 });
    // The first press takes a focus on a choice; the arrows move between them.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.game().view.focus !== '', null, { timeout: 3000 });
    for (let i = 0; i < 4 && !(await game(page)).view.focus.includes(':decline'); i++) {
      await page.keyboard.press('ArrowDown');
      await page.waitForTimeout(100);
    }
    assert.ok((await game(page)).view.focus.includes(':decline'), (await game(page)).view.focus);
    await page.keyboard.press('ArrowUp');
    await page.waitForFunction(() => window.game().view.focus.includes(':accept'), null, { timeout: 3000 });
    await page.keyboard.press('Enter');
    // The gifts are opened by keys too, and the rider comes out on the map.
    await takeChurchGifts(page, 'keys');
    await screenIs(page, 'map');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the church looks as it should (${size})`, async () => {
    const b = await atTheGunslingers(viewport, { still: true });
    const { page } = b;
    try {
      await rideIntoChurch(page);
      await page.waitForFunction(speechIs, 'church:welcome', { timeout: 5000 });
      // The first page halfway typed.
      await shoot(page, `church-${size}`, 1.2);
      // The choice page, typed out.
      for (let i = 0; i < 8 && !(await game(page)).view.targets.some((t) => t.id.includes('accept')); i++) {
        await page.keyboard.press('Enter');
        await page.waitForTimeout(200);
      }
      await shoot(page, `church-choice-${size}`, 0.5);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
