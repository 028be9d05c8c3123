// The shipped entry page under the desktop host's page policy, which lets
// WebAssembly compile but evaluates no text as script: the game boots to the
// title, a run starts and the first fight comes up with nothing blocked, no
// error in the console, no preload left unused and no file missing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { screenIs, tapUntil, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The host's policy (src-host/serving.cpp) less what only the host has: its
// bridge's script hash, the style nonce and the IPC origin.
const POLICY = "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; font-src 'self'; " +
  "media-src 'self' blob: data:; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; connect-src 'self' data:";

let server;
before(async () => { server = await startServer({ policy: POLICY }); });
after(async () => { await server.close(); });

test('the whole game runs under a policy without unsafe-eval: title, a new run, the first fight', async () => {
  const b = await launch({ width: 390, height: 844 });
  const { page } = b;
  const missing = [];
  page.on('response', (r) => { if (r.status() === 404) missing.push(new URL(r.url()).pathname); });
  try {
    await page.addInitScript(() => {
      window.__violations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI || '(inline)'}`));
    });
    // The host window tests' player: practice done, reduced motion, a fixed seed, the game's state hooks.
    await page.addInitScript({ content: readFileSync(join(root, 'tests/host/window/player_start.js'), 'utf8') });
    await page.goto(`${server.url}/index.html`);
    await page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
    await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
    await screenIs(page, 'title');
    await tapUntil(page, 'new-game', () => window.game().screen === 'gunslinger');
    await screenIs(page, 'gunslinger');
    await tapUntil(page, 'previous', () => window.game().view.choice === 'random');
    await tapUntil(page, 'ride', () => window.game().screen !== 'gunslinger');
    await screenIs(page, 'map');
    await tapUntil(page, 'street-outlaw:sloth', () => window.game().view.pick === 'outlaw:0');
    await tapUntil(page, 'street-outlaw:sloth', () => window.game().screen === 'fight');
    const fight = await screenIs(page, 'fight');
    assert.equal(fight.phase, 'spin', 'the first spin waits');

    assert.deepEqual(await page.evaluate(() => window.__violations), []);
    assert.deepEqual(errorsOf(b), []);
    assert.deepEqual(b.logs.filter((l) => /preloaded/.test(l)), [], 'the game module is preloaded as it is imported');
    // Everything the page asks for is there: its icons and its web manifest among them.
    assert.deepEqual(missing, []);
  } finally {
    await b.close();
  }
});
