// The archive's costs in the browser, through the database lab in headless
// Chromium: keeping runs (gzip through CompressionStream, then one batch over
// both stores), listing the summaries, reading every run back and unpacking
// one. Values cross the lab as hex text, which adds a little to every figure.
//   node tests/bench/objectdb_bench.mjs [runs]
import { startServer } from '../browser/server.mjs';
import { launch } from '../browser/browser.mjs';

const runs = Number(process.argv[2]) || 200;
const server = await startServer();
const b = await launch();
try {
  await b.page.goto(server.url + '/pages/objectdb.html');
  await b.page.waitForFunction(() => window.dbReady === true, null, { timeout: 15000 });
  const figures = await b.page.evaluate(async (runs) => {
    const db = window.db;
    const log = Array.from({ length: 800 }, (_, i) => ({ turn: i, shoot: (i * 7) % 31, guard: (i * 3) % 11, pays: i % 5, cells: [0, 4, 8, 12, 16] }));
    const text = JSON.stringify({ seed: 305419896, coins: 120, bag: Array.from({ length: 40 }, (_, i) => ({ uid: i, kind: 'six-shooter' })), log });
    const summary = db.hex(JSON.stringify({ id: 'x', outcome: 'won', gunslinger: 'drifter', heat: 2, beaten: 8, spins: 140, coins: 300 }));
    await db.open('bench-archive', 1, ['runs', 'summaries']);
    let packed = '';
    const t0 = performance.now();
    for (let i = 0; i < runs; i++) {
      packed = (await db.gzip(db.hex(text))).value;
      const id = `${1700000000000 + i}-daily`;
      const r = await db.write([`put runs ${id} ${packed}`, `put summaries ${id} ${summary}`]);
      if (r.error) throw new Error(r.error);
    }
    const t1 = performance.now();
    const listed = (await db.getAll('summaries')).value.length;
    const t2 = performance.now();
    const all = (await db.getAll('runs')).value.length;
    const t3 = performance.now();
    await db.gunzip(packed);
    const t4 = performance.now();
    return { textBytes: text.length, gzipBytes: packed.length / 2, keepMs: (t1 - t0) / runs, listMs: t2 - t1, listed,
      readAllMs: t3 - t2, all, gunzipMs: t4 - t3 };
  }, runs);
  console.log(`run text ${figures.textBytes} bytes, gzip ${figures.gzipBytes} bytes`);
  console.log(`keep a run (gzip + one batch over both stores): ${figures.keepMs.toFixed(2)} ms each, ${runs} runs`);
  console.log(`list ${figures.listed} summaries: ${figures.listMs.toFixed(1)} ms`);
  console.log(`read all ${figures.all} runs: ${figures.readAllMs.toFixed(1)} ms`);
  console.log(`gunzip one run: ${figures.gunzipMs.toFixed(2)} ms`);
} finally {
  await b.close();
  await server.close();
}
