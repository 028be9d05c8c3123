// The installable web game's offline copy, in headless Chromium against a
// server of its own: a first visit downloads the copy (cutting the connection
// halfway pauses it, and it resumes once online); the game then starts with
// the network gone; byte ranges come from the cache; the install offer is
// published and shown once; a new build on the server is held back until the
// player agrees to it, and then taken.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';

const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../dist');
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.webp': 'image/webp', '.png': 'image/png',
  '.json': 'application/json', '.woff2': 'font/woff2', '.wav': 'audio/wav', '.mp3': 'audio/mpeg',
  '.webmanifest': 'application/manifest+json',
};

// The server: dist/ as it is, or with `overrides` (path -> bytes) for a new
// build; `cut` drops every connection, `cutOn(path)` drops them from the first
// request for that path on.
const server = {
  overrides: new Map(), missing: new Set(), cut: false, cutAt: null, seen: [],
  cutOn(path) { this.cutAt = path; },
};
let httpServer, base;

before(async () => {
  httpServer = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname.slice(1)) || 'index.html';
    server.seen.push(name);
    if (name === server.cutAt) server.cut = true;
    if (server.cut) { req.socket.destroy(); return; }
    if (server.missing.has(name)) { res.writeHead(404); res.end(); return; }
    const file = path.resolve(dist, name);
    const body = server.overrides.get(name) ?? (file.startsWith(dist + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile()
      ? fs.readFileSync(file) : null);
    if (!body) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'content-type': types[path.extname(name)] ?? 'application/octet-stream', 'cache-control': 'no-cache' });
    res.end(body);
  });
  await new Promise((resolve) => httpServer.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${httpServer.address().port}`;
});
after(() => new Promise((resolve) => httpServer.close(resolve)));

const status = (page) => page.evaluate(() => globalThis.jamboreeWeb?.status() ?? null);
// A wait that gives up says where the distribution and the server stood.
const waitFor = async (page, fn, arg, timeout = 60000) => {
  try {
    return await page.waitForFunction(fn, arg, { timeout, polling: 100 });
  } catch (e) {
    const where = await page.evaluate(() => JSON.stringify(globalThis.jamboreeWeb?.status() ?? null)).catch(() => 'no page');
    throw new Error(`${e.message}\nstatus: ${where}\nserved ${server.seen.length} requests, the last: ${server.seen.slice(-8).join(' ')}`);
  }
};
const offlineIs = (want) => globalThis.jamboreeWeb?.status().offline.state === want;
const gameUp = () => !document.getElementById('boot') && !!globalThis.jamboreeWeb;

// A new build: index.html changed, its list and worker written afresh.
function newBuild() {
  const list = JSON.parse(fs.readFileSync(path.join(dist, 'offline.json'), 'utf8'));
  const page = Buffer.from(fs.readFileSync(path.join(dist, 'index.html'), 'utf8').replace('<title>', '<!-- the second build --><title>'));
  const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16);
  const version = hash(Buffer.from(list.version + 'next'));
  list.version = version;
  list.files['index.html'] = [hash(page), page.length];
  list.files['offline.json'] = [version, 0];
  let text = '';
  for (let i = 0; i < 4; i++) {
    text = JSON.stringify(list);
    list.files['offline.json'][1] = Buffer.byteLength(text) + 1;
  }
  text = JSON.stringify(list) + '\n';
  const worker = fs.readFileSync(path.join(dist, 'sw.js'), 'utf8');
  const old = fs.readFileSync(path.join(dist, 'offline.json'), 'utf8').trim();
  assert.ok(worker.includes(old), 'the worker carries the list it was built with');
  return { version, files: new Map([['index.html', page], ['offline.json', Buffer.from(text)], ['sw.js', Buffer.from(worker.replace(old, text.trim()))]]) };
}

test('the offline copy downloads, pauses and resumes, serves the game offline with byte ranges, and updates only when the player agrees', async () => {
  const b = await launch(undefined, [], 1, { serviceWorkers: 'allow' });
  const { page } = b;
  const context = page.context();
  try {
    // A first visit: the download starts after the title shows; the connection goes
    // when it asks for the share picture, which only the offline copy fetches (the
    // page itself may already have warmed the browser's cache with every sample).
    server.cutOn('og.png');
    await page.goto(`${base}/`);
    await waitFor(page, gameUp, null);
    await waitFor(page, offlineIs, 'paused', 120000);  // a loaded machine is slow to get there
    const paused = await status(page);
    assert.ok(paused.offline.done > 0 && paused.offline.done < paused.offline.total, JSON.stringify(paused));

    // Back online: it resumes where it stood and ends complete.
    server.cut = false;
    server.cutAt = null;
    await context.setOffline(true);
    await context.setOffline(false);
    await waitFor(page, offlineIs, 'ready');
    const ready = await status(page);
    assert.equal(ready.offline.done, ready.offline.total);
    const list = JSON.parse(fs.readFileSync(path.join(dist, 'offline.json'), 'utf8'));
    const kept = await page.evaluate(async (v) => (await (await caches.open(`cinderwick-${v}`)).keys()).map((r) => new URL(r.url).pathname.slice(1)), list.version);
    const listed = Object.keys(list.files).filter((p) => p !== 'offline.json');
    const others = listed.filter((p) => /^assets\/atlas-.*\.(webp|astc)$/.test(p) && !kept.includes(p));
    assert.ok(others.length > 0, 'atlas pages of the other art sets are left out');
    assert.deepEqual(listed.filter((p) => !kept.includes(p) && !others.includes(p)), [], 'every other file is kept');
    const facts = await page.evaluate(async () => (await globalThis.jamboreeBoot.diagnosticFacts()).offline);
    assert.deepEqual([facts.copyState, facts.copyPercent, facts.serviceWorker], ['ready', 100, 'in control']);

    // The browser's install offer is published, shown once on the player's word, and gone.
    // Chromium may make its own offer once the page qualifies (manifest, icons, worker); ours replaces it.
    assert.ok([null, 'prompt'].includes(ready.installable), `installable: ${ready.installable}`);
    await page.evaluate(() => {
      const offer = new Event('beforeinstallprompt', { cancelable: true });
      offer.prompt = async () => { globalThis.prompted = (globalThis.prompted ?? 0) + 1; };
      offer.userChoice = Promise.resolve({ outcome: 'accepted' });
      window.dispatchEvent(offer);
    });
    assert.equal((await status(page)).installable, 'prompt');
    await page.evaluate(() => globalThis.jamboreeWeb.action('install'));
    await waitFor(page, () => globalThis.jamboreeWeb.status().installable === null, null);
    assert.equal(await page.evaluate(() => globalThis.prompted), 1);

    // The network gone: the game starts from the copy.
    server.cut = true;
    await context.setOffline(true);
    await page.reload();
    await waitFor(page, gameUp, null);
    await waitFor(page, offlineIs, 'ready');  // counted from the copy, nothing fetched

    // Byte ranges from the cache.
    const sample = listed.find((p) => p.startsWith('audio/sfx/') && p.endsWith('.wav'));
    const bytes = fs.readFileSync(path.join(dist, sample));
    const ranges = await page.evaluate(async ({ sample, size }) => {
      const ask = async (range) => {
        const r = await fetch(sample, { headers: { Range: range } });
        return { status: r.status, range: r.headers.get('content-range'), length: r.headers.get('content-length'),
          accept: r.headers.get('accept-ranges'), type: r.headers.get('content-type'), bytes: Array.from(new Uint8Array(await r.arrayBuffer())) };
      };
      return { middle: await ask('bytes=100-199'), suffix: await ask('bytes=-50'), open: await ask(`bytes=${size - 10}-`),
        clamped: await ask(`bytes=0-${size + 1000}`), bad: await ask('bytes=abc'), empty: await ask('bytes=-'),
        past: await ask(`bytes=${size}-`), backwards: await ask('bytes=20-10') };
    }, { sample, size: bytes.length });
    assert.deepEqual(ranges.middle, { status: 206, range: `bytes 100-199/${bytes.length}`, length: '100', accept: 'bytes',
      type: 'audio/wav', bytes: Array.from(bytes.subarray(100, 200)) });
    assert.deepEqual(ranges.suffix.bytes, Array.from(bytes.subarray(bytes.length - 50)));
    assert.equal(ranges.suffix.range, `bytes ${bytes.length - 50}-${bytes.length - 1}/${bytes.length}`);
    assert.deepEqual(ranges.open.bytes, Array.from(bytes.subarray(bytes.length - 10)));
    assert.equal(ranges.clamped.range, `bytes 0-${bytes.length - 1}/${bytes.length}`);
    for (const refused of ['bad', 'empty', 'past', 'backwards']) {
      assert.equal(ranges[refused].status, 416, refused);
      assert.equal(ranges[refused].range, `bytes */${bytes.length}`, refused);
    }

    // A new build on the server: the page keeps the old one and offers the new.
    const next = newBuild();
    server.overrides = next.files;
    server.cut = false;
    await context.setOffline(false);
    await page.reload();
    await waitFor(page, gameUp, null);
    const marked = () => document.documentElement.innerHTML.includes('the second build');
    assert.equal(await page.evaluate(marked), false, 'the old build still runs');
    await page.evaluate(() => globalThis.jamboreeWeb.action('check', true));
    await waitFor(page, () => globalThis.jamboreeWeb.status().updateCheck === 'found', null);
    const offer = (await status(page)).update;
    assert.deepEqual(offer, { state: 'ready', version: '1.0.2', build: next.version, done: 0, total: 0 });
    // Without the player's word nothing changes, even on another visit.
    await page.reload();
    await waitFor(page, gameUp, null);
    assert.equal(await page.evaluate(marked), false, 'the new build is held back');

    // The check on start offers it again. The player agrees, but the new
    // build's page will not come: the update fails and the old build runs on.
    await waitFor(page, () => globalThis.jamboreeWeb.status().update?.state === 'ready', null);
    server.missing.add('index.html');
    await page.evaluate(() => globalThis.jamboreeWeb.action('apply'));
    await waitFor(page, () => globalThis.jamboreeWeb.status().update?.state === 'failed', null);
    assert.equal(await page.evaluate(marked), false);
    server.missing.clear();

    // Asked again, the player agrees: the new build installs, and the page restarts on it.
    await page.evaluate(() => globalThis.jamboreeWeb.action('check', true));
    await waitFor(page, () => globalThis.jamboreeWeb.status().update?.state === 'ready', null);
    const restarted = page.waitForNavigation({ timeout: 60000 });
    await page.evaluate(() => globalThis.jamboreeWeb.action('apply'));
    await restarted;
    await waitFor(page, gameUp, null);
    assert.equal(await page.evaluate(marked), true, 'the new build runs');
    const caches = await page.evaluate(() => caches.keys());
    assert.ok(caches.includes(`cinderwick-${next.version}`) && !caches.includes(`cinderwick-${list.version}`), caches.join(' '));
    await waitFor(page, offlineIs, 'ready');
  } finally {
    server.overrides = new Map();
    server.missing.clear();
    server.cut = false;
    await b.close();
  }
});

// The phone's back button while a panel is open: it closes the panel instead
// of leaving the page, and a panel closed by its own button takes its history
// entry away silently. (The title's Wanted board and the wall's CLOSE are
// tapped where they stand on a 390 x 844 screen.)
test('the back button closes an open panel instead of leaving the game', async () => {
  const b = await launch(undefined, [], 1, { serviceWorkers: 'allow' });
  const { page } = b;
  const back = () => page.evaluate(() => ({ held: globalThis.jamboreeWeb.status().backHeld, entry: history.state }));
  const heldIs = (want) => globalThis.jamboreeWeb.status().backHeld === want;
  // A tap that lands while the screen still eases in may miss: tapped again until taken.
  const tapUntil = async (x, y, want) => {
    for (let i = 0; i < 4; i++) {
      await page.mouse.click(x, y);
      try {
        return await waitFor(page, heldIs, want, 2500);
      } catch {}
    }
    await waitFor(page, heldIs, want, 1000);
  };
  try {
    await page.goto(`${base}/`);
    await waitFor(page, gameUp, null);
    await page.mouse.click(195, 420);  // the press-start gate
    assert.deepEqual(await back(), { held: false, entry: null });
    await tapUntil(278, 755, true);  // the Wanted board opens the wall
    assert.deepEqual(await back(), { held: true, entry: { cinderwick: true } });
    await tapUntil(283, 795, false);  // CLOSE
    await waitFor(page, () => history.state === null, null, 5000);

    await tapUntil(278, 755, true);
    const address = page.url();
    await page.goBack();
    await waitFor(page, heldIs, false, 10000);
    await page.waitForTimeout(500);  // a panel still open would take the entry again
    assert.deepEqual(await back(), { held: false, entry: null });
    assert.equal(page.url(), address);
    assert.ok(await page.evaluate(() => !!globalThis.jamboreeWeb), 'still in the game');
  } finally {
    await b.close();
  }
});
