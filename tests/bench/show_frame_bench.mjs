// What a frame of a bonus show costs the client in headless Chromium: every
// animation-frame callback the game runs (its tick, layout and drawing) is
// timed from the first frame of the game's intro to its result card, and the
// median and 99th percentile are printed for each show. The busiest shows are
// played: the stampede (fifteen one-cell reels), the blast (boulders, the
// dynamite and its explosions) and the Drop (the piñata's rope and confetti,
// then the balls among the pegs).
//   node tests/bench/show_frame_bench.mjs [phone|laptop]
import { startServer } from '../browser/server.mjs';
import { openBonus } from '../browser/bonus_driver.mjs';

const VIEWPORTS = { phone: { width: 390, height: 844 }, laptop: { width: 1280, height: 800 } };
const viewport = VIEWPORTS[process.argv[2] ?? 'phone'] ?? VIEWPORTS.phone;

// Wraps the page's animation frames so that each callback's own time is kept.
function timeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  window.frameCosts = [];
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    cb(t);
    if (window.timingFrames) window.frameCosts.push(performance.now() - start);
  });
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

async function measure(server, gunslinger, play) {
  const b = await openBonus(server, gunslinger, viewport, { init: timeFrames });
  const { page } = b;
  try {
    await page.evaluate(() => { window.frameCosts = []; window.timingFrames = true; });
    await play(page);
    await page.waitForFunction(() => window.fight().bonusResult, null, { timeout: 180000 });
    const costs = await page.evaluate(() => { window.timingFrames = false; return window.frameCosts; });
    const sorted = [...costs].sort((a, c) => a - c);
    return { frames: costs.length, median: quantile(sorted, 0.5), p99: quantile(sorted, 0.99), worst: sorted[sorted.length - 1] };
  } finally {
    await b.close();
  }
}

const waits = (page) => page.waitForFunction(() => window.fight().bonus.waits, null, { timeout: 60000 });

const shows = [
  ['stampede', 'cowboy', async () => {}],
  ['buffalo blast', 'powderman', async (page) => {
    await waits(page);
    await page.keyboard.press('Space');
  }],
  ['drop', 'vaquero', async (page) => {
    await waits(page);
    for (let n = 1; n <= 3; n++) {
      await page.keyboard.press('Space');
      await page.waitForFunction((k) => window.fight().bonus.pinata.whacks >= k, n, { timeout: 10000 });
    }
    await page.waitForFunction(() => window.fight().bonus.waits && !window.fight().bonus.pinata.waits, null, { timeout: 10000 });
    const balls = await page.evaluate(() => JSON.parse(localStorage.getItem('gallowmere.run')).run.dropRound.balls);
    for (let i = 0; i < balls; i++) {
      await page.keyboard.press('Space');
      await page.waitForTimeout(400);
    }
  }],
];

const server = await startServer();
try {
  console.log(`client CPU time per frame at ${viewport.width}x${viewport.height}, from the intro to the result card`);
  for (const [name, gunslinger, play] of shows) {
    const r = await measure(server, gunslinger, play);
    console.log(`${name.padEnd(14)} ${String(r.frames).padStart(5)} frames  median ${r.median.toFixed(2)} ms  ` +
      `p99 ${r.p99.toFixed(2)} ms  worst ${r.worst.toFixed(2)} ms`);
  }
} finally {
  await server.close();
}
