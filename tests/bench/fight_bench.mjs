// The fight screen's frame cost in headless Chromium: CPU time per frame of
// the client's own work (its animation-frame callbacks: the frame clock, the
// machine view, the reveal playback, the HUD's UI engine and the renderer's
// draw submission), median and 99th percentile, while the reels spin and
// while the screen stands still, with the frames and draw calls of a still
// second (none: a still fight screen draws nothing).
//   node tests/bench/fight_bench.mjs
import { startServer } from '../browser/server.mjs';
import { launch } from '../browser/browser.mjs';

const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : 0;
};

const server = await startServer();
const b = await launch({ width: 390, height: 844 });
const { page } = b;
try {
  await page.goto(server.url + '/pages/fight.html?seed=7');
  await page.waitForFunction(() => window.fight && window.fight() && window.fight().cells[0].x > 0, null, { timeout: 30000 });
  await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  const idle = () => page.waitForFunction(() => !window.fight().revealing && !window.fight().playing, null, { timeout: 60000, polling: 100 });
  const spinning = [];
  const still = [];
  let spinDraws = 0;
  let stillFrames = 0, stillDraws = 0;
  for (let round = 0; round < 6; round++) {
    await idle();
    const s = await page.evaluate(() => window.fight());
    if (s.phase !== 'spin' && s.phase !== 'line') break;
    // Standing still: after the loop has gone quiet, a second and a half of nothing.
    await page.waitForTimeout(2500);
    await page.evaluate(() => window.frameMeter());
    await page.waitForTimeout(1500);
    const quiet = await page.evaluate(() => window.frameMeter());
    stillFrames += quiet.frames;
    stillDraws += quiet.draws;
    still.push(...quiet.costs);
    if (s.phase === 'line') {
      for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Enter');
      continue;
    }
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.fight().spinning, null, { timeout: 5000 });
    await page.evaluate(() => window.frameMeter());
    await page.waitForFunction(() => !window.fight().spinning, null, { timeout: 10000, polling: 50 });
    const rolled = await page.evaluate(() => window.frameMeter());
    spinning.push(...rolled.costs);
    spinDraws += rolled.draws;
  }
  console.log(`reels spinning: ${spinning.length} frames, median ${pct(spinning, 0.5).toFixed(2)} ms, ` +
    `99th percentile ${pct(spinning, 0.99).toFixed(2)} ms of client work per frame, ` +
    `${spinning.length ? (spinDraws / spinning.length).toFixed(1) : 0} draw calls a frame`);
  console.log(`standing still: ${stillFrames} frames and ${stillDraws} draw calls in 1.5 s stretches of quiet` +
    (still.length ? `, median ${pct(still, 0.5).toFixed(2)} ms, 99th percentile ${pct(still, 0.99).toFixed(2)} ms` : ''));
} finally {
  await b.close();
  await server.close();
}
