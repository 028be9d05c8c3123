// The music in headless Chromium: every shipped track decodes to its full
// length and joins loop-end to loop-start without a jump, and a playing track
// wraps from its loop end back to its loop start (played fast so the title's
// minute-long loop comes round in seconds), as its reported position shows,
// both decoded on the audio graph and streamed through a media element.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';

// The soundtrack (content/soundtrack.kdl); a track without loop points is
// written to exactly its 16 bars at 106 bpm.
const tracks = {
  title: [1.968163, 62.981224], practice: [27.62, 68.953333], church: [0.05, 25.192653],
  map: [13.89, 67.944059], fight: [0, 16 * 4 * 60 / 106], herd: [10.45, 38.745374], devil: [14.19, 38.19],
};

let server, browser, page;
before(async () => {
  server = await startServer();
  browser = await launch(undefined, ['--autoplay-policy=no-user-gesture-required']);
  page = browser.page;
  await page.goto(`${server.url}/pages/music.html`);
  await page.waitForFunction(() => window.started !== undefined, null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.started), 1);
});
after(async () => {
  await browser.close();
  await server.close();
});

test('every track decodes to its length and joins its loop without a jump', async () => {
  for (const mood of Object.keys(tracks)) await page.evaluate((m) => window.decode(m), mood);
  await page.waitForFunction((n) => Object.keys(window.musicState().decoded).length === n || window.musicState().warnings.length,
    Object.keys(tracks).length, { timeout: 60000 });
  const { decoded, warnings } = await page.evaluate(() => window.musicState());
  assert.deepEqual(warnings, []);
  for (const [mood, [, end]] of Object.entries(tracks)) {
    const d = decoded[mood];
    // The encoder's padding is gone: the track ends at its loop end, give or take a frame.
    assert.ok(Math.abs(d.duration - end) < 2 / d.rate + 1e-6, `${mood}: ${d.duration} s, want ${end}`);
    assert.ok(d.seam <= 2 * d.nearby + 0.01, `${mood}: a jump of ${d.seam} at the loop (the music's own steps: ${d.nearby})`);
    assert.ok(d.peakDb < -0.1 && d.rmsDb > -30, `${mood}: peak ${d.peakDb} dB, rms ${d.rmsDb} dB`);
  }
});

// Cues the title at `rate` and polls its reported position until it has
// wrapped from the loop's end and played on a little; `onWrap(state, last)`
// checks the wrap against the poll before it.
async function watchTitleWrap(rate, onWrap) {
  const [, end] = tracks.title;
  await page.evaluate((r) => window.cue('title', r), rate);
  await page.waitForFunction(() => window.musicState().position !== null, null, { timeout: 20000 });
  const seen = [];
  let wrapped = false;
  for (let i = 0; i < 150 && !(wrapped && seen.length > 5); i++) {
    const s = await page.evaluate(() => window.musicState());
    if (s.position) {
      assert.equal(s.position.mood, 'title');
      assert.ok(s.position.s < end, `position ${s.position.s} past the loop end`);
      const last = seen[seen.length - 1];
      if (last && s.position.s < last.s) {
        wrapped = true;
        onWrap(s, last);
      }
      seen.push({ s: s.position.s, time: s.time });
    }
    await page.waitForTimeout(100);
  }
  assert.ok(wrapped, `no wrap seen: ${JSON.stringify(seen.slice(-3))}`);
  assert.deepEqual((await page.evaluate(() => window.musicState())).warnings, []);
}

test('the title wraps from its loop end to its loop start', async () => {
  const [start, end] = tracks.title;
  const rate = 8;
  await watchTitleWrap(rate, (s, last) => {
    assert.ok(s.position.s >= start, `wrapped to ${s.position.s}, before the loop start`);
    // The position moved on by the audio clock's time at the rate, folded into the loop.
    const moved = (s.time - last.time) * rate;
    const expected = start + ((last.s + moved - start) % (end - start));
    assert.ok(Math.abs(s.position.s - expected) < 1e-3, `at ${s.position.s}, want ${expected}`);
  });
});

test('streamed through a media element, the title wraps from its loop end to its loop start', async () => {
  const [start] = tracks.title;
  const rate = 8;
  await page.evaluate(() => window.lab._music_lab_use_media());
  await watchTitleWrap(rate, (s) => {
    // Back at the loop start plus what the poll's interval carried past the end.
    assert.ok(s.position.s >= start && s.position.s < start + 0.25 * rate, `wrapped to ${s.position.s}`);
  });
});
