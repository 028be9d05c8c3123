// The run archive in IndexedDB and the save file over localStorage, in
// headless Chromium through the save lab (build/web/lab/save_lab.js).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

async function openLab(b, query = '') {
  await b.page.goto(server.url + '/pages/save.html' + query);
  await b.page.waitForFunction(() => window.saveReady === true, null, { timeout: 15000 });
}

const call = (b, what, ...args) => b.page.evaluate(([what, args]) => window.save[what](...args), [what, args]);

test('a backup restores to the same records, settings, run and archive in another browser', async () => {
  const home = await launch();
  const away = await launch();
  try {
    await openLab(home);
    assert.equal((await call(home, 'play', 12)).listed, 12);
    const homeState = await call(home, 'state');
    assert.equal(homeState.inMemory, false);
    assert.equal(homeState.runs.length, 12);
    const homeGame = await call(home, 'load');
    const backup = await call(home, 'backup');
    assert.equal(backup.error, '');

    await openLab(away);
    await call(away, 'play', 2);  // an older history that the restore replaces
    const restored = await call(away, 'restore', backup.text);
    assert.deepEqual(restored, { error: '', runs: 12 });
    // The page reloads and starts again from the restored storage.
    await openLab(away);
    const awayState = await call(away, 'state');
    assert.deepEqual(awayState.keys, homeState.keys);
    assert.deepEqual(awayState.runs, homeState.runs);
    assert.deepEqual(awayState.list, homeState.list);
    assert.deepEqual(await call(away, 'load'), homeGame);
    assert.equal((await call(away, 'backup')).text, backup.text);
    assert.deepEqual(away.logs.filter((l) => l.startsWith('pageerror') || (l.startsWith('error') && !l.includes('404'))), []);
  } finally {
    await home.close();
    await away.close();
  }
});

test('a refused or failing restore leaves the old save as it was', async () => {
  const b = await launch();
  try {
    await openLab(b);
    await call(b, 'play', 3);
    const before = await call(b, 'state');
    const good = JSON.parse((await call(b, 'backup')).text);
    const broken = [
      '{"game": "cinderwick-jamboree", "format": 1, "sav',
      JSON.stringify({ ...good, format: 2 }),
      JSON.stringify({ ...good, game: 'somebody-else' }),
      JSON.stringify({ ...good, storage: { ...good.storage, 'gallowmere.meta': '{"runs": "many"}' } }),
      JSON.stringify({ ...good, runs: [{ summary: { id: 'x' }, data: '{"seed": 1e400}' }] }),
      '['.repeat(100000),
    ];
    for (const text of broken) {
      const r = await call(b, 'restore', text);
      assert.equal(r.problem, "That file isn't a Cinderwick Jamboree save.", text.slice(0, 60));
      assert.ok(r.why.length > 0);
    }
    assert.deepEqual(await call(b, 'state'), before);

    // Storage that fills up halfway through puts the old keys back and keeps the archive.
    const meta = JSON.parse(good.storage['gallowmere.meta']);
    meta.seen = [...meta.seen, ...Array(400).fill('lantern')];
    const richer = JSON.stringify({ ...good, storage: { ...good.storage, 'gallowmere.meta': JSON.stringify(meta) } });
    await b.page.evaluate(() => window.save.ballast(200));
    const r = await call(b, 'restore', richer);
    assert.match(r.error, /^restore: could not write gallowmere\./);
    await b.page.evaluate(() => localStorage.removeItem('ballast'));
    assert.deepEqual(await call(b, 'state'), before);
  } finally {
    await b.close();
  }
});

test('without the database the archive lives in memory and a backup still carries every run', async () => {
  const b = await launch();
  try {
    await openLab(b, '?absent');
    await call(b, 'play', 4);
    const state = await call(b, 'state');
    assert.equal(state.inMemory, true);
    assert.equal(state.runs.length, 4);
    const save = JSON.parse((await call(b, 'backup')).text);
    assert.equal(save.runs.length, 4);
    assert.deepEqual(save.runs.map((r) => r.summary.id).sort(), state.runs.map((r) => r.summary.id).sort());
    assert.ok(b.logs.some((l) => l.includes('archive: keeping runs in memory (absent)')), b.logs.join('\n'));
  } finally {
    await b.close();
  }
});
