// The run archive's costs in headless Chromium through the save lab: keeping
// 1,000 runs one after another (summary, gzip through CompressionStream, one
// IndexedDB batch over both stores), then listing the 1,000 summaries.
//   node tests/bench/archive_bench.mjs [runs]
import { startServer } from '../browser/server.mjs';
import { launch } from '../browser/browser.mjs';

const runs = Number(process.argv[2]) || 1000;
const server = await startServer();
const b = await launch();
try {
  await b.page.goto(server.url + '/pages/save.html');
  await b.page.waitForFunction(() => window.saveReady === true, null, { timeout: 15000 });
  const r = await b.page.evaluate((runs) => window.save.bench(runs), runs);
  console.log(`run text ${r.runBytes} bytes`);
  console.log(`keep a run into an archive growing to ${runs}: ${r.keepMs.toFixed(2)} ms each`);
  console.log(`list ${r.listed} summaries: ${r.listMs.toFixed(1)} ms`);
} finally {
  await b.close();
  await server.close();
}
