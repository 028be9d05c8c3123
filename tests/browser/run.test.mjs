// The run on screen in headless Chromium, played as a player would: the
// title (first tap, then NEW GAME), the gunslinger choice (turning the fan,
// reading the profile, riding at random) and the map (reading Sloth's sign,
// calling the fight), the church and its gifts, the fight itself, back on the
// map once the first outlaw falls, then (by pointer) the Trading Post's
// saddlebag and on to the second outlaw, where the rider throws the fight to
// a busted end card, then the title's Past Runs and Wanted Wall; by pointer
// and again by keys. A reload on the map finds the run where it stood.
// Reference screenshots of each screen at a phone's and a laptop's size,
// with the screens' clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { game, screenIs, targetOf, tapTarget, tapUntil, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';
import { playFight } from './fight_driver.mjs';
import { takeChurchGifts, tapOpen, buttonWords, pressButton, backOnTheMap } from './opener_driver.mjs';
import { fixtureRun, summaryOf, keepRuns } from './archive_driver.mjs';

const SEED = 7;
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// A player who has finished the practice run: New Game goes to the gunslingers.
async function openGame(viewport, { still = false, meta = {}, soundAsleep = false } = {}) {
  const b = await launch(viewport);
  // A sound that never wakes by itself: the title always waits behind its press layer.
  if (soundAsleep) {
    await b.page.addInitScript(() => {
      const Context = window.AudioContext;
      window.AudioContext = class extends Context {
        resume() { return Promise.resolve(); }
        get state() { return 'suspended'; }
      };
    });
  }
  const stored = { runs: 0, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0, ...meta };
  await b.page.addInitScript((m) => {
    if (!localStorage.getItem('gallowmere.meta')) localStorage.setItem('gallowmere.meta', m);
  }, JSON.stringify(stored));
  await b.page.goto(`${server.url}/pages/run.html?seed=${SEED}&start=title${still ? '&still=1' : ''}`);
  await b.page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  return b;
}

const choiceIs = (want) => window.game().view.choice === want;
const pickIs = (want) => window.game().view.pick === want;
const screenOn = (want) => window.game().screen === want;

// Moves the screens' held clock on, so a screenshot shows the same moment every time.
async function shoot(page, name, seconds = 1.5) {
  await page.evaluate((s) => window.gameClock(2, s), seconds);
  await page.waitForTimeout(300);
  await matchesReference(page, name, name);
}

// The screen a change brings is built once the change's cover is full, not
// as the change starts, so building it never holds up a frame that shows.
function builtUnderCover(logs, from, to) {
  const start = logs.findLastIndex((l) => l.includes(`SCENE - ${from} - TO ${to} - START`));
  assert.ok(start >= 0, `a change from ${from} to ${to}`);
  const later = logs.slice(start);
  const covered = later.findIndex((l) => l.includes(`SCENE - ${to} - COVERED HOLD`) || l.includes(`SCENE - ${from} - COVERED HOLD`));
  const built = later.findIndex((l) => l.includes(`UI - SCREEN - ${to} - `));
  assert.ok(covered >= 0 && built > covered, later.filter((l) => / - (SCENE|SCREEN) - /.test(l)).slice(0, 8).join('\n'));
}

// The fight played to its end: the outlaw falls and the map comes back, one outlaw down.
async function winsAndRidesOn(b, by) {
  const moves = await playFight(b, by, {}, { hold: false });
  const fight = await b.page.evaluate(() => window.fight());
  assert.equal(fight.hp, 0, `the outlaw falls (${fight.phase} after ${moves.length} moves)`);
  const s = await screenIs(b.page, 'map');
  assert.equal(s.phase, 'map');
  assert.equal(s.beaten, 1);
  builtUnderCover(b.logs, 'FIGHT', 'MAP');
}

// The rider fires the weakest line every turn until the purse cannot pay a
// spin. The wheel comes down once a fight: a tap spins it, and a save buys one
// free spin before the purse runs dry again. Ends on the lost run's card.
async function throwsTheFight(b) {
  const { page } = b;
  let wheeled = false;
  for (;;) {
    await playFight(b, 'pointer', {}, { hold: false, aim: 'worst', hurry: 4 });
    const f = await page.evaluate(() => window.fight());
    if (f.phase !== 'wheel') break;
    assert.equal(wheeled, false, 'the wheel comes down once a fight');
    wheeled = true;
    // Its entrance played on, as a player's display would have played it.
    await page.evaluate(() => window.fightClock(2, 6));
    await page.waitForFunction(() => window.fight().wheel.stage === 'waiting', null, { timeout: 20000 });
    for (let i = 0; i < 3 && (await page.evaluate(() => window.fight().wheel.stage)) === 'waiting'; i++) {
      await page.mouse.click(PHONE.width / 2, PHONE.height / 2);
      await page.waitForFunction(() => window.fight().wheel.stage !== 'waiting', null, { timeout: 3000 }).catch(() => {});
    }
    await page.evaluate(() => window.fightClock(2, 9));
    await page.waitForFunction(() => window.fight().phase !== 'wheel', null, { timeout: 10000 });
  }
  return wheeled;
}

// A run from an earlier page: busted by Sloth with nothing brought down.
const EARLIER = fixtureRun('end-lost', { beaten: 0, bestHit: 10, startedAt: 1765000000000, endedAt: 1765000600000, playedMs: 600000 });
EARLIER.fight = { ...EARLIER.fight, outlaw: 0 };

test('a whole run by pointer: the first fight, the Trading Post, busted by the second outlaw, then Past Runs and the wall', async () => {
  // A player who has opened nothing on the wall yet: what this run meets is new there.
  const b = await openGame(PHONE, { soundAsleep: true, meta: { noticed: [] } });
  const { page } = b;
  try {
    await keepRuns(page, [{ run: EARLIER, summary: summaryOf(EARLIER) }]);
    let s = await game(page);
    assert.equal(s.phase !== undefined, true);
    // The first tap only dismisses the press layer; the signs come up.
    assert.equal(s.view.press, true, 'the title waits for a first tap');
    await page.mouse.click(195, 500);
    await page.waitForFunction(() => !window.game().view.press, null, { timeout: 5000 });
    assert.equal((await game(page)).screen, 'title');
    await page.waitForTimeout(600);
    // CONTINUE is shut without a run in progress: no target, and a tap on it does nothing.
    s = await game(page);
    assert.ok(!s.view.targets.some((t) => t.id.includes('continue')), 'the shut sign takes no tap');
    const start = targetOf(s, 'new-game');
    await page.mouse.click(start.x, start.y + 80);
    await page.waitForTimeout(300);
    assert.equal((await game(page)).screen, 'title');
    await tapTarget(page, 'new-game');
    // The town gate zooms away under the cover before the gunslingers come in.
    await page.waitForFunction(() => window.game().changing, null, { timeout: 5000 });
    s = await screenIs(page, 'gunslinger');
    assert.equal(s.phase, 'gunslinger');
    assert.equal(s.view.choice, 'cowboy');
    assert.equal(s.changing, false);
    const scene = (part) => b.logs.some((l) => l.includes(`SCENE - TITLE - ${part}`));
    assert.ok(scene('TO GUNSLINGER - START') && scene('ZOOM CLOSE') && scene('TO GUNSLINGER - END'), b.logs.filter((l) => l.includes('SCENE')).join('\n'));

    // Turn the fan both ways, then read the attack axis.
    await tapUntil(page, 'next', choiceIs, 'scout');
    await tapUntil(page, 'previous', choiceIs, 'cowboy');
    await tapUntil(page, 'previous', choiceIs, 'random');
    // A swipe left on the fan turns it on by one.
    const fan = targetOf(await game(page), 'gunslinger-card:random');
    await page.mouse.move(fan.x + 60, fan.y);
    await page.mouse.down();
    for (let k = 1; k <= 8; k++) await page.mouse.move(fan.x + 60 - k * 20, fan.y);
    await page.mouse.up();
    await page.waitForFunction(choiceIs, 'cowboy', { timeout: 5000 });
    await tapTarget(page, 'ride');

    // The church: the preacher's four pages, each finished by a tap and
    // turned by the next, then his gifts accepted.
    s = await screenIs(page, 'church');
    for (const next of ['sins', 'street', 'gifts']) {
      await tapUntil(page, 'panel|speech', (want) => window.game().view.speech === want, `church:${next}`);
    }
    await tapUntil(page, 'panel|speech', () => window.game().view.targets.some((t) => t.id.includes('church-choice:accept')));
    await tapUntil(page, 'church-choice:accept', () => window.game().phase !== 'church');
    // The saddlebag, the strongbox and the safe open in turn; then the map.
    const taken = await takeChurchGifts(page, 'pointer');
    s = await screenIs(page, 'map');
    builtUnderCover(b.logs, 'PRIZES', 'MAP');
    assert.equal(s.phase, 'map');
    assert.equal(s.gunslinger, 'cowboy');
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;
    assert.equal(stored.trophy, taken.vault[0]);
    assert.equal(s.view.ready, true);
    await page.waitForTimeout(400);
    // Sloth's plaza: a first tap reads, a second rides in.
    await tapUntil(page, 'street-outlaw:sloth', pickIs, 'outlaw:0');
    await tapUntil(page, 'street-outlaw:sloth', screenOn, 'fight');
    s = await screenIs(page, 'fight');
    assert.equal(s.phase, 'spin');
    builtUnderCover(b.logs, 'MAP', 'FIGHT');
    await winsAndRidesOn(b, 'pointer');

    // The first fork: the Trading Post's arrival plays, then its saddlebag
    // opens and goes whole into the bag.
    const before = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;
    assert.deepEqual(before.trail[0], ['trading-post', 'general-store']);
    await tapUntil(page, '0-trading-post', screenOn, 'place');
    await tapOpen(page, 'pointer', 'bag');
    assert.equal(await buttonWords(page, 'bag'), 'TAKE ALL 3');
    await pressButton(page, 'pointer');
    await backOnTheMap(page);
    const after = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;
    assert.equal(after.bag.length, before.bag.length + 3);
    assert.deepEqual(after.route, ['trading-post']);
    // On to the second outlaw.
    s = await screenIs(page, 'map');
    await tapUntil(page, 'street-outlaw:gluttony', pickIs, 'outlaw:1');
    await tapUntil(page, 'street-outlaw:gluttony', screenOn, 'fight');
    s = await screenIs(page, 'fight');
    assert.equal(s.phase, 'spin');
    assert.equal(s.beaten, 1);

    // Gluttony is let eat the purse: the run ends busted on its card.
    await throwsTheFight(b);
    s = await screenIs(page, 'end');
    assert.equal(s.phase, 'lost');
    assert.equal(s.view.title, 'BUSTED');
    assert.match(s.view.story, /^Out of coins against Gluttony: \d+ coins? left, a spin costs \d+$/);
    // A tap finishes the show: Sloth's mug struck, Gluttony's ringed.
    await page.mouse.click(PHONE.width / 2, 24);
    await page.waitForFunction(() => window.game().view.progress.done, null, { timeout: 5000 });
    s = await game(page);
    assert.equal(s.view.progress.mugs, 1);
    // Against the earlier run: one outlaw further and a harder hit.
    await page.waitForFunction(() => window.game().view.compared, null, { timeout: 10000 });
    s = await game(page);
    assert.deepEqual(s.view.compared, { best: 0, firstWin: false, newBest: false, furthest: true, hardest: true });
    const ended = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;
    assert.equal(ended.phase, 'lost');

    // The main menu, then Past Runs from the wanted board's wall.
    await tapUntil(page, 'main-menu', screenOn, 'title');
    await screenIs(page, 'title');
    await tapUntil(page, 'wanted-board', () => window.game().panel === 'wall');
    await page.waitForFunction(() => window.game().panel === 'wall', null, { timeout: 10000 });
    s = await game(page);
    // Sloth's bounty paid; Gluttony, met but standing, still hidden.
    assert.equal(s.panelView.outlaws.sloth, 'big found downed new');
    assert.equal(s.panelView.outlaws.gluttony, 'big hidden');
    assert.ok(s.panelView.heads.includes('OUTLAWS \u00b7 1 / 8'), s.panelView.heads.join(' | '));
    assert.match(s.panelView.sub, /^Outlaws 1\/8 \u00b7 /);
    await tapUntil(page, 'past-runs', () => window.game().panel === 'runs');
    await page.waitForFunction(() => window.game().panelView.loaded, null, { timeout: 10000 });
    s = await game(page);
    assert.equal(s.panelView.runs, 2);
    const [row, earlier] = s.panelView.rows;
    assert.deepEqual({ ...row, detail: undefined, when: undefined }, {
      state: 'lost', result: 'BUSTED', score: '1/8', unit: 'DOWN', best: false,
      kit: ended.charms.length + 1, badges: [], detail: undefined, when: undefined,
    });
    assert.match(row.detail, /^COWBOY VS GLUTTONY \u00b7 TIME \d+:\d\d$/);
    assert.match(row.when, /\d:\d\d/);
    assert.equal(earlier.score, '0/8');
    assert.match(earlier.detail, /^COWBOY VS SLOTH \u00b7 TIME 10:00$/);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the same road by keys alone', async () => {
  const b = await openGame(PHONE, { soundAsleep: true });
  const { page } = b;
  try {
    await page.keyboard.press('Enter');  // the press layer goes
    await page.waitForFunction(() => !window.game().view.targets.some((t) => t.id.includes('press-start')), null, { timeout: 5000 });
    // The focus comes to the first sign: NEW GAME.
    for (let i = 0; i < 6 && !(await game(page)).view.focus.includes('new-game'); i++) {
      await page.keyboard.press('Tab');
      await page.waitForTimeout(150);
    }
    assert.ok((await game(page)).view.focus.includes('new-game'), (await game(page)).view.focus);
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
    await winsAndRidesOn(b, 'keys');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('with reduced motion every scene change is a plain short fade', async () => {
  const b = await launch(PHONE);
  const { page } = b;
  try {
    await b.page.addInitScript(() => {
      localStorage.setItem('gallowmere.meta', JSON.stringify({ runs: 0, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0 }));
      localStorage.setItem('gallowmere.settings', JSON.stringify({ music: true, sounds: true, musicLevel: 0.2, soundLevel: 0.5, calm: true, saver: false, speed: 'normal' }));
    });
    await page.goto(`${server.url}/pages/run.html?seed=${SEED}&start=title`);
    await page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
    await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
    await page.keyboard.press('Enter');
    await page.waitForTimeout(600);
    await tapTarget(page, 'new-game');
    await screenIs(page, 'gunslinger');
    const lines = b.logs.filter((l) => l.includes('SCENE - TITLE') || l.includes('SCENE - GUNSLINGER'));
    assert.ok(lines.some((l) => l.includes('SCENE - TITLE - FADE CLOSE')), lines.join('\n'));
    assert.ok(!lines.some((l) => l.includes('ZOOM')), 'no zoom with reduced motion');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('a reload on the map finds the run where it stood', async () => {
  const b = await openGame(PHONE);
  const { page } = b;
  try {
    await page.keyboard.press('Enter');
    await page.waitForTimeout(600);
    await tapTarget(page, 'new-game');
    await screenIs(page, 'gunslinger');
    await tapUntil(page, 'previous', choiceIs, 'random');
    await tapTarget(page, 'ride');
    const before = await screenIs(page, 'map');
    const stored = await page.evaluate(() => localStorage.getItem('gallowmere.run'));
    await page.reload();
    await page.waitForFunction(() => window.game && window.game() && window.game().screen !== undefined, null, { timeout: 30000 });
    const after = await game(page);
    assert.equal(after.screen, 'map');
    assert.equal(after.phase, 'map');
    assert.equal(after.gunslinger, before.gunslinger);
    assert.equal(after.coins, before.coins);
    // The same run: its origin, bag, charms and trail untouched.
    const run = (text) => { const v = JSON.parse(text).run; return [v.origin, v.bag, v.charms, v.trophy, v.trail]; };
    assert.deepEqual(run(await page.evaluate(() => localStorage.getItem('gallowmere.run'))), run(stored));
    // And it rides on from there.
    await tapUntil(page, 'street-outlaw:sloth', pickIs, 'outlaw:0');
    await tapUntil(page, 'street-outlaw:sloth', screenOn, 'fight');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the title, the gunslingers and the map look as they should (${size})`, async () => {
    const b = await openGame(viewport, { still: true, soundAsleep: true });
    const { page } = b;
    try {
      await shoot(page, `title-press-${size}`);
      await page.keyboard.press('Enter');
      await shoot(page, `title-${size}`);
      await tapTarget(page, 'new-game');
      await screenIs(page, 'gunslinger');
      await tapTarget(page, 'help-attack');
      await shoot(page, `gunslinger-${size}`);
      await tapUntil(page, 'previous', choiceIs, 'random');
      await tapTarget(page, 'ride');
      await screenIs(page, 'map');
      await shoot(page, `map-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
