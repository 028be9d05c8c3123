// The web platform's sound in headless Chromium: the boot step's context is
// adopted (or closed when the engine made its own), resumes and its clock
// runs; a small graph rendered offline in the browser gives the numbers the
// headless renderer is tested against.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';

let server, browser;
before(async () => {
  server = await startServer();
  browser = await launch(undefined, ['--autoplay-policy=no-user-gesture-required']);
});
after(async () => {
  await browser.close();
  await server.close();
});

// A fresh load of the lab page (a new wasm module and new contexts).
async function open(query) {
  const { page } = browser;
  await page.goto(`${server.url}/pages/audio.html?${query}`);
  await page.waitForFunction(() => window.started !== undefined, null, { timeout: 10000 });
  return page;
}

test('the boot context is adopted, resumes and its clock runs', async () => {
  const page = await open('boot=1&mode=0');
  await page.waitForFunction(() => window.audioState().resumed !== -1, null, { timeout: 5000 });
  const first = await page.evaluate(() => window.audioState());
  assert.equal(first.adopted, true);
  assert.equal(first.resumed, 1);
  assert.equal(first.state, 'running');
  assert.ok(first.rate >= 8000);
  await page.waitForTimeout(300);
  const later = await page.evaluate(() => window.audioState());
  assert.ok(later.time > first.time, `the clock moved: ${first.time} -> ${later.time}`);
  // It is the very context the page made.
  assert.equal(await page.evaluate(() => window.bootContext.state), 'running');
});

test('a boot context is closed when the engine already has its own', async () => {
  const page = await open('boot=1&mode=1');
  await page.waitForFunction(() => window.bootContext.state === 'closed', null, { timeout: 5000 });
  await page.waitForFunction(() => window.audioState().state === 'running', null, { timeout: 5000 });
  assert.equal((await page.evaluate(() => window.audioState())).adopted, false);
});

test('a graph rendered offline in the browser follows the Web Audio formulas', async () => {
  const page = await open('mode=0');
  await page.evaluate(() => window.lab._audio_lab_offline());
  await page.waitForFunction(() => window.audioState().offline, null, { timeout: 10000 });
  const r = (await page.evaluate(() => window.audioState())).offline;
  assert.equal(r.error, undefined);
  assert.equal(r.length, 96000);
  assert.ok(Math.abs(r.crossings - 440) <= 1, `crossings ${r.crossings}`);
  assert.ok(Math.abs(r.sineRms - Math.SQRT1_2) < 0.01, `sine rms ${r.sineRms}`);
  assert.ok(Math.abs(r.rampQuarter - 0.5) < 1e-3, `ramp ${r.rampQuarter}`);
  assert.ok(Math.abs(r.rampEnd - 1) < 1e-3, `ramp end ${r.rampEnd}`);
  assert.ok(Math.abs(r.target - Math.exp(-1)) < 2e-3, `target ${r.target}`);
  // The headless renderer's figure for this filter is -37.73 dB.
  assert.ok(Math.abs(r.lowpassDb + 37.73) < 0.5, `lowpass ${r.lowpassDb} dB`);
});
