// Masks in headless Chromium: the lab's mask scene (a rounded-rectangle card
// with a circle inside it, a circle iris and a picture iris, stripes in the
// shape of a picture, a ring kept off two shapes, a mask under a blur, a
// masked cache and a masked render texture) against a reference image, before
// and after the WebGL context is lost and restored.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { openLab, state, matchesReference, settled } from './lab.mjs';

let server;

before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// The colour of one screen pixel.
async function pixel(page, x, y) {
  const shot = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  return page.evaluate(async (b64) => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const ctx = new OffscreenCanvas(1, 1).getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    return Array.from(ctx.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, shot.toString('base64'));
}

const near = (a, b, tolerance = 24) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
const cover = [0x1e, 0x0f, 0x0a];

test('the mask scene matches its reference, and again after a lost context comes back', async () => {
  const b = await openLab(server, { width: 390, height: 844 });
  try {
    await b.page.evaluate(() => window.lab._lab_masks());
    await b.page.evaluate(() => window.lab._lab_draw());
    const s = await state(b.page);
    assert.ok(s.drawCalls > 0 && s.drawCalls <= 60, `draw calls: ${s.drawCalls}`);
    // The circle iris: the stripes show in the hole, the cover outside it.
    assert.ok(!near(await pixel(b.page, 97, 340), cover), 'the iris hole is covered');
    assert.ok(near(await pixel(b.page, 10, 230), cover), 'the cover is missing outside the hole');
    // Outside the card's rounded corner nothing of the sky shows.
    assert.ok(near(await pixel(b.page, 22, 22), [0x2b, 0x2a, 0x29]), 'the card is not rounded');
    await settled(b.page, () => window.labState());
    await matchesReference(b.page, 'mask-scene', 'masks');

    await b.page.evaluate(() => window.lab._lab_lose(1));
    await b.page.waitForFunction(() => window.labState().lost, null, { timeout: 10000 });
    await b.page.evaluate(() => window.lab._lab_lose(0));
    await b.page.waitForFunction(() => !window.labState().lost && window.labState().loaded.length === 3, null,
      { timeout: 10000 });
    await b.page.waitForTimeout(200);
    await b.page.evaluate(() => window.lab._lab_draw());
    await settled(b.page, () => window.labState());
    await matchesReference(b.page, 'mask-scene', 'masks-restored');
    const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  } finally {
    await b.close();
  }
});
