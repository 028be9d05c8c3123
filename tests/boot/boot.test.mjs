// The entry page and boot module in headless Chromium, without the desktop
// host: the browser fallbacks, the boot cover, the settings' errors and the
// title art prefetch.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveFolder } from './static_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const dist = process.env.JAMBOREE_DIST_DIR ?? join(root, 'dist');

let server, browser;

before(async () => {
  server = await serveFolder(dist);
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'], // launch() gives every run a fresh profile
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openGame({ query = '', viewport = { width: 1024, height: 768 }, table, resolution, game } = {}) {
  const context = await browser.newContext({ viewport });
  // Nothing leaves the machine: outside addresses get a blank page.
  await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.fulfill({ contentType: 'text/html', body: 'outside' }));
  const page = await context.newPage();
  if (table || resolution !== undefined) {
    // Stands in for the build's own table and art resolution.
    await page.route('**/assets/boot-*.js', async (route) => {
      const response = await route.fetch();
      let body = await response.text();
      if (table) body = body.replace(/const ART_TITLE_PAGES = [\s\S]*?;\nconst ART_RESOLUTION/, `const ART_TITLE_PAGES = ${JSON.stringify(table)};\nconst ART_RESOLUTION`);
      if (resolution !== undefined) body = body.replace(/const ART_RESOLUTION = [^;]*;/, `const ART_RESOLUTION = ${resolution};`);
      await route.fulfill({ response, body });
    });
  }
  if (game) await page.route('**/game.js', (route) => route.fulfill({ contentType: 'text/javascript', body: game }));
  await page.goto(server.url + query);
  await page.waitForFunction(() => globalThis.jamboreeBoot);
  return { context, page };
}

const TABLE = {
  0.5: { narrow: ['atlas-boot-half-a.webp'], wide: ['atlas-boot-half-a.webp', 'atlas-later-half-w.webp'] },
  1: { narrow: ['atlas-boot-one-a.webp', 'atlas-boot-one-b.webp'], wide: ['atlas-boot-one-a.webp', 'atlas-boot-one-b.webp', 'atlas-later-one-w.webp'] },
  2: { narrow: ['atlas-boot-two-a.webp'], wide: ['atlas-boot-two-a.webp', 'atlas-later-two-w.webp'] },
  3: { narrow: ['atlas-boot-three-a.webp'], wide: ['atlas-boot-three-a.webp', 'atlas-later-three-w.webp'] },
};

test('without the bridge the boot module uses the browser fallbacks', async () => {
  const { context, page } = await openGame();
  try {
    const facts = await page.evaluate(async () => {
      const boot = globalThis.jamboreeBoot;
      await document.fonts.load('24px Bungee');
      await document.fonts.load('500 16px "Barlow Semi Condensed"');
      return {
        hostBridge: 'hostBridge' in globalThis,
        isDesktop: boot.isDesktop(),
        diagnostics: await boot.hostDiagnostics(),
        context: boot.handle.context,
        installState: boot.installState(),
        canUseServiceWorker: boot.canUseServiceWorker(),
        isStandalone: boot.isStandalone(),
        textureQuality: boot.textureQuality(),
        pick: boot.pickByQuality('big', 'small'),
        gpuCompression: boot.gpuCompression(),
        capPixelRatio: boot.capPixelRatio(3),
        fonts: document.fonts.check('24px Bungee') && document.fonts.check('500 16px "Barlow Semi Condensed"'),
        cover: !!document.getElementById('boot'),
        upright: getComputedStyle(document.getElementById('upright')).display,
        background: getComputedStyle(document.body).backgroundColor,
        menuBlocked: !document.body.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })),
        titleArt: globalThis.__titleArt instanceof Map,
      };
    });
    assert.deepEqual(facts, {
      hostBridge: false, isDesktop: false, diagnostics: [], context: null, installState: null,
      canUseServiceWorker: true, isStandalone: false, textureQuality: 'high', pick: 'big', gpuCompression: false,
      capPixelRatio: 1, fonts: true, cover: true, upright: 'none', background: 'rgb(43, 42, 41)', menuBlocked: true,
      titleArt: true,
    });

    // hostOpenLink opens a new browsing context without an opener.
    const [popup] = await Promise.all([
      context.waitForEvent('page'),
      page.evaluate(() => globalThis.jamboreeBoot.hostOpenLink('https://discord.gg/gallowmere')),
    ]);
    await popup.waitForLoadState();
    assert.equal(popup.url(), 'https://discord.gg/gallowmere');
    assert.equal(await popup.evaluate(() => window.opener), null);

    // hostQuit closes the page's window (one the page's script opened, as browsers require).
    const [game] = await Promise.all([context.waitForEvent('page'), page.evaluate((url) => { window.open(url); }, server.url)]);
    await game.waitForFunction(() => globalThis.jamboreeBoot);
    await Promise.all([game.waitForEvent('close'), game.evaluate(() => globalThis.jamboreeBoot.hostQuit())]);
    assert.equal(game.isClosed(), true);
  } finally {
    await context.close();
  }
});

test('the diagnostics facts of a browser tab, and copying', async () => {
  const { context, page } = await openGame({ viewport: { width: 800, height: 600 } });
  try {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    const facts = await page.evaluate(() => globalThis.jamboreeBoot.diagnosticFacts());
    assert.equal(facts.desktop, false);
    assert.deepEqual(facts.hostRows, []);
    assert.equal(facts.graphics[0][0], 'WebGL');
    assert.deepEqual(facts.screen, { innerWidth: 800, innerHeight: 600, devicePixelRatio: 1, width: facts.screen.width,
      height: facts.screen.height, displayMode: 'browser' });
    assert.equal(typeof facts.storage.quota, 'number');
    assert.equal(facts.offline.copyState, 'off');
    assert.equal(facts.offline.serviceWorker, 'not in control');
    assert.equal(facts.offline.online, true);
    assert.match(facts.userAgent, /Chrome\//);
    assert.ok(facts.hints === null || Array.isArray(facts.hints.fullVersionList));

    // The web distribution's status shows up once it is registered.
    const withCopy = await page.evaluate(async () => {
      globalThis.jamboreeBoot.setOfflineStatus(() => ({ state: 'downloading', percent: 40, done: 2e6, total: 5e6 }));
      return (await globalThis.jamboreeBoot.diagnosticFacts()).offline;
    });
    assert.deepEqual([withCopy.copyState, withCopy.copyPercent, withCopy.copyDone, withCopy.copyTotal], ['downloading', 40, 2e6, 5e6]);

    const copied = await page.evaluate(async () => {
      const ok = await globalThis.jamboreeBoot.copyText('BUILD\n  Version: 1.0.2\n');
      return { ok, text: await navigator.clipboard.readText() };
    });
    assert.deepEqual(copied, { ok: true, text: 'BUILD\n  Version: 1.0.2\n' });
  } finally {
    await context.close();
  }
});

test('ready fades the cover once, then removes it, running each listener once', async () => {
  // A game module that only keeps the handle, so the test alone reveals the game.
  const game = 'export function start(handle) { globalThis.__startedWith = handle; }';
  const { context, page } = await openGame({ game });
  try {
    await page.waitForFunction(() => globalThis.__startedWith);
    assert.equal(await page.evaluate(() => globalThis.__startedWith === globalThis.jamboreeBoot.handle), true,
      'the game module\'s start gets the boot handle');
    const result = await page.evaluate(async () => {
      const { handle } = globalThis.jamboreeBoot;
      const counts = { reveal: 0, shown: 0 };
      handle.onReveal(() => counts.reveal++);
      handle.onShown(() => counts.shown++);
      const started = performance.now();
      handle.ready();
      handle.ready();
      const fading = document.getElementById('boot')?.classList.contains('gone') ?? 'already removed';
      while (document.getElementById('boot')) await new Promise((resolve) => setTimeout(resolve, 10));
      const removedAfter = performance.now() - started;
      handle.ready();
      await new Promise((resolve) => setTimeout(resolve, 100));
      return { counts, fading, removedAfter };
    });
    assert.deepEqual(result.counts, { reveal: 1, shown: 1 });
    assert.ok(result.fading === true || result.fading === 'already removed');
    assert.ok(result.removedAfter >= 500, `cover removed after ${result.removedAfter} ms`);
  } finally {
    await context.close();
  }
});

test('wrong texture or compression settings stop the start with the cover up', async () => {
  for (const [query, message] of [
    ['?textures=medium', 'Texture quality must be high or low'],
    ['?compression=zip', 'GPU compression must be off or astc'],
  ]) {
    const { context, page } = await openGame({ query });
    try {
      await page.waitForFunction(() => globalThis.__jamboreeBootError);
      assert.equal(await page.evaluate(() => globalThis.__jamboreeBootError), message, query);
      assert.equal(await page.evaluate(() => !!document.getElementById('boot')), true);
    } finally {
      await context.close();
    }
  }
  const { context, page } = await openGame({ query: '?textures=low&compression=astc', table: TABLE });
  try {
    const facts = await page.evaluate(() => ({
      gpu: globalThis.jamboreeBoot.gpuCompression(),
      pick: globalThis.jamboreeBoot.pickByQuality('big', 'small'),
      prefetched: globalThis.__titleArt?.size ?? 0,
    }));
    assert.deepEqual(facts, { gpu: true, pick: 'small', prefetched: 0 });
  } finally {
    await context.close();
  }
});

test('the title art prefetch takes the runtime set and the list for the window shape', async () => {
  const cases = [
    { viewport: { width: 1000, height: 600 }, resolution: 1, pages: TABLE[1].wide },
    { viewport: { width: 390, height: 844 }, resolution: 1, pages: TABLE[1].narrow },
    { viewport: { width: 1000, height: 600 }, resolution: 0.5, pages: TABLE[1].wide },
    { viewport: { width: 390, height: 844 }, resolution: 3, pages: TABLE[3].narrow },
  ];
  for (const { viewport, resolution, pages } of cases) {
    const { context, page } = await openGame({ viewport, resolution, table: TABLE });
    try {
      const prefetched = await page.evaluate(async () => {
        const entries = [...globalThis.__titleArt.entries()];
        return Promise.all(entries.map(([address, result]) => result.then(() => [address, 'ok'], (error) => [address, error.message])));
      });
      assert.deepEqual(prefetched, pages.map((name) => [`${server.url}assets/${name}`, `art page ${name}: HTTP 404`]),
        `${viewport.width}x${viewport.height} at ${resolution}`);
    } finally {
      await context.close();
    }
  }
});

test('art set choices and their errors', async () => {
  const { context, page } = await openGame({ resolution: 2 });
  try {
    const results = await page.evaluate(() => {
      const boot = globalThis.jamboreeBoot;
      const attempt = (work) => { try { return work(); } catch (error) { return `error: ${error.message}`; } };
      return {
        nearestTie: boot.nearestSet({ 1: 'one', 2: 'two' }, 1.5),
        nearestSkipsBadKeys: boot.nearestSet({ 0: 'zero', '-1': 'minus', x: 'x', 3: 'three' }, 0.1),
        empty: attempt(() => boot.nearestSet({ x: 1 }, 1)),
        runtimeAt2: boot.runtimeArtSet({ 0.5: 'half', 1: 'one', 3: 'three' }),
        onlyHalf: attempt(() => boot.runtimeArtSet({ 0.5: 'half' })),
        artResolution: boot.artResolution(),
        pixelRatio: boot.capPixelRatio(0.75),
      };
    });
    assert.deepEqual(results, {
      nearestTie: 'one', nearestSkipsBadKeys: 'three', empty: 'error: Art atlas has no resolution sets',
      runtimeAt2: 'one', onlyHalf: 'error: Runtime atlas requires a 1x or higher set; repack the source art',
      artResolution: 2, pixelRatio: 0.75,
    });
  } finally {
    await context.close();
  }
  const bad = await openGame({ resolution: 4 });
  try {
    await bad.page.waitForFunction(() => globalThis.__jamboreeBootError);
    assert.match(await bad.page.evaluate(() => globalThis.__jamboreeBootError), /^Art resolution .* must be 0\.5, 1, 2 or 3, not 4$/);
  } finally {
    await bad.context.close();
  }
});
