// Debian's Chromium, headless, driven by playwright-core.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The game's service worker is blocked unless a test asks for it: the
// offline copy it downloads a few seconds after the title would otherwise
// load every test's machine and change what the settings show mid-test.
// Under the test runner, a browser a failed test left open is closed when
// the file's tests end: an open browser would keep the file running forever.
const open = new Set();
if (process.env.NODE_TEST_CONTEXT) {
  const { after } = await import('node:test');
  after(async () => {
    for (const close of [...open]) await close().catch(() => {});
  });
}

export async function launch(viewport = { width: 390, height: 844 }, extraArgs = [], deviceScaleFactor = 1,
  { serviceWorkers = 'block' } = {}) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'jamboree-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport,
    deviceScaleFactor,
    serviceWorkers,
    args: ['--headless', '--no-sandbox', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist', ...extraArgs],
  });
  const page = context.pages()[0] || await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => logs.push(`pageerror: ${e.message}`));
  const close = async () => {
    open.delete(close);
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  open.add(close);
  return { page, logs, close };
}
