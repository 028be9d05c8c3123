// Target practice in headless Chromium, as a new player meets it: the rodeo
// clown's steps played to the end by pointer alone (each tap step tapped, a
// first tap finishing the text; the guided lines swiped along the guide; the
// Bowie Knife taken from its strongbox and two Dust cut), ending in the
// church; a shorter pass by keys; and reference screenshots of a tap step
// (dimmed round the ring) and of a line step with the finger mid-stroke, at a
// phone's and a laptop's size, with the screens' clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { game, screenIs, errorsOf } from './game_driver.mjs';
import { openerAt, tapOpen, pressButton } from './opener_driver.mjs';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';

const SEED = 7;
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

const coachOf = (s) => (s.screen === 'fight' ? s.view.coach : null);
const stepIs = (want) => {
  const s = window.game();
  return s.screen === 'fight' && s.view.coach && s.view.coach.step === want && !s.changing;
};

// A new player (never tutored) taps NEW GAME on the title: target practice.
async function intoPractice(viewport, { still = false } = {}) {
  const b = await launch(viewport);
  await b.page.goto(`${server.url}/pages/run.html?seed=${SEED}&start=title${still ? '&still=1' : ''}`);
  await b.page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  await b.page.keyboard.press('Enter');
  for (let i = 0; i < 6 && (await game(b.page)).screen !== 'fight'; i++) {
    const s = await game(b.page);
    const t = s.view.targets && s.view.targets.find((x) => x.id.includes('new-game'));
    if (t) await b.page.mouse.click(t.x + t.w / 2, t.y + t.h / 2);
    if (still) await b.page.evaluate(() => window.gameClock(2, 1));
    await b.page.waitForTimeout(800);
  }
  if (!still) await screenIs(b.page, 'fight');
  await b.page.waitForFunction(stepIs, 'howdy', { timeout: 15000 });
  return b;
}

const centre = (t) => ({ x: t.x + t.w / 2, y: t.y + t.h / 2 });
const target = (s, part) => {
  const t = s.view.targets.find((x) => x.id.includes(part));
  assert.ok(t, `no target ${part} in ${s.view.targets.map((x) => x.id).join(' ')}`);
  return centre(t);
};
const panelTarget = (s, part) => {
  const t = s.panelView.targets.find((x) => x.id.includes(part));
  assert.ok(t, `no target ${part} in ${s.panelView.targets.map((x) => x.id).join(' ')}`);
  return centre(t);
};

// A swipe through the guide's points in small steps, as a finger moves.
async function swipeAlong(page, pts) {
  await page.mouse.move(pts[0].x, pts[0].y);
  await page.mouse.down();
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1], z = pts[i];
    for (let k = 1; k <= 8; k++) await page.mouse.move(a.x + (z.x - a.x) * k / 8, a.y + (z.y - a.y) * k / 8);
  }
  await page.mouse.up();
}

// The player's turn: no reveal, no playback, no scene change.
const settled = () => {
  const s = window.game();
  return !s.changing && (s.screen !== 'fight' || (!s.view.revealing && !s.view.playing));
};

// The two cuts the coach asks for, in the bag.
async function cutTwoDust(page) {
  await page.mouse.click(...Object.values(target(await game(page), 'bag')));
  await page.waitForFunction(() => window.game().panel === 'bag', null, { timeout: 5000 });
  for (let left = 2; left > 0; left--) {
    await page.waitForFunction(() => window.game().panelView.targets.some((t) => t.id.includes('tile:dust')), null, { timeout: 10000 });
    await page.waitForTimeout(300);
    await page.mouse.click(...Object.values(panelTarget(await game(page), 'tile:dust')));
    await page.waitForFunction(() => window.game().panelView.targets.some((t) => t.id.includes('btn:cut')), null, { timeout: 5000 });
    await page.mouse.click(...Object.values(panelTarget(await game(page), 'btn:cut')));
    await page.waitForFunction((n) => window.game().panelView.removals === n, left - 1, { timeout: 5000 });
  }
  await page.mouse.click(...Object.values(panelTarget(await game(page), 'btn:close')));
  await page.waitForFunction(() => window.game().panel === '', null, { timeout: 5000 });
}

test('target practice by pointer: every step, the knife and two cuts, then the church', async () => {
  const b = await intoPractice(PHONE);
  const { page } = b;
  const seen = ['howdy'];
  try {
    // The first tap finishes the text, the second moves on.
    let s = await game(page);
    assert.equal(coachOf(s).typing, true);
    assert.equal(coachOf(s).hint, 'TAP TO SKIP');
    await page.mouse.click(195, 760);
    await page.waitForFunction(() => !window.game().view.coach.typing, null, { timeout: 3000 });
    s = await game(page);
    assert.equal(coachOf(s).step, 'howdy');
    assert.equal(coachOf(s).hint, 'GO ON');
    await page.mouse.click(195, 760);
    await page.waitForFunction(stepIs, 'poster', { timeout: 3000 });

    let gifted = false;
    for (let n = 0; n < 120; n++) {
      await page.waitForFunction(settled, null, { timeout: 60000, polling: 100 });
      s = await game(page);
      if (s.screen === 'church') break;
      if (s.opener) {
        // The coach's strongbox: three taps, then TAKE CHARM.
        assert.equal(s.opener.use, 'gift');
        await tapOpen(page, 'pointer', 'gift');
        const o = await openerAt(page, 'gift', 'collect');
        assert.equal(o.button.words, 'TAKE CHARM');
        await pressButton(page, 'pointer');
        await page.waitForFunction(() => !window.game().opener, null, { timeout: 20000 });
        gifted = true;
        continue;
      }
      const c = coachOf(s);
      if (!c || !c.step) {
        await page.waitForTimeout(200);
        continue;
      }
      if (seen[seen.length - 1] !== c.step) seen.push(c.step);
      const was = c.step;
      if (c.wait === 'tap') {
        await page.mouse.click(30, PHONE.height / 2);
        if (c.typing) {
          await page.waitForFunction(() => !window.game().view.coach.typing, null, { timeout: 3000 });
          await page.mouse.click(30, PHONE.height / 2);
        }
      } else if (c.wait === 'spin' || c.wait === 'fire') {
        await page.mouse.click(...Object.values(target(s, 'go')));
      } else if (c.wait === 'line') {
        // The guide is drawn on the frame after the step comes up.
        await page.waitForFunction(() => window.game().view.coach.guide.length === 3, null, { timeout: 3000 });
        await swipeAlong(page, coachOf(await game(page)).guide);
      } else if (c.wait === 'cut') {
        await cutTwoDust(page);
      }
      await page.waitForFunction((w) => {
        const g = window.game();
        return g.screen !== 'fight' || g.opener || !g.view.coach || g.view.coach.step !== w || g.view.revealing;
      }, was, { timeout: 15000 });
    }
    s = await screenIs(page, 'church');
    assert.equal(s.phase, 'church');
    assert.ok(gifted, 'the Bowie Knife was offered and taken');
    for (const step of ['howdy', 'first-line', 'first-fire', 'knife', 'cut-dust', 'third-spin', 'fourth-fire', 'down'])
      assert.ok(seen.includes(step), `step ${step} was shown (${seen.join(' ')})`);
    const meta = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.meta')));
    assert.equal(meta.tutored, true, 'the finished practice marks the player tutored');
    assert.deepEqual(errorsOf(b), []);
  } catch (e) {
    console.log(b.logs.slice(-40).join('\n'));
    throw e;
  } finally {
    await b.close();
  }
});

test('by keys: Enter finishes a tap step, then moves on; SKIP PRACTICE rides to the church', async () => {
  const b = await intoPractice(PHONE);
  const { page } = b;
  try {
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !window.game().view.coach.typing, null, { timeout: 3000 });
    assert.equal(coachOf(await game(page)).step, 'howdy');
    await page.keyboard.press('Enter');
    await page.waitForFunction(stepIs, 'poster', { timeout: 3000 });
    await page.mouse.click(...Object.values(target(await game(page), 'skip')));
    const s = await screenIs(page, 'church');
    assert.equal(s.phase, 'church');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

// Held still: the typing finished, the ring at a fixed pulse, the finger at a fixed place.
async function shots(viewport, size) {
  const b = await intoPractice(viewport, { still: true });
  const { page } = b;
  const tick = (s) => page.evaluate((t) => window.gameClock(2, t), s);
  // A tap on the clown's card (the catch panel takes the same tap anywhere else).
  const tapAway = async () => page.mouse.click(...Object.values(target(await game(page), 'speech:speech')));
  try {
    // The purse step: dimmed round the coins, the card typed out.
    for (const next of ['poster', 'purse']) {
      await tapAway();
      await tick(0.05);
      await tapAway();
      await page.waitForFunction(stepIs, next, { timeout: 5000 });
    }
    await tick(4);
    await page.waitForTimeout(300);
    await matchesReference(page, `coach-tap-${size}`, `coach-tap-${size}`);
    // On to the first line: the spin plays out on the held clock.
    for (let i = 0; i < 12 && (await game(page)).view.coach.step !== 'first-spin'; i++) {
      await tapAway();
      await tick(0.05);
      await tapAway();
      await tick(0.05);
    }
    assert.equal((await game(page)).view.coach.step, 'first-spin', JSON.stringify((await game(page)).view.coach));
    await page.mouse.click(...Object.values(target(await game(page), 'go')));
    for (let i = 0; i < 80 && (await game(page)).view.coach.step !== 'first-line'; i++) {
      await tick(0.25);
      const s = await game(page);
      if (s.view.coach.wait === 'tap' && !s.view.revealing) {
        await tapAway();
        await tick(0.05);
        await tapAway();
      }
    }
    assert.equal((await game(page)).view.coach.step, 'first-line');
    // The guide's clock restarts with the spin; a pass of 0.9 s and a rest of
    // 0.7 s: at 0.7 s into a pass the finger is half way along the second segment.
    const clock = (await game(page)).view.coach.guideClock;
    await tick(3.2 + 0.7 - (clock % 1.6) + (clock % 1.6 > 0.7 ? 1.6 : 0));
    await page.waitForTimeout(300);
    await matchesReference(page, `coach-line-${size}`, `coach-line-${size}`);
  } finally {
    await b.close();
  }
}

test('reference screenshots of a tap step and a line step at a phone\'s size', () => shots(PHONE, 'phone'));
test('reference screenshots of a tap step and a line step at a laptop\'s size', () => shots(LAPTOP, 'laptop'));
