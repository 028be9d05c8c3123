// Frame times of the render lab's mask scene in headless Chromium (eleven
// masks: shapes, inverse shapes, pictures, nested, under a blur, on a cache
// and in a render texture), then of the same scene with its masks taken off,
// and of the lab's test scene for scale.
//   node tests/bench/mask_bench.mjs
import { startServer } from '../browser/server.mjs';
import { launch } from '../browser/browser.mjs';

const warmup = 30, measured = 300;
const server = await startServer();
const b = await launch({ width: 390, height: 844 });
try {
  await b.page.goto(server.url + '/pages/lab.html');
  await b.page.waitForFunction(() => window.labState && window.labState().built, null, { timeout: 30000 });
  const run = () => b.page.evaluate(([w, m]) => {
    const gl = document.getElementById('jamboree-canvas').getContext('webgl2');
    return window.measure(gl, () => window.lab._lab_draw(), w, m);
  }, [warmup, measured]);
  const plain = await run();
  await b.page.evaluate(() => window.lab._lab_masks());
  const masked = await run();
  await b.page.evaluate(() => window.lab._lab_unmask());
  const unmasked = await run();
  const line = (name, r) => `${name}: mean ${r.meanMs.toFixed(2)} ms, median ${r.medianMs.toFixed(2)} ms, ${r.drawCalls} GL draws`;
  console.log(`${measured} frames each`);
  console.log(line('test scene', plain));
  console.log(line('mask scene', masked));
  console.log(line('mask scene, masks off', unmasked));
} finally {
  await b.close();
  await server.close();
}
