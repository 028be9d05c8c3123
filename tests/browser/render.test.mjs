// The renderer in headless Chromium: dist/ and the render lab served on a
// loopback port. The lab's test scene (atlas sprites, nine-slices, vector
// shapes, text with stroke and shadow, filters, bitmap text, a render
// texture) is compared with a reference image; resizing across the 390/844
// shape and a forced context loss are checked on the live page, and the busy
// benchmark scene is drawn in a single call.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { openLab as open, state, matchesReference as matches } from './lab.mjs';

let server;

before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

const openLab = (viewport, query = '') => open(server, viewport, query);
const matchesReference = (page, label) => matches(page, 'render-scene', label);

test('the test scene boots and matches the reference image', async () => {
  const b = await openLab({ width: 390, height: 844 });
  try {
    const s = await state(b.page);
    assert.equal(s.sceneKey, 'fight:false:false');
    assert.equal(s.renderer, 'WebGL 2 at 1x');
    assert.equal(s.artSet, '1x, 7 pages');
    assert.ok(s.drawCalls > 0 && s.drawCalls <= 16, `draw calls: ${s.drawCalls}`);
    assert.ok(b.logs.some((l) => l.includes('SCENE - BOOT CURTAIN - COVERED')), b.logs.join('\n'));
    assert.ok(b.logs.some((l) => l.includes('SCENE - BOOT CURTAIN - RELEASED')));
    await b.page.evaluate(() => window.lab._lab_draw());
    await matchesReference(b.page, 'boot');
    const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  } finally {
    await b.close();
  }
});

test('with low textures and ASTC compression the pages load compressed and draw the same scene', async () => {
  const asked = server.requests.length;
  const b = await openLab({ width: 390, height: 844 }, '?textures=low&compression=astc');
  try {
    const s = await state(b.page);
    assert.equal(s.artSet, '1x, 7 pages, ASTC');
    const pages = server.requests.slice(asked).filter((r) => r.startsWith('/assets/atlas-'));
    assert.ok(pages.length > 0 && pages.every((r) => r.endsWith('.astc')), `fetched: ${pages}`);
    assert.ok(!b.logs.some((l) => l.includes('using the WebP page')), b.logs.join('\n'));
    await b.page.evaluate(() => window.lab._lab_draw());
    await matchesReference(b.page, 'astc');
  } finally {
    await b.close();
  }
});

test('resizing across 390/844 changes the scene key and loads the wide art', async () => {
  const b = await openLab({ width: 390, height: 844 });
  try {
    const narrow = await state(b.page);
    const asked = server.requests.length;
    await b.page.setViewportSize({ width: 1024, height: 768 });
    await b.page.waitForFunction(() => window.labState().sceneKey === 'fight:true:false', null, { timeout: 10000 });
    await b.page.waitForFunction((n) => window.labState().loaded.length > n, narrow.loaded.length, { timeout: 10000 });
    const wide = await state(b.page);
    assert.equal(wide.height, 720);
    assert.equal(wide.width, 960);
    const fetched = server.requests.slice(asked).filter((r) => r.startsWith('/assets/atlas-'));
    assert.equal(fetched.length, 1, `fetched: ${fetched}`);
    // A resize that stays wide keeps the key and fetches nothing.
    const again = server.requests.length;
    await b.page.setViewportSize({ width: 1000, height: 700 });
    await b.page.waitForFunction(() => window.labState().width > 1000 - 1e9, null);
    await b.page.waitForTimeout(300);
    assert.equal((await state(b.page)).sceneKey, 'fight:true:false');
    assert.equal(server.requests.slice(again).filter((r) => r.startsWith('/assets/')).length, 0);
    await b.page.setViewportSize({ width: 390, height: 844 });
    await b.page.waitForFunction(() => window.labState().sceneKey === 'fight:false:false', null, { timeout: 10000 });
  } finally {
    await b.close();
  }
});

test('a lost WebGL context stops the loop and its restore brings the scene back', async () => {
  const b = await openLab({ width: 390, height: 844 });
  try {
    await b.page.evaluate(() => window.lab._lab_lose(1));
    await b.page.waitForFunction(() => window.labState().lost, null, { timeout: 10000 });
    const lost = await state(b.page);
    assert.equal(lost.mode, 'stopped');
    assert.deepEqual(lost.loaded, []);
    await b.page.evaluate(() => window.lab._lab_lose(0));
    await b.page.waitForFunction(() => !window.labState().lost && window.labState().loaded.length === 3, null,
      { timeout: 10000 });
    await b.page.waitForTimeout(200);
    await b.page.evaluate(() => window.lab._lab_draw());
    await matchesReference(b.page, 'restored');
  } finally {
    await b.close();
  }
});

test('the game module starts from the boot handle and reveals the game', async () => {
  const b = await launch({ width: 390, height: 844 });
  try {
    await b.page.goto(server.url + '/pages/game.html');
    await b.page.waitForFunction(() => window.gameStarted !== undefined, null, { timeout: 30000 });
    assert.equal(await b.page.evaluate(() => window.gameStarted), 0, b.logs.join('\n'));
    await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
    assert.ok(await b.page.evaluate(() => !!document.getElementById('jamboree-canvas')));
    assert.ok(b.logs.some((l) => l.includes('SCENE - BOOT CURTAIN - RELEASED')), b.logs.join('\n'));
  } finally {
    await b.close();
  }
});

test('a busy scene of sprites, shapes and texts is one WebGL draw call', async () => {
  const b = await openLab({ width: 390, height: 844 });
  try {
    const calls = await b.page.evaluate(() => {
      window.lab._lab_bench(500, 100, 60);
      window.lab._lab_bench_frame(0);
      const gl = document.getElementById('jamboree-canvas').getContext('webgl2');
      let n = 0;
      const de = gl.drawElements, da = gl.drawArrays;
      gl.drawElements = function (...a) { n++; return de.apply(this, a); };
      gl.drawArrays = function (...a) { n++; return da.apply(this, a); };
      const reported = window.lab._lab_bench_frame(1);
      gl.drawElements = de; gl.drawArrays = da;
      return { gl: n, reported };
    });
    assert.deepEqual(calls, { gl: 1, reported: 1 });
    const errors = b.logs.filter((l) => l.startsWith('error') || l.startsWith('pageerror'));
    assert.deepEqual(errors.filter((l) => !l.includes('404')), []);
  } finally {
    await b.close();
  }
});
