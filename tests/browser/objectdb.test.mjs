// The object database and gzip of the web backend in headless Chromium,
// through the database lab (build/web/lab/objectdb_lab.js) on a test page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';

// One browser (one profile) for every test; each test has its own databases.
let server, b;
before(async () => { server = await startServer(); b = await launch(); });
after(async () => { await b.close(); await server.close(); });

const STORES = ['runs', 'summaries'];

async function openPage(query = '') {
  await b.page.goto(server.url + '/pages/objectdb.html' + query);
  await b.page.waitForFunction(() => window.dbReady === true, null, { timeout: 15000 });
}

// Runs one lab call on the page and checks that its answer came later than the call.
async function run(page, what, ...args) {
  const r = await page.evaluate(([what, args]) => window.db[what](...args), [what, args]);
  assert.equal(r.reentrant, false, `${what} answered inside the call`);
  return r;
}

const text = (hex) => Buffer.from(hex, 'hex').toString('utf8');

test('records round trip in key order, batches are all or nothing, and a reload keeps them', async () => {
  await openPage();
  const p = b.page;
  assert.deepEqual(await run(p, 'open', 'gallowmere-archive', 1, STORES), { error: '', reentrant: false, value: true });
  for (const key of ['300-b', '1000-a', '20-c']) assert.equal((await run(p, 'put', 'runs', key, `run ${key}`)).error, '');
  assert.equal((await run(p, 'put', 'runs', '20-c', 'newer')).error, '');
  assert.deepEqual((await run(p, 'keys', 'runs')).value, ['1000-a', '20-c', '300-b']);
  const all = (await run(p, 'getAll', 'runs')).value.map(([k, v]) => [k, text(v)]);
  assert.deepEqual(all, [['1000-a', 'run 1000-a'], ['20-c', 'newer'], ['300-b', 'run 300-b']]);
  assert.equal(text((await run(p, 'get', 'runs', '300-b')).value), 'run 300-b');
  assert.deepEqual(await run(p, 'get', 'runs', 'missing'), { error: '', reentrant: false, value: null });
  assert.equal((await run(p, 'count', 'runs')).value, 3);
  assert.equal((await run(p, 'write', ['remove runs 1000-a'])).error, '');
  assert.equal((await run(p, 'count', 'runs')).value, 2);

  // Every byte value survives.
  const every = Buffer.from([...Array(256).keys()]).toString('hex');
  assert.equal((await run(p, 'write', [`put summaries bytes ${every}`])).error, '');
  assert.equal((await run(p, 'get', 'summaries', 'bytes')).value, every);

  // A batch with a write to a missing store changes nothing.
  const bad = await run(p, 'write', ['put runs 9-z 00', 'clear summaries', 'put nowhere 9-z 00']);
  assert.match(bad.error, /^NotFoundError: /);
  assert.deepEqual((await run(p, 'keys', 'runs')).value, ['20-c', '300-b']);
  assert.equal((await run(p, 'count', 'summaries')).value, 1);
  // Clearing and refilling both stores in one batch replaces them.
  const restore = await run(p, 'write', ['clear runs', 'clear summaries', 'put runs 1-a 01', 'put summaries 1-a 02']);
  assert.equal(restore.error, '');
  assert.deepEqual((await run(p, 'getAll', 'runs')).value, [['1-a', '01']]);
  assert.match((await run(p, 'count', 'nowhere')).error, /^NotFoundError: /);

  // The same profile after a reload still has them.
  await openPage();
  assert.equal((await run(p, 'open', 'gallowmere-archive', 1, STORES)).value, true);
  assert.deepEqual((await run(p, 'getAll', 'summaries')).value, [['1-a', '02']]);
  // Values written by someone else as text read back as their bytes.
  await p.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.open('gallowmere-archive');
    r.onsuccess = () => {
      const tx = r.result.transaction('runs', 'readwrite');
      tx.objectStore('runs').put('{"plain":"text"}', 'old-text');
      tx.oncomplete = () => { r.result.close(); resolve(); };
      tx.onabort = () => reject(tx.error);
    };
  }));
  assert.equal(text((await run(p, 'get', 'runs', 'old-text')).value), '{"plain":"text"}');
  // Keys come back in the browser's string order, the order the headless backend keeps too.
  assert.equal((await run(p, 'open', 'key-order', 1, STORES)).value, true);
  const keys = ['\u{1F920}', '\uFF21', 'z', '\u00E9', 'Z', '\u4E00', 'a\u{1F40E}', 'a\uE000'];
  assert.equal((await run(p, 'write', keys.map((k) => `put runs ${k} 00`))).error, '');
  assert.deepEqual((await run(p, 'keys', 'runs')).value, ['Z', 'a\u{1F40E}', 'a\uE000', 'z', '\u00E9', '\u4E00', '\u{1F920}', '\uFF21']);
  const errors = b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
  assert.deepEqual(errors, []);
});

test('an open blocked by an older connection fails as "blocked"; a newer version closes ours', async () => {
  await openPage();
  const p = b.page;
  // Another holder of version 1 that never steps aside.
  await p.evaluate(() => new Promise((resolve) => {
    const r = indexedDB.open('held', 1);
    r.onupgradeneeded = () => r.result.createObjectStore('runs');
    r.onsuccess = () => { window.holder = r.result; resolve(); };
  }));
  assert.deepEqual(await run(p, 'open', 'held', 2, STORES), { error: 'blocked', reentrant: false, value: false });
  assert.equal(await p.evaluate(() => window.db.isOpen()), false);
  assert.equal((await run(p, 'count', 'runs')).error, 'InvalidStateError: the database is not open');
  // When the holder lets go, the late upgrade finishes but our connection stays closed.
  await p.evaluate(() => window.holder.close());
  await p.waitForTimeout(200);
  assert.equal(await p.evaluate(() => window.db.isOpen()), false);

  // Ours at version 1; someone opens version 2: ours closes, reports it, and refuses work.
  assert.equal((await run(p, 'open', 'archive', 1, STORES)).value, true);
  assert.equal((await run(p, 'put', 'runs', 'k', 'v')).error, '');
  const newer = await p.evaluate(() => new Promise((resolve) => {
    const r = indexedDB.open('archive', 2);
    r.onblocked = () => resolve('blocked');
    r.onsuccess = () => { const n = r.result.transaction('runs').objectStore('runs').count(); n.onsuccess = () => resolve(n.result); };
  }));
  assert.equal(newer, 1);
  await p.waitForFunction(() => window.closedReasons.length > 0);
  assert.deepEqual(await p.evaluate(() => window.closedReasons), ['versionchange']);
  assert.equal((await run(p, 'get', 'runs', 'k')).error,
    'InvalidStateError: the database connection is closed (versionchange)');
  // Going back to version 1 is an error with the browser's own words.
  assert.match((await run(p, 'open', 'archive', 1, STORES)).error, /^VersionError: /);
  // A connection dropped with a write in flight answers nothing and breaks nothing.
  assert.equal((await run(p, 'open', 'archive', 2, STORES)).value, true);
  await p.evaluate(() => { window.db.put('runs', 'late', 'x'); window.db.forget(); });
  await p.waitForTimeout(100);
  assert.equal((await run(p, 'open', 'archive', 2, STORES)).value, true);
  assert.equal((await run(p, 'count', 'runs')).value, 2);
  assert.deepEqual(b.logs.filter((l) => l.startsWith('pageerror')), []);
});

test('clearing the site\'s data closes the connection and says so', async () => {
  await openPage();
  const p = b.page;
  assert.equal((await run(p, 'open', 'cleared', 1, STORES)).value, true);
  assert.equal((await run(p, 'put', 'runs', 'a', 'b')).error, '');
  const cdp = await p.context().newCDPSession(p);
  await cdp.send('Storage.clearDataForOrigin', { origin: server.url, storageTypes: 'indexeddb' });
  await cdp.detach();
  await p.waitForFunction(() => window.closedReasons.length > 0, null, { timeout: 5000 });
  assert.deepEqual(await p.evaluate(() => window.closedReasons), ['close']);
  assert.equal((await run(p, 'count', 'runs')).error, 'InvalidStateError: the database connection is closed (close)');
  assert.equal((await run(p, 'open', 'cleared', 1, STORES)).value, true);
  assert.equal((await run(p, 'count', 'runs')).value, 0);
});

test('gzip goes through the compression streams and agrees with zlib', async () => {
  await openPage();
  const p = b.page;
  assert.equal(await p.evaluate(() => window.db.gzipAvailable()), true);
  const run1 = JSON.stringify({ seed: 12345, coins: 40, bag: Array.from({ length: 60 }, (_, i) => ({ uid: i, kind: 'six-shooter' })) });
  const packed = await run(p, 'gzip', Buffer.from(run1).toString('hex'));
  assert.equal(packed.error, '');
  const bytes = Buffer.from(packed.value, 'hex');
  assert.deepEqual([...bytes.subarray(0, 2)], [0x1f, 0x8b]);
  assert.ok(bytes.length < run1.length / 4, `${bytes.length} bytes for ${run1.length}`);
  assert.equal(zlib.gunzipSync(bytes).toString(), run1);
  const back = await run(p, 'gunzip', packed.value);
  assert.equal(text(back.value), run1);
  const fromZlib = await run(p, 'gunzip', zlib.gzipSync(Buffer.from('Howdy, Gallowmere!')).toString('hex'));
  assert.equal(text(fromZlib.value), 'Howdy, Gallowmere!');
  assert.equal((await run(p, 'gunzip', '')).value, '');
  for (const broken of [Buffer.from('not gzip'), bytes.subarray(0, bytes.length - 6), Buffer.concat([bytes, Buffer.from('x')])]) {
    const r = await run(p, 'gunzip', broken.toString('hex'));
    assert.match(r.error, /^gzip: /, broken.toString('hex'));
    assert.equal(r.value, '');
  }
});

test('a browser without the database or gzip, and one whose databases refuse to open', async () => {
  await openPage('?absent');
  const p = b.page;
  assert.deepEqual(await run(p, 'open', 'gallowmere-archive', 1, STORES), { error: 'absent', reentrant: false, value: false });
  assert.equal(await p.evaluate(() => window.db.gzipAvailable()), false);
  assert.equal((await run(p, 'gzip', '00')).error, 'unavailable');
  await openPage('?openthrows');
  const refused = await run(p, 'open', 'gallowmere-archive', 1, STORES);
  assert.equal(refused.value, false);
  assert.match(refused.error, /^InvalidStateError: A mutation operation/);
  assert.equal((await run(p, 'write', ['put runs a 00'])).error, 'InvalidStateError: the database is not open');
});
