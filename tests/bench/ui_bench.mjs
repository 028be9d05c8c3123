// The UI engine in headless Chromium on the 500-node card list: the first
// render, a render with one text changed and a still tick, timed inside the
// game module with the browser's own text and pictures.
//   node tests/bench/ui_bench.mjs
import { startServer } from '../browser/server.mjs';
import { launch } from '../browser/browser.mjs';

const server = await startServer();
const b = await launch({ width: 390, height: 844 });
try {
  await b.page.goto(server.url + '/pages/gallery.html?gallery=1');
  await b.page.waitForFunction(() => window.gallery && window.gallery(), null, { timeout: 30000 });
  const r = await b.page.evaluate(() => JSON.parse(window.benchUi(20)));
  console.log(`card list of ${r.nodes} nodes, means of 20 runs`);
  console.log(`first render: ${r.firstMs.toFixed(2)} ms`);
  console.log(`one text changed: ${r.oneTextMs.toFixed(3)} ms (${r.oneTextPainted} nodes repainted), ` +
    `${(100 * r.oneTextMs / r.firstMs).toFixed(1)}% of the first render`);
  console.log(`still tick: ${(r.stillTickMs * 1000).toFixed(2)} us (${r.stillLayouts} layouts, ${r.stillPainted} nodes painted)`);
} finally {
  await b.close();
  await server.close();
}
