// The end of a run in headless Chromium as a player meets it: a stored won
// run and a stored lost run open on their end cards (the show finished by a
// tap or a key, NEW GAME by pointer, MAIN MENU by keys). Reference
// screenshots at a phone's and a laptop's size with the screens' clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { game, screenIs, tapTarget, tapUntil, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';
import { fixtureRun, summaryOf, keepRuns } from './archive_driver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixture = (name) => fs.readFileSync(path.join(here, 'fixtures', `${name}.json`), 'utf8');
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };
// A fixed calendar (the runs' dates and times on screen), moving on with the
// page's own clock, read in one time zone wherever the tests run.
process.env.TZ = 'UTC';
const NOW = Date.UTC(2026, 11, 14, 20, 30, 0);

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// Opens the game with a stored run (put once: a reload keeps what the game wrote).
async function openWith(viewport, run, { still = false } = {}) {
  const b = await launch(viewport);
  await b.page.addInitScript(({ run, now }) => {
    const start = performance.now();
    Date.now = () => now + Math.floor(performance.now() - start);
    if (sessionStorage.getItem('records-fixture')) return;
    sessionStorage.setItem('records-fixture', '1');
    localStorage.setItem('gallowmere.meta', JSON.stringify({ runs: 0, wins: 0, furthest: 0, bestHit: 0, tutored: true,
      downed: [], seen: [], won: [], heat: 0 }));
    if (run) localStorage.setItem('gallowmere.run', run);
  }, { run, now: NOW });
  await b.page.goto(`${server.url}/pages/run.html?seed=7&start=title${still ? '&still=1' : ''}`);
  await b.page.waitForFunction(() => window.game && window.game() && window.game().screen, null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  return b;
}

async function panelIs(page, panel) {
  await page.waitForFunction((want) => window.game().panel === want, panel, { timeout: 20000 });
  await page.waitForTimeout(500);
  return game(page);
}

async function focusOn(page, part) {
  for (let i = 0; i < 8; i++) {
    const s = await game(page);
    const focus = s.panel ? s.panelView.focus : s.view.focus;
    if (focus.includes(part)) return;
    await page.keyboard.press('Tab');
    await page.waitForTimeout(150);
  }
  const s = await game(page);
  assert.fail(`no focus on ${part}: ${s.panel ? s.panelView.focus : s.view.focus}`);
}

async function shoot(page, name, seconds) {
  await page.evaluate((s) => window.gameClock(2, s), seconds);
  await page.waitForTimeout(300);
  await matchesReference(page, name, name);
}

test('a stored win opens on its card; a tap finishes the show and NEW GAME rides again', async () => {
  const b = await openWith(PHONE, fixture('end-won'));
  const { page } = b;
  try {
    let s = await screenIs(page, 'end');
    assert.equal(s.view.title, 'WINNER');
    // A tap on the card finishes the show at once.
    await page.mouse.click(195, 24);
    await page.waitForFunction(() => window.game().view.progress.done, null, { timeout: 5000 });
    s = await game(page);
    assert.equal(s.view.progress.badges, 1);
    // The card was seen: the stored run says so.
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run')));
    assert.equal(stored.run.cardSeen, true);
    await tapUntil(page, 'new-game', (want) => window.game().screen === want, 'gunslinger');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('a stored loss opens on its card; MAIN MENU by keys goes to the title', async () => {
  const b = await openWith(PHONE, fixture('end-lost'));
  const { page } = b;
  try {
    const s = await screenIs(page, 'end');
    assert.equal(s.view.title, 'BUSTED');
    await page.keyboard.press('Enter');  // the show finishes
    await page.waitForFunction(() => window.game().view.progress.done, null, { timeout: 5000 });
    assert.equal((await game(page)).view.progress.mugs, 2);
    await focusOn(page, 'main-menu');
    await page.keyboard.press('Enter');
    await screenIs(page, 'title');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the end cards look as they should (${size})`, async () => {
    for (const result of ['won', 'lost']) {
      const b = await openWith(viewport, fixture(`end-${result}`), { still: true });
      try {
        await screenIs(b.page, 'end');
        await shoot(b.page, `end-${result}-${size}`, 6);
        assert.deepEqual(errorsOf(b), []);
      } finally {
        await b.close();
      }
    }
  });
}

// From a busted run's card to the title: the wall shows the outlaws that run
// brought down, and Past Runs opens over it. The stored run ended before this
// page opened, so the archive (which keeps a run as it ends) is still empty.
for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the Wanted Wall shows what a run met, and Past Runs opens from it (${size})`, async () => {
    const b = await openWith(viewport, fixture('end-lost'), { still: true });
    const { page } = b;
    try {
      await screenIs(page, 'end');
      await page.evaluate(() => window.gameClock(2, 6));
      await tapUntil(page, 'main-menu', () => window.game().screen === 'title');
      await screenIs(page, 'title');
      await tapUntil(page, 'wanted-board', () => window.game().panel === 'wall');
      await panelIs(page, 'wall');
      await shoot(page, `wall-${size}`, 2);
      await tapUntil(page, 'past-runs', () => window.game().panel === 'runs');
      await page.waitForFunction(() => window.game().panelView.loaded, null, { timeout: 10000 });
      const s = await panelIs(page, 'runs');
      assert.equal(s.panelView.runs, 0);
      await shoot(page, `runs-empty-${size}`, 2);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}

// Four earlier runs in the archive: two wins (one the best), a bust and a
// run given up. Newest first they read as the ledger; by best score the bust
// and the run given up (no score) come after both wins.
const DAY = 86400000;
const WON = fixtureRun('end-won');
const BEST = fixtureRun('end-won', { gunslinger: 'scout', coins: 150, spins: 30, startedAt: WON.startedAt - 3 * DAY,
  endedAt: WON.endedAt - 3 * DAY, playedMs: 3725000,
  charms: ['bowie-knife', 'posse-up', 'short-fuse', 'lantern', 'spyglass', 'gang-colors', 'homestead'] });
const LOST = fixtureRun('end-lost', { startedAt: WON.startedAt - DAY, endedAt: WON.endedAt - DAY });
const GAVE_UP = fixtureRun('end-lost', { gunslinger: 'trapper', heat: 2, beaten: 1, charms: [], trophy: null,
  startedAt: WON.startedAt - 2 * DAY, endedAt: WON.endedAt - 2 * DAY, playedMs: 185000, abandoned: true });
GAVE_UP.fight = { ...GAVE_UP.fight, outlaw: 1 };
const LEDGER = [
  { run: WON, summary: summaryOf(WON, { score: 4200, badges: 1 }) },
  { run: BEST, summary: summaryOf(BEST, { score: 10500, badges: 3 }) },
  { run: LOST, summary: summaryOf(LOST) },
  { run: GAVE_UP, summary: summaryOf(GAVE_UP, { outcome: 'abandoned' }) },
];

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`Past Runs lists the archive's runs, newest or best first (${size})`, async () => {
    const b = await openWith(viewport, null, { still: true });
    const { page } = b;
    try {
      await screenIs(page, 'title');
      await keepRuns(page, LEDGER);
      if ((await game(page)).view.press) await page.keyboard.press('Enter');  // the press layer goes
      await page.evaluate(() => window.gameClock(2, 2));
      await tapUntil(page, 'wanted-board', () => window.game().panel === 'wall');
      await panelIs(page, 'wall');
      await page.evaluate(() => window.gameClock(2, 2));
      await tapUntil(page, 'past-runs', () => window.game().panel === 'runs');
      await page.waitForFunction(() => window.game().panelView.loaded, null, { timeout: 10000 });
      let s = await panelIs(page, 'runs');
      const read = (rows) => rows.map((r) => [r.result, r.score, r.unit, r.best, r.detail, r.kit, r.badges.join(' ')]);
      assert.deepEqual(read(s.panelView.rows), [
        ['WON', '4,200', 'SCORE', false, 'COWBOY \u00b7 HEAT 1 \u00b7 TIME 24:11', 4, ' dark dark'],
        ['BUSTED', '2/8', 'DOWN', false, 'COWBOY VS GREED \u00b7 TIME 14:02', 2, ''],
        ['GAVE UP', '1/8', 'DOWN', false, 'TRAPPER VS GLUTTONY \u00b7 HEAT 2 \u00b7 TIME 3:05', 0, ''],
        ['WON', '10,500', 'SCORE', true, 'SCOUT \u00b7 HEAT 1 \u00b7 TIME 1:02:05', 7, '  '],
      ]);
      assert.equal(s.panelView.rows[0].when, 'Dec 14, 8:37');
      await shoot(page, `runs-${size}`, 2);
      // By best score: the wins first, then the runs without a score, newest first.
      await tapUntil(page, 'score', () => window.game().panelView.rows[0].score === '10,500');
      s = await game(page);
      assert.deepEqual(s.panelView.rows.map((r) => r.score), ['10,500', '4,200', '2/8', '1/8']);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
