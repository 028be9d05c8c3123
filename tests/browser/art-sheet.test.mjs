// The art contact sheet in the web build (/?sheet=art): every picture of a
// set, family by family, at its design size with its name. Screen by screen
// it is compared with reference images: set 1 on a 1x screen, set 2 on a 2x
// screen (the sharper set, where block artefacts and soft edges would show).
// A run compares a sample of screens across the families (the first, a middle
// and the last at 1x; the first at 2x); ART_SHEET_ALL=1 compares every screen,
// as when the art itself changes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference, settled } from './lab.mjs';

let server;

before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

async function openSheet(scale, set) {
  const b = await launch({ width: 1024, height: 768 }, [], scale);
  await b.page.goto(`${server.url}/index.html?sheet=art${set ? `&set=${set}` : ''}`);
  await b.page.waitForFunction(() => globalThis.artSheet && globalThis.artSheet.built, null, { timeout: 60000 });
  await b.page.waitForFunction(() => !document.getElementById('boot') || document.getElementById('boot').classList.contains('gone'),
    null, { timeout: 15000 });
  return b;
}

const everyScreen = process.env.ART_SHEET_ALL === '1';
const sample = { '1x': (i, n) => i === 0 || i === Math.floor(n / 2) - 1 || i === n - 1, '2x': (i) => i === 0 };

const only = process.env.ART_SHEET_ONLY;
for (const [scale, set, text] of [[1, '', '1x'], [2, '2', '2x']].filter((c) => !only || c[2] === only)) {
  // Both scales run by default (the 2x one compares a quarter of its first
  // screen); ART_SHEET_2X=0 leaves the slow 2x screen out on a loaded machine.
  const skip = scale === 2 && process.env.ART_SHEET_2X === '0' && !everyScreen;
  test(`the contact sheet shows set ${text} on a ${scale}x screen as its reference images do`, { skip }, async () => {
    const b = await openSheet(scale, set);
    try {
      const sheet = await b.page.evaluate(() => globalThis.artSheet);
      assert.match(sheet.set, new RegExp(`^${text}, \\d+ pages$`));
      // A wide 1024 x 768 window is 960 x 720 design pixels.
      assert.equal(sheet.width, 960);
      const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
      assert.deepEqual(errors, []);
      const screens = Math.ceil(sheet.height / 720);
      for (let i = 0; i < screens; i++) {
        if (!everyScreen && !sample[text](i, screens)) continue;
        await b.page.evaluate((y) => globalThis.artSheetScroll(y), i * 720);
        await settled(b.page, () => globalThis.artSheetState());
        // At 2x a quarter of the window: a whole 2048 x 1536 screen is slow to take.
        const clip = scale === 2 ? { x: 0, y: 0, width: 512, height: 384 } : undefined;
        await matchesReference(b.page, `art-sheet-${text}-${i}`, `art-sheet-${text}-${i}`, clip);
      }
    } finally {
      await b.close();
    }
  });
}
