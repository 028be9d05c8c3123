// How long every scene change of a run takes on the wall clock against its
// own length: a run played by pointer in headless Chromium (the title, the
// gunslingers, the church and its gifts, the map, the first fight, a place,
// the second fight thrown to the end card, back to the title), then a
// gunslinger left to chance, who rides from the choice straight to the map,
// and a new rider's target practice, skipped for the church. A change is
// timed from its start (the old scene caught) to the end of the frame that
// ends it; its length is what scenes.css gives the pair (out, pauses, hold,
// in). The game's clock is never moved on by hand while a change plays, so
// each change runs on the frames the browser really drew. Prints each run's
// changes, then per change the median wall time, the longest frame inside it
// and the overrun.
// SHOTS=dir also saves a picture of the title's zoom and of the fight's iris
// to the map halfway through their way out (the first run only).
//   node tests/bench/scene_change_bench.mjs [runs] [phone|laptop] [cpu slowdown]
import fs from 'node:fs';
import { startServer } from '../browser/server.mjs';
import { launch } from '../browser/browser.mjs';
import { tapTarget, tapUntil } from '../browser/game_driver.mjs';
import { playFight } from '../browser/fight_driver.mjs';
import { takeChurchGifts, tapOpen, buttonWords, pressButton, backOnTheMap } from '../browser/opener_driver.mjs';

const runs = Number(process.argv[2] || 3);
const viewport = process.argv[3] === 'laptop' ? { width: 1280, height: 800 } : { width: 390, height: 844 };
const throttle = Number(process.argv[4] || 1);  // CPU slowed this many times (4: about a CI runner)
const SEED = 7;
const shots = process.env.SHOTS;
let shotsTaken = false;

// Halfway through the way out of the changes worth looking at, a picture of
// the screen (the first run only).
function takeShots(page) {
  if (!shots || shotsTaken) return;
  const halfway = { 'TITLE - TO GUNSLINGER': ['title-zoom', 350], 'FIGHT - TO MAP': ['fight-iris', 500] };
  page.on('console', (msg) => {
    const m = /SCENE - (\w+ - TO \w+) - START/.exec(msg.text());
    const shot = m && halfway[m[1]];
    if (!shot) return;
    setTimeout(() => {
      fs.mkdirSync(shots, { recursive: true });
      page.screenshot({ path: `${shots}/${shot[0]}-${viewport.width}x${viewport.height}.png` }).catch(() => {});
    }, shot[1]);
  });
}

// The sheet's blocks, the shared one first, then from, to, from-and-to.
const sheet = fs.readFileSync(new URL('../../src/screens/scenes.css', import.meta.url), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
const blocks = [...sheet.matchAll(/([^{}]+)\{([^}]*)\}/g)].map(([, sel, body]) => ({
  sel: sel.trim(),
  vars: Object.fromEntries([...body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)].map(([, k, v]) => [k, v.trim()])),
}));
function lengthOf(from, to) {
  const w = {};
  for (const sel of ['.scene-change', `.from-${from}`, `.to-${to}`, `.from-${from}.to-${to}`])
    Object.assign(w, blocks.find((b) => b.sel === sel)?.vars);
  const side = (s) => (w[`--${s}`] === 'cut' ? 0 : Number(w[`--${s}-s`]) + Number(w[`--${s}-pause-s`] || 0));
  return (side('out') + Number(w['--hold-s']) + side('in')) * 1000;
}

// In the page: the wall time of each change's START and END lines, the end of
// the frame that logged END, and every frame's cost and gap in between.
function recordChanges() {
  window.changes = [];
  let open = null, ended = null, lastFrame = 0;
  const debug = console.debug.bind(console);
  console.debug = (text, ...rest) => {
    const m = /SCENE - (\w+) - TO (\w+) - (START|END|RETARGET|INTERRUPTED)/.exec(String(text));
    if (m) {
      const now = performance.now();
      window.changeOpen = m[3] !== 'END';
      if (m[3] === 'START') {
        open = { from: m[1].toLowerCase(), to: m[2].toLowerCase(), start: now, worstFrame: 0, worstGap: 0, frames: 0 };
        lastFrame = now;
      } else if (m[3] === 'END' && open) {
        open.end = now;
        ended = open;
        open = null;
        // A change that ends as it starts (cut, no hold) draws no frame of its own.
        if (ended.end - ended.start < 1) { ended.last = ended.end; window.changes.push(ended); ended = null; }
      } else if (open) {
        open.note = m[3];
      }
    }
    return debug(text, ...rest);
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (fn) => raf((t) => {
    const t0 = performance.now();
    if (open) {
      open.worstGap = Math.max(open.worstGap, t0 - lastFrame);
      if (!open.firstGap) open.firstGap = t0 - open.start;
      (open.trace ||= []).push(Math.round(t0 - lastFrame));
    }
    fn(t);
    const t1 = performance.now();
    if (open) {
      open.frames++;
      open.worstFrame = Math.max(open.worstFrame, t1 - t0);
      (open.costs ||= []).push(Math.round(t1 - t0));
      lastFrame = t1;
    }
    if (ended) {
      ended.frames++;
      ended.worstFrame = Math.max(ended.worstFrame, t1 - t0);
      (ended.costs ||= []).push(Math.round(t1 - t0));
      ended.last = t1;
      window.changes.push(ended);
      ended = null;
    }
  });
}

// A change plays on the frames the browser draws, as a player's would: a
// driver's clock step waits until it has played, and while it plays a
// driver's questions get the last answer again (the game's state is dear to
// build, and a driver asking in a loop would hold up the frames measured here).
async function clockWaitsForChanges(page) {
  await page.evaluate(() => {
    const step = window.gameClock, state = window.game;
    let last = null;
    window.game = () => (window.changeOpen && last ? last : (last = { ...state(), changing: !!window.changeOpen }));
    const played = () => new Promise((done) => {
      const look = () => (window.changeOpen ? setTimeout(look, 20) : done());
      look();
    });
    window.gameClock = (mode, s) => (mode === 2 && window.changeOpen ? played() : step(mode, s));
  });
}

// Waits for a screen and its change to settle without asking the game every
// frame (its state is dear to build, and the frames are what is measured).
async function screenIs(page, screen) {
  await page.waitForFunction(() => !window.changeOpen, null, { timeout: 60000 });
  await page.waitForFunction((want) => window.game().screen === want && !window.game().changing, screen, { timeout: 60000, polling: 100 });
  await page.waitForTimeout(600);
}

const screenOn = (want) => window.game().screen === want;
const pickIs = (want) => window.game().view.pick === want;

// Opens the game on the title, its first tap taken, ready for NEW GAME (a
// rider who was taught the fight, unless `pupil`).
async function openTitle(b, server, pupil = false) {
  const { page } = b;
  if (throttle > 1) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  }
  await page.addInitScript(recordChanges);
  takeShots(page);
  if (!pupil) await page.addInitScript(() => {
    localStorage.setItem('gallowmere.meta', JSON.stringify({ runs: 1, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0 }));
  });
  await page.goto(`${server.url}/pages/run.html?seed=${SEED}&start=title`);
  await page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
  await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  await clockWaitsForChanges(page);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(600);
}

// The gunslinger left to chance: the choice rides straight onto the map.
async function atRandom(server) {
  const b = await launch(viewport);
  const { page } = b;
  try {
    await openTitle(b, server);
    await tapTarget(page, 'new-game');
    await screenIs(page, 'gunslinger');
    await tapUntil(page, 'previous', (want) => window.game().view.choice === want, 'random');
    await tapTarget(page, 'ride');
    await screenIs(page, 'map');
    return await page.evaluate(() => window.changes);
  } finally {
    await b.close();
  }
}

// A new rider: NEW GAME goes to target practice, which is skipped for the church.
async function practice(server) {
  const b = await launch(viewport);
  const { page } = b;
  const coachAt = (want) => window.game().screen === 'fight' && window.game().view.coach?.step === want;
  try {
    await openTitle(b, server, true);
    await tapTarget(page, 'new-game');
    await screenIs(page, 'fight');
    await page.waitForFunction(coachAt, 'howdy', { timeout: 15000, polling: 100 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !window.game().view.coach.typing, null, { timeout: 5000, polling: 100 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(coachAt, 'poster', { timeout: 5000, polling: 100 });
    await tapTarget(page, 'skip');
    await screenIs(page, 'church');
    return await page.evaluate(() => window.changes);
  } finally {
    await b.close();
  }
}

async function oneRun(server) {
  const b = await launch(viewport);
  const { page } = b;
  try {
    await openTitle(b, server);
    await tapTarget(page, 'new-game');
    await screenIs(page, 'gunslinger');
    await tapTarget(page, 'ride');
    await screenIs(page, 'church');
    await takeChurchGifts(page, 'pointer');
    await screenIs(page, 'map');
    await tapUntil(page, 'street-outlaw:sloth', pickIs, 'outlaw:0');
    await tapUntil(page, 'street-outlaw:sloth', screenOn, 'fight');
    await screenIs(page, 'fight');
    await playFight(b, 'pointer', {}, { hold: false });
    await screenIs(page, 'map');
    await tapUntil(page, '0-trading-post', screenOn, 'place');
    await tapOpen(page, 'pointer', 'bag');
    await buttonWords(page, 'bag');
    await pressButton(page, 'pointer');
    await backOnTheMap(page);
    await screenIs(page, 'map');
    await tapUntil(page, 'street-outlaw:gluttony', pickIs, 'outlaw:1');
    await tapUntil(page, 'street-outlaw:gluttony', screenOn, 'fight');
    await screenIs(page, 'fight');
    // Thrown: the weakest line every turn, the wheel spun when it comes.
    for (let i = 0; i < 6; i++) {
      await playFight(b, 'pointer', {}, { hold: false, aim: 'worst', hurry: 4 });
      const f = await page.evaluate(() => window.fight());
      if (f.phase !== 'wheel') break;
      await page.evaluate(() => window.fightClock(2, 6));
      await page.waitForFunction(() => window.fight().wheel.stage === 'waiting', null, { timeout: 20000 });
      for (let k = 0; k < 3 && (await page.evaluate(() => window.fight().wheel.stage)) === 'waiting'; k++) {
        await page.mouse.click(viewport.width / 2, viewport.height / 2);
        await page.waitForFunction(() => window.fight().wheel.stage !== 'waiting', null, { timeout: 3000 }).catch(() => {});
      }
      await page.evaluate(() => window.fightClock(2, 9));
      await page.waitForFunction(() => window.fight().phase !== 'wheel', null, { timeout: 10000 });
    }
    await screenIs(page, 'end');
    await page.mouse.click(viewport.width / 2, 24);
    await page.waitForFunction(() => window.game().view.progress?.done, null, { timeout: 5000 }).catch(() => {});
    await tapUntil(page, 'main-menu', screenOn, 'title');
    await screenIs(page, 'title');
    return await page.evaluate(() => window.changes);
  } catch (e) {
    console.log(b.logs.filter((l) => / - (SCENE|UI) - /.test(l) || l.includes('SCENE -') || l.startsWith('error') || l.startsWith('pageerror')).slice(-40).join('\n'));
    throw e;
  } finally {
    await b.close();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const server = await startServer();
const byPair = new Map();
try {
  for (let i = 0; i < runs; i++) {
    const changes = [...await oneRun(server), ...(await atRandom(server)).slice(1), ...await practice(server)];
    shotsTaken = true;
    console.log(`run ${i + 1}:`);
    for (const c of changes) {
      const pair = `${c.from}→${c.to}`;
      const wall = c.last - c.start, length = lengthOf(c.from, c.to);
      console.log(`  ${pair.padEnd(20)} ${wall.toFixed(0).padStart(5)} ms of ${length.toFixed(0).padStart(4)} ms, ` +
        `${c.frames} frames, longest frame ${c.worstFrame.toFixed(0)} ms, longest gap ${c.worstGap.toFixed(0)} ms, first ${c.firstGap?.toFixed(0)} ms` +
        (process.env.FRAMES ? `\n    gaps [${(c.trace || []).join(' ')}]\n    costs [${(c.costs || []).join(' ')}]` : '') + `${c.note ? ' (' + c.note + ')' : ''}`);
      if (!byPair.has(pair)) byPair.set(pair, { length, walls: [], frames: [], gaps: [] });
      const p = byPair.get(pair);
      p.walls.push(wall);
      p.frames.push(c.worstFrame);
      p.gaps.push(c.worstGap);
    }
  }
  console.log(`median of ${runs} runs (${viewport.width}x${viewport.height}):`);
  console.log(`  ${'change'.padEnd(20)} ${'length'.padStart(6)} ${'wall'.padStart(6)} ${'over'.padStart(6)} ${'frame'.padStart(6)} ${'gap'.padStart(6)}`);
  for (const [pair, p] of byPair) {
    const wall = median(p.walls);
    console.log(`  ${pair.padEnd(20)} ${p.length.toFixed(0).padStart(6)} ${wall.toFixed(0).padStart(6)} ` +
      `${(wall - p.length).toFixed(0).padStart(6)} ${median(p.frames).toFixed(0).padStart(6)} ${median(p.gaps).toFixed(0).padStart(6)}`);
  }
} finally {
  await server.close();
}
