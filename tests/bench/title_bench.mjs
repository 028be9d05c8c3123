// How soon the title shows after navigation: the real entry page in headless
// Chromium on loopback, a fresh profile (an empty cache) for every run; the
// time from navigation start until the boot cover begins to fade over the
// title, and until it is gone. Prints each run and the medians.
//   node tests/bench/title_bench.mjs [runs]
import { startServer } from '../browser/server.mjs';
import { launch } from '../browser/browser.mjs';

const runs = Number(process.argv[2] || 7);
const server = await startServer();
const reveal = [], gone = [];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  for (let i = 0; i < runs; i++) {
    const b = await launch({ width: 390, height: 844 });
    try {
      await b.page.addInitScript(() => {
        // The cover is looked at on every change of the page and every frame:
        // the reveal is the first moment it fades (or is already gone).
        window.titleTimes = {};
        let seen = false;
        const look = () => {
          const cover = document.getElementById('boot');
          const now = performance.now();
          seen = seen || !!cover;
          if (!seen) return;
          if (!window.titleTimes.reveal && (!cover || cover.classList.contains('gone'))) window.titleTimes.reveal = now;
          if (!window.titleTimes.gone && !cover) window.titleTimes.gone = now;
        };
        new MutationObserver(look).observe(document, { subtree: true, childList: true, attributes: true });
        const frame = () => { look(); if (!window.titleTimes.gone) requestAnimationFrame(frame); };
        requestAnimationFrame(frame);
      });
      await b.page.goto(`${server.url}/index.html`);
      await b.page.waitForFunction(() => window.titleTimes.gone, null, { timeout: 60000 });
      const t = await b.page.evaluate(() => window.titleTimes);
      reveal.push(t.reveal);
      gone.push(t.gone);
      console.log(`run ${i + 1}: title revealed at ${t.reveal.toFixed(0)} ms, cover gone at ${t.gone.toFixed(0)} ms`);
    } finally {
      await b.close();
    }
  }
  console.log(`median of ${runs}: title revealed at ${median(reveal).toFixed(0)} ms, cover gone at ${median(gone).toFixed(0)} ms`);
} finally {
  await server.close();
}
