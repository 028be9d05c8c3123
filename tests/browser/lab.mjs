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

// Waits until what `figure` reads from the page (as JSON) holds still for a
// moment and the page's fonts are in: pages still arriving or a late frame
// would otherwise be caught half drawn (the page's clock runs slower than the
// wall's on a busy machine).
export async function settled(page, figure) {
  await page.waitForFunction(() => document.fonts.status === 'loaded', null, { timeout: 30000 });
  let last = JSON.stringify(await page.evaluate(figure));
  let still = 0;
  for (let i = 0; i < 60 && still < 3; i++) {
    await page.waitForTimeout(300);
    const now = JSON.stringify(await page.evaluate(figure));
    still = now === last ? still + 1 : 0;
    last = now;
  }
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Compares the page with reference/<name>.png (written when missing or when
// UPDATE_REFERENCE=1), or only the `clip` rectangle of it; a mismatch leaves reference/actual-<label>.png to look at.
export async function matchesReference(page, name, label, clip = undefined) {
  const reference = path.join(here, 'reference', `${name}.png`);
  // A busy machine draws a large screen slowly.
  const shot = await page.screenshot({ timeout: 120000, clip });
  if (!fs.existsSync(reference) || process.env.UPDATE_REFERENCE === '1') {
    fs.writeFileSync(reference, shot);
    console.log(`wrote a new reference image: ${reference}`);
    return;
  }
  const share = await difference(page, shot, fs.readFileSync(reference));
  if (share > 0.01) fs.writeFileSync(path.join(here, 'reference', `actual-${label}.png`), shot);
  assert.ok(share <= 0.01, `${label}: ${(share * 100).toFixed(2)}% of the pixels differ from the reference`);
}
