// The game's sounds on the browser's Web Audio: every sound plays through the
// engine without an error (some from the baked sheets the build ships), and
// every sound renders offline in the browser with its recorded samples,
// neither silent nor clipped (the figure printed is the synthesis speed
// against real time).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';

let server, browser;
const problems = [];
before(async () => {
  server = await startServer();
  browser = await launch(undefined, ['--autoplay-policy=no-user-gesture-required']);
  browser.page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  browser.page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()} ${m.location().url || ''}`);
  });
});
after(async () => {
  await browser.close();
  await server.close();
});

test('every sound plays through the engine and renders offline without an error', async () => {
  const { page } = browser;
  await page.goto(`${server.url}/pages/sound.html`);
  await page.waitForFunction(() => window.started !== undefined, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.started), 1, JSON.stringify(await page.evaluate(() => window.soundState())));
  await page.evaluate(() => window.lab._sound_lab_unlock());
  await page.waitForFunction(() => window.soundState().state === 'running', null, { timeout: 5000 });
  await page.evaluate(() => window.lab._sound_lab_play_all(15));
  const played = await page.evaluate(() => window.soundState());
  assert.equal(played.played, 227);
  assert.equal(played.none, 0);
  assert.ok(played.baked > 0, 'some sounds play from the baked sheets');
  // Sounds without a take yet are rendered in the background; the clock keeps running.
  await page.waitForTimeout(4000);
  const later = await page.evaluate(() => window.soundState());
  assert.ok(later.time > played.time + 2, `the clock ran: ${played.time} -> ${later.time}`);
  assert.ok(later.cache > 0, 'renders reached the cache');
  await page.evaluate(() => window.lab._sound_lab_render_all());
  await page.waitForFunction(() => window.soundState().renders + window.soundState().errors.length >= 227, null,
    { timeout: 120000 });
  const done = await page.evaluate(() => window.soundState());
  assert.deepEqual(done.errors, []);
  assert.deepEqual(done.missingSamples, [], 'every sample the sounds name is shipped and decodes');
  assert.deepEqual(done.silent, []);
  assert.deepEqual(done.clipped, []);
  assert.deepEqual(problems, []);
  console.log(`web synthesis: ${done.renderedSeconds.toFixed(1)} s of sound in ${done.renderMs.toFixed(0)} ms ` +
    `(${(done.renderedSeconds * 1000 / done.renderMs).toFixed(0)}x real time); paths: baked ${played.baked}, ` +
    `direct ${played.direct}, rendered ${played.rendered}, live ${played.live}`);
});
