// The UI gallery in headless Chromium: every shared prefab and element drawn
// (compared with reference images), taps and holds reaching their handlers,
// the list scrolling by wheel and by drag, and keys moving the focus ring.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

const state = (page) => page.evaluate(() => window.gallery());

async function openGallery(viewport = { width: 390, height: 844 }) {
  const b = await launch(viewport);
  await b.page.goto(server.url + '/pages/gallery.html?gallery=1');
  await b.page.waitForFunction(() => window.gallery && window.gallery(), null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 10000 });
  // Entrance animations play out.
  await settled(b.page, (s) => s.painted);
  return b;
}

// Waits until a figure of the gallery's state holds still for a moment (the
// UI's clock runs slower than the wall's on a busy machine).
async function settled(page, figure) {
  let last = figure(await state(page));
  let still = 0;
  for (let i = 0; i < 60 && still < 3; i++) {
    await page.waitForTimeout(300);
    const now = figure(await state(page));
    still = now === last ? still + 1 : 0;
    last = now;
  }
  return last;
}
const target = (s, part) => {
  const t = s.targets.find((x) => x.id.includes(part));
  assert.ok(t, `no target ${part} in ${s.targets.map((x) => x.id).join(' ')}`);
  return { x: t.x + t.w / 2, y: t.y + t.h / 2 };
};

test('the gallery draws every shared prefab and matches its reference images', async () => {
  const b = await openGallery();
  try {
    await matchesReference(b.page, 'gallery-top', 'gallery-top');
    await b.page.mouse.move(195, 500);
    await b.page.mouse.wheel(0, 900);
    await settled(b.page, (s) => s.scroll);
    await matchesReference(b.page, 'gallery-middle', 'gallery-middle');
    const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  } finally {
    await b.close();
  }
});

test('the gallery fits a wide window', async () => {
  const b = await openGallery({ width: 1280, height: 720 });
  try {
    await matchesReference(b.page, 'gallery-wide', 'gallery-wide');
  } finally {
    await b.close();
  }
});

test('taps and holds reach their handlers', async () => {
  const b = await openGallery();
  try {
    const ride = target(await state(b.page), 'btn:RIDE');
    await b.page.mouse.click(ride.x, ride.y);
    let s = await state(b.page);
    assert.equal(s.lastTap, 'RIDE');
    assert.equal(s.taps, 1);
    const tile = target(s, 'tile:symbol-dynamite');
    await b.page.mouse.move(tile.x, tile.y);
    // The pointer shows what it is over: a hand on what answers a tap.
    assert.equal(await b.page.evaluate(() => document.getElementById('jamboree-canvas').style.cursor), 'pointer');
    await b.page.mouse.down();
    // The hold fires after 1.2 s of the UI's clock (slower than the wall's on a busy machine).
    await b.page.waitForFunction(() => window.gallery().holds === 1, null, { timeout: 15000 });
    await b.page.mouse.up();
    s = await state(b.page);
    assert.equal(s.lastHold, 'symbol-dynamite');
    assert.equal(s.holds, 1);
    assert.equal(s.taps, 1, 'the release after a hold is not a tap');
  } finally {
    await b.close();
  }
});

test('the list scrolls by wheel and by drag', async () => {
  const b = await openGallery();
  try {
    assert.equal((await state(b.page)).scroll, 0);
    await b.page.mouse.move(195, 600);
    await b.page.mouse.wheel(0, 300);
    await b.page.waitForFunction(() => Math.abs(window.gallery().scroll - 300) < 2, null, { timeout: 15000 });
    const wheeled = (await state(b.page)).scroll;
    assert.ok(Math.abs(wheeled - 300) < 2, `wheel: ${wheeled}`);
    await b.page.mouse.move(120, 700);
    await b.page.mouse.down();
    for (let y = 690; y >= 500; y -= 10) await b.page.mouse.move(120, y);
    await b.page.waitForTimeout(400);  // no fling: the finger rested
    await b.page.mouse.up();
    await b.page.waitForTimeout(300);
    const dragged = (await state(b.page)).scroll;
    assert.ok(Math.abs(dragged - wheeled - 192) < 4, `drag: ${wheeled} -> ${dragged}`);
  } finally {
    await b.close();
  }
});

test('keys move the focus ring and activate the focus', async () => {
  const b = await openGallery();
  try {
    await b.page.keyboard.press('Tab');
    let s = await state(b.page);
    assert.ok(s.focus.includes('btn:RIDE'), s.focus);
    await b.page.keyboard.press('ArrowRight');
    s = await state(b.page);
    assert.ok(s.focus.includes('btn:BACK'), s.focus);
    await b.page.keyboard.press('ArrowDown');
    s = await state(b.page);
    assert.ok(s.focus.includes('btn:LOCKED'), s.focus);
    await b.page.waitForTimeout(300);
    await matchesReference(b.page, 'gallery-focus', 'gallery-focus');
    await b.page.keyboard.press('Enter');
    s = await state(b.page);
    assert.equal(s.lastTap, 'LOCKED');
    await b.page.keyboard.press('Control+ArrowUp');
    assert.equal((await state(b.page)).focus, s.focus, 'a key with Ctrl does nothing');
    await b.page.keyboard.press('PageDown');
    await b.page.waitForFunction(() => window.gallery().scroll > 100, null, { timeout: 15000 });
  } finally {
    await b.close();
  }
});

test('a still gallery does no layout and no drawing work', async () => {
  const b = await openGallery();
  try {
    await settled(b.page, (s) => s.painted);
    const a = await state(b.page);
    await b.page.waitForTimeout(500);
    const c = await state(b.page);
    assert.equal(c.layouts, a.layouts);
    assert.equal(c.painted, a.painted);
  } finally {
    await b.close();
  }
});
