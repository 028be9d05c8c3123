// Helpers for the render lab's browser tests: opening the lab page and
// comparing screenshots with reference images.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// Opens the lab (with an optional query such as "?textures=low") and waits
// until its test scene is built and the boot cover is gone.
export async function openLab(server, viewport, query = '') {
  const b = await launch(viewport);
  await b.page.goto(server.url + '/pages/lab.html' + query);
  await b.page.waitForFunction(() => window.labState && window.labState().built, null, { timeout: 30000 });
  // The boot cover has faded and been removed.
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 10000 });
  return b;
}

export const state = (page) => page.evaluate(() => window.labState());

// Share of pixels whose colour differs by more than `threshold` in any channel.
export async function difference(page, a, b, threshold = 48) {
  return page.evaluate(async ([a, b, threshold]) => {
    const pixels = async (b64) => {
      const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height) return 1;
    let differing = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      const d = Math.max(Math.abs(x.data[i] - y.data[i]), Math.abs(x.data[i + 1] - y.data[i + 1]),
        Math.abs(x.data[i + 2] - y.data[i + 2]));
      if (d > threshold) differing++;
    }
    return differing / (x.width * x.height);
  }, [a.toString('base64'), b.toString('base64'), threshold]);
}

// Compares the page with reference/<name>.png (written when missing or when
// UPDATE_REFERENCE=1); a mismatch leaves reference/actual-<label>.png to look at.
export async function matchesReference(page, name, label) {
  const reference = path.join(here, 'reference', `${name}.png`);
  const shot = await page.screenshot();
  if (!fs.existsSync(reference) || process.env.UPDATE_REFERENCE === '1') {
    fs.writeFileSync(reference, shot);
    console.log(`wrote a new reference image: ${reference}`);
    return;
  }
  const share = await difference(page, shot, fs.readFileSync(reference));
  if (share > 0.01) fs.writeFileSync(path.join(here, 'reference', `actual-${label}.png`), shot);
  assert.ok(share <= 0.01, `${label}: ${(share * 100).toFixed(2)}% of the pixels differ from the reference`);
}
