// The renderer's benchmark: the same busy scene (atlas sprites, vector shapes
// and texts, all moving every frame) drawn for a fixed number of frames by the
// game's renderer and by PixiJS, in one headless Chromium run. Prints the
// frame times, their ratio and the draw calls of a frame.
//   node tests/bench/render_bench.mjs [sprites shapes texts]
import { startServer } from '../browser/server.mjs';
import { launch } from '../browser/browser.mjs';

const [sprites, shapes, texts] = process.argv.slice(2).map(Number);
const counts = { sprites: sprites || 2000, shapes: shapes || 300, texts: texts || 100 };
const warmup = 30, measured = 300;
const server = await startServer();
const b = await launch({ width: 390, height: 844 });
b.page.on('crash', () => console.log('the page crashed'));
try {
  await b.page.goto(server.url + '/pages/lab.html');
  await b.page.waitForFunction(() => window.labState && window.labState().built, null, { timeout: 30000 });
  const frames = await b.page.evaluate(() => JSON.parse(window.lab.UTF8ToString(window.lab._lab_frames())));
  // Ours twice: texts on their own textures, then on the shared text pages.
  const run = (pages) => b.page.evaluate(([c, w, m, pages]) => {
    window.lab._lab_text_pages(pages);
    window.lab._lab_bench(c.sprites, c.shapes, c.texts);
    const gl = document.getElementById('jamboree-canvas').getContext('webgl2');
    return window.measure(gl, (n) => window.lab._lab_bench_frame(n), w, m);
  }, [counts, warmup, measured, pages]);
  const own = await run(0);
  const ours = await run(4);
  await b.page.goto(server.url + '/pages/bench-pixi.html');
  await b.page.waitForFunction(() => window.pixiBench, null, { timeout: 30000 });
  const pixi = await b.page.evaluate(([f, c, w, m]) => window.pixiBench(f, c, w, m), [frames, counts, warmup, measured]);
  const gpu = await b.page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const d = gl.getExtension('WEBGL_debug_renderer_info');
    return d ? gl.getParameter(d.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  });
  console.log(`scene: ${counts.sprites} sprites, ${counts.shapes} shapes, ${counts.texts} texts; ${measured} frames; GPU: ${gpu}`);
  console.log(`game renderer, a texture per text: mean ${own.meanMs.toFixed(2)} ms, median ${own.medianMs.toFixed(2)} ms, ${own.drawCalls} draw calls`);
  console.log(`game renderer: mean ${ours.meanMs.toFixed(2)} ms, median ${ours.medianMs.toFixed(2)} ms, ${ours.drawCalls} draw calls`);
  console.log(`PixiJS 8:      mean ${pixi.meanMs.toFixed(2)} ms, median ${pixi.medianMs.toFixed(2)} ms, ${pixi.drawCalls} draw calls`);
  console.log(`frame-time ratio (PixiJS / game): ${(pixi.meanMs / ours.meanMs).toFixed(2)}`);
  const errors = b.logs.filter((l) => l.startsWith("pageerror"));
  if (errors.length) console.log(errors.join('\n'));
} finally {
  await b.close();
  await server.close();
}
