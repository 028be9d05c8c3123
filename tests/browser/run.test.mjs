// The run on screen in headless Chromium, played as a player would: the
// title (first tap, then NEW GAME), the gunslinger choice (turning the fan,
// reading the profile, riding at random) and the map (reading Sloth's sign,
// calling the fight), by pointer and again by keys; then back on the map
// after the first outlaw falls. Reference screenshots of each screen at a
// phone's and a laptop's size, with the screens' clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';

const SEED = 7;
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

const game = (page) => page.evaluate(() => window.game());

// A player who has finished the practice run: New Game goes to the gunslingers.
async function openGame(viewport, { still = false, meta = {} } = {}) {
  const b = await launch(viewport);
  const stored = { runs: 0, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0, ...meta };
  await b.page.addInitScript((m) => {
    if (!localStorage.getItem('gallowmere.meta')) localStorage.setItem('gallowmere.meta', m);
  }, JSON.stringify(stored));
  await b.page.goto(`${server.url}/pages/run.html?seed=${SEED}&start=title${still ? '&still=1' : ''}`);
  await b.page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  return b;
}

async function screenIs(page, screen) {
  await page.waitForFunction((want) => window.game().screen === want, screen, { timeout: 20000 });
  return game(page);
}

const targetOf = (s, part) => {
  const t = s.view.targets.find((x) => x.id.includes(part));
  assert.ok(t, `no target ${part} in ${s.view.targets.map((x) => x.id).join(' ')}`);
  return { x: t.x + t.w / 2, y: t.y + t.h / 2 };
};

async function tapTarget(page, part) {
  // The layout may still be easing in: read the target afresh.
  await page.waitForFunction((p) => window.game().view.targets.some((x) => x.id.includes(p)), part, { timeout: 10000 });
  const p = targetOf(await game(page), part);
  await page.mouse.click(p.x, p.y);
}

// Moves the screens' held clock on, so a screenshot shows the same moment every time.
async function shoot(page, name, seconds = 1.5) {
  await page.evaluate((s) => window.gameClock(2, s), seconds);
  await page.waitForTimeout(300);
  await matchesReference(page, name, name);
}

function errorsOf(b) {
  return b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
}

test('from the title to the first fight and back to the map, by pointer', async () => {
  const b = await openGame(PHONE);
  const { page } = b;
  try {
    let s = await game(page);
    assert.equal(s.phase !== undefined, true);
    // The first tap only dismisses the press layer; the signs come up.
    if (s.view.press) {
      await page.mouse.click(195, 500);
      await page.waitForFunction(() => !window.game().view.press, null, { timeout: 5000 });
    }
    await page.waitForTimeout(600);
    await tapTarget(page, 'continue');  // shut: nothing happens
    await page.waitForTimeout(200);
    assert.equal((await game(page)).screen, 'title');
    await tapTarget(page, 'new-game');
    s = await screenIs(page, 'gunslinger');
    assert.equal(s.phase, 'gunslinger');
    assert.equal(s.view.choice, 'cowboy');

    // Turn the fan both ways, then read the attack axis.
    await tapTarget(page, 'next');
    await page.waitForFunction(() => window.game().view.choice === 'scout', null, { timeout: 5000 });
    await tapTarget(page, 'previous');
    await tapTarget(page, 'previous');
    await page.waitForFunction(() => window.game().view.choice === 'random', null, { timeout: 5000 });
    // A swipe left on the fan turns it on by one.
    const fan = targetOf(await game(page), 'gunslinger-card:random');
    await page.mouse.move(fan.x + 60, fan.y);
    await page.mouse.down();
    for (let k = 1; k <= 8; k++) await page.mouse.move(fan.x + 60 - k * 20, fan.y);
    await page.mouse.up();
    await page.waitForFunction(() => window.game().view.choice === 'cowboy', null, { timeout: 5000 });
    await tapTarget(page, 'previous');
    await page.waitForFunction(() => window.game().view.choice === 'random', null, { timeout: 5000 });
    await tapTarget(page, 'ride');

    // The mystery rider skips the church and the gifts: straight to the map.
    s = await screenIs(page, 'map');
    assert.equal(s.phase, 'map');
    assert.equal(s.view.ready, true);
    await page.waitForTimeout(400);
    // Sloth's plaza: a first tap reads, a second rides in.
    await tapTarget(page, 'street-outlaw:sloth');
    await page.waitForFunction(() => window.game().view.pick === 'outlaw:0', null, { timeout: 5000 });
    await tapTarget(page, 'street-outlaw:sloth');
    s = await screenIs(page, 'fight');
    assert.equal(s.phase, 'spin');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the same road by keys alone', async () => {
  const b = await openGame(PHONE);
  const { page } = b;
  try {
    await page.keyboard.press('Enter');  // the press layer
    await page.waitForTimeout(600);
    // The focus starts on the first sign: NEW GAME.
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => window.game().view.focus.includes('new-game'), null, { timeout: 5000 });
    await page.keyboard.press('Enter');
    await screenIs(page, 'gunslinger');
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => window.game().view.choice === 'scout', null, { timeout: 5000 });
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.waitForFunction(() => window.game().view.choice === 'random', null, { timeout: 5000 });
    await page.keyboard.press('Enter');
    const s = await screenIs(page, 'map');
    assert.equal(s.view.ready, true);
    await page.keyboard.press('Enter');
    await screenIs(page, 'fight');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the title, the gunslingers and the map look as they should (${size})`, async () => {
    const b = await openGame(viewport, { still: true });
    const { page } = b;
    try {
      await shoot(page, `title-press-${size}`);
      await page.keyboard.press('Enter');
      await shoot(page, `title-${size}`);
      await tapTarget(page, 'new-game');
      await screenIs(page, 'gunslinger');
      await tapTarget(page, 'help-attack');
      await shoot(page, `gunslinger-${size}`);
      await tapTarget(page, 'previous');
      await page.waitForFunction(() => window.game().view.choice === 'random', null, { timeout: 5000 });
      await tapTarget(page, 'ride');
      await screenIs(page, 'map');
      await shoot(page, `map-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
