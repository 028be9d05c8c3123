// The settings menu in headless Chromium as a player meets it: the cog on
// the title and in a run, by pointer and by keys; levels, speed, reduced
// motion and battery saver kept over a reload; a save backed up through APP
// TOOLS and restored on the title; a run abandoned from the MENU. Reference
// screenshots of the menu's panels at a phone's and a laptop's size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { game, screenIs, errorsOf } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';
import { matchesReference } from './lab.mjs';

const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };
const META = { runs: 3, wins: 0, furthest: 2, bestHit: 40, tutored: true, downed: ['sloth', 'gluttony'],
  seen: [], won: [], heat: 0 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// A player past the practice run, with two outlaws on the wall (put once: a reload keeps what the game wrote).
async function openGame(viewport, { still = false } = {}) {
  const b = await launch(viewport);
  await b.page.addInitScript((meta) => {
    if (sessionStorage.getItem('settings-fixture')) return;
    sessionStorage.setItem('settings-fixture', '1');
    localStorage.setItem('gallowmere.meta', meta);
  }, JSON.stringify(META));
  await b.page.goto(`${server.url}/pages/run.html?seed=7&start=title${still ? '&still=1' : ''}`);
  await ready(b.page);
  return b;
}

async function ready(page) {
  await page.waitForFunction(() => window.game && window.game() && window.game().screen === 'title', null, { timeout: 30000 });
  await page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
}

const settingsOf = async (page) => (await game(page)).settings;
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('gallowmere.settings')));

async function panelIs(page, panel) {
  await page.waitForFunction((want) => window.game().settings.panel === want, panel, { timeout: 10000 });
  await page.waitForTimeout(400);
  return settingsOf(page);
}

// The settings' targets whose id holds `part`, in document order.
async function targets(page, part) {
  await page.waitForFunction((p) => window.game().settings.targets.some((t) => t.id.includes(p)), part, { timeout: 10000 });
  return (await settingsOf(page)).targets.filter((t) => t.id.includes(part));
}

async function tapSetting(page, part, nth = 0) {
  const t = (await targets(page, part))[nth];
  assert.ok(t, `no target ${part} #${nth}`);
  await page.mouse.click(t.x + t.w / 2, t.y + t.h / 2);
}

// Taps until the panel changes to `panel`.
async function tapTo(page, part, panel) {
  for (let i = 0; i < 4; i++) {
    await tapSetting(page, part);
    try {
      return await panelIs(page, panel);
    } catch {}
  }
  return panelIs(page, panel);
}

async function focusOn(page, part) {
  for (let i = 0; i < 12; i++) {
    if ((await settingsOf(page)).focus.includes(part)) return;
    await page.keyboard.press('Tab');
    await page.waitForTimeout(120);
  }
  assert.fail(`no focus on ${part}: ${(await settingsOf(page)).focus}`);
}

const waitStored = (page, check, arg) =>
  page.waitForFunction(({ check, arg }) => new Function('s', 'arg', `return ${check}`)(JSON.parse(localStorage.getItem('gallowmere.settings')), arg),
    { check, arg }, { timeout: 5000 });

test('the cog on the title changes levels, speed, motion and saver, and they are kept over a reload', async () => {
  const b = await openGame(PHONE);
  const { page } = b;
  try {
    await screenIs(page, 'title');
    assert.equal((await settingsOf(page)).corner, true);
    await tapTo(page, 'cog', 'preferences');
    // MUSIC: "+" from 0.2 to 0.3; SOUND EFFECTS: slid to the left end, 0.
    await tapSetting(page, 'settings-level:music', 1);
    await waitStored(page, 's.musicLevel === 0.3');
    const [down, up] = await targets(page, 'settings-level:sound');
    const left = down.x + down.w + 10;
    await page.mouse.move(left, down.y + down.h / 2);
    await page.mouse.down();
    await page.mouse.move(left + 2, down.y + down.h / 2);
    await page.mouse.up();
    await waitStored(page, 's.soundLevel === 0');
    assert.ok(up.x > left);
    await tapSetting(page, 'settings-switch:speed');
    await waitStored(page, 's.speed === "fast"');
    await tapSetting(page, 'settings-switch:calm');
    await tapSetting(page, 'settings-switch:saver');
    await waitStored(page, 's.calm && s.saver');
    await tapSetting(page, 'btn:close');
    await panelIs(page, 'none');
    // The corner's toggle turns the sound off.
    await tapSetting(page, 'sound');
    await waitStored(page, '!s.music && !s.sounds');

    await page.reload();
    await ready(page);
    await screenIs(page, 'title');
    assert.deepEqual(await stored(page), { music: false, sounds: false, musicLevel: 0.3, soundLevel: 0, calm: true,
      saver: true, speed: 'fast' });
    await tapTo(page, 'cog', 'preferences');
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('by keys in a run: Escape opens the MENU, SETTINGS and back, and the run is abandoned', async () => {
  const b = await openGame(PHONE);
  const { page } = b;
  try {
    await screenIs(page, 'title');
    // By keys on the title: Escape opens SETTINGS, Escape closes it.
    await page.keyboard.press('Escape');
    await panelIs(page, 'preferences');
    await page.keyboard.press('Escape');
    await panelIs(page, 'none');
    await page.keyboard.press('Enter');  // the title's press gate, if it waits
    await page.evaluate(() => localStorage.removeItem('gallowmere.run'));
    const runs = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.meta'))).runs;
    // NEW GAME rides to the gunslingers; Escape there opens the MENU.
    const s = await game(page);
    const newGame = s.view.targets.find((t) => t.id.includes('new-game'));
    await page.mouse.click(newGame.x + newGame.w / 2, newGame.y + newGame.h / 2);
    await screenIs(page, 'gunslinger');
    assert.equal((await settingsOf(page)).corner, true);
    await page.keyboard.press('Escape');
    await panelIs(page, 'settings');
    await focusOn(page, 'btn:preferences');
    await page.keyboard.press('Enter');
    await panelIs(page, 'preferences');
    await page.keyboard.press('Escape');  // back to the MENU
    await panelIs(page, 'settings');
    await focusOn(page, 'btn:abandon');
    await page.keyboard.press('Enter');
    await panelIs(page, 'abandon');
    await focusOn(page, 'btn:confirm');
    await page.keyboard.press('Enter');
    await screenIs(page, 'title');
    const meta = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.meta')));
    assert.equal(meta.runs, runs + 1, 'the abandoned run is in the records');
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).active, false);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('a save backed up through APP TOOLS restores on the title, records and all', async () => {
  const b = await openGame(PHONE);
  const { page } = b;
  try {
    await screenIs(page, 'title');
    await tapTo(page, 'cog', 'preferences');
    await tapTo(page, 'btn:tools', 'tools');
    const [download] = await Promise.all([page.waitForEvent('download'), tapSetting(page, 'btn:backup')]);
    assert.match(download.suggestedFilename(), /^cinderwick-save-\d{4}-\d{2}-\d{2}\.json$/);
    const text = await new Promise((resolve, reject) => {
      download.createReadStream().then((s) => {
        const parts = [];
        s.on('data', (d) => parts.push(d));
        s.on('end', () => resolve(Buffer.concat(parts).toString('utf8')));
        s.on('error', reject);
      }, reject);
    });
    const save = JSON.parse(text);
    assert.equal(save.game, 'cinderwick-jamboree');

    // A new start: the progress gone, then the save chosen and restored.
    await page.evaluate(() => { localStorage.clear(); sessionStorage.setItem('settings-fixture', '1'); });
    await page.reload();
    await ready(page);
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.meta'))).runs, 0);
    await tapTo(page, 'cog', 'preferences');
    await tapTo(page, 'btn:tools', 'tools');
    // Not a save first: the ask says so and changes nothing.
    let [chooser] = await Promise.all([page.waitForEvent('filechooser'), tapSetting(page, 'btn:restore')]);
    await chooser.setFiles({ name: 'notes.json', mimeType: 'application/json', buffer: Buffer.from('{"game":"other"}') });
    await panelIs(page, 'restore');
    await tapTo(page, 'btn:close', 'tools');
    [chooser] = await Promise.all([page.waitForEvent('filechooser'), tapSetting(page, 'btn:restore')]);
    await chooser.setFiles({ name: 'save.json', mimeType: 'application/json', buffer: Buffer.from(text) });
    await panelIs(page, 'restore');
    await Promise.all([page.waitForEvent('load'), tapSetting(page, 'btn:confirm')]);
    await ready(page);
    const meta = JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.meta')));
    assert.equal(meta.runs, 3);
    assert.deepEqual(meta.downed, ['sloth', 'gluttony']);
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

async function shoot(page, name) {
  await page.evaluate(() => window.gameClock(2, 1.5));
  await page.waitForTimeout(300);
  await matchesReference(page, name, name);
}

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`the menu's panels look as they should (${size})`, async () => {
    const b = await openGame(viewport, { still: true });
    const { page } = b;
    try {
      await screenIs(page, 'title');
      await page.keyboard.press('Enter');
      await page.evaluate(() => window.gameClock(2, 1));
      const s = await game(page);
      const newGame = s.view.targets.find((t) => t.id.includes('new-game'));
      await page.mouse.click(newGame.x + newGame.w / 2, newGame.y + newGame.h / 2);
      await page.waitForFunction(() => window.game().screen === 'gunslinger', null, { timeout: 30000 });
      await page.evaluate(() => window.gameClock(2, 2));
      await tapTo(page, 'cog', 'settings');
      await shoot(page, `settings-menu-${size}`);
      await tapTo(page, 'btn:preferences', 'preferences');
      await shoot(page, `settings-${size}`);
      await tapTo(page, 'btn:tools', 'tools');
      await shoot(page, `settings-tools-${size}`);
      await tapTo(page, 'btn:diagnostics', 'diagnostics');
      await page.waitForFunction(() => window.game().settings.targets.some((t) => t.id.includes('btn:copy')), null, { timeout: 10000 });
      await shoot(page, `settings-diagnostics-${size}`);
      await page.keyboard.press('Escape');
      await panelIs(page, 'tools');
      await tapTo(page, 'btn:credits', 'credits');
      await shoot(page, `settings-credits-${size}`);
      for (const back of ['tools', 'preferences', 'settings']) {
        await page.keyboard.press('Escape');
        await panelIs(page, back);
      }
      await tapTo(page, 'btn:abandon', 'abandon');
      await shoot(page, `settings-abandon-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
