// The offline copy's service worker. The build writes its offline file list
// into LIST. It keeps one cache per build, installs a new build only once the
// player has agreed to it (unless there is no complete copy to protect),
// copies the files that did not change from the older caches by their hash,
// and serves every listed path from the cache, byte ranges included.
const LIST = /*@OFFLINE_LIST@*/ null;

const PREFIX = 'cinderwick-';
const CACHE = PREFIX + LIST.version;
const PREFS = 'cinderwick:prefs';
const SCOPE = self.registration.scope;
const SCOPE_PATH = new URL(SCOPE).pathname;

const TYPES = {
  webp: 'image/webp', png: 'image/png', mp3: 'audio/mpeg', wav: 'audio/wav', js: 'text/javascript',
  mjs: 'text/javascript', css: 'text/css', json: 'application/json', html: 'text/html',
  webmanifest: 'application/manifest+json', woff2: 'font/woff2', wasm: 'application/wasm',
  astc: 'application/octet-stream', ogg: 'audio/ogg',
};
const typeOf = (path) => TYPES[path.slice(path.lastIndexOf('.') + 1).toLowerCase()] || 'application/octet-stream';

const addressOf = (path) => new URL(path.split('/').map(encodeURIComponent).join('/'), SCOPE).href;
const listed = (path) => Object.prototype.hasOwnProperty.call(LIST.files, path);

// The listed path an address stands for, or null.
function pathOf(address) {
  const url = new URL(address);
  if (url.origin !== self.location.origin || !url.pathname.startsWith(SCOPE_PATH)) return null;
  try {
    return decodeURIComponent(url.pathname.slice(SCOPE_PATH.length));
  } catch {
    return null;
  }
}

async function readPref(name) {
  const cache = await caches.open(PREFS);
  const entry = await cache.match(new URL(name, SCOPE).href);
  return entry ? entry.text() : null;
}

async function hashOf(body) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
  return Array.from(digest.slice(0, 8), (b) => b.toString(16).padStart(2, '0')).join('');
}

// A listed file as the cache keeps it: its bytes, its listed hash and length.
function keep(path, body, type) {
  return new Response(body, {
    headers: {
      'content-type': type || typeOf(path),
      'content-length': String(body.byteLength),
      'x-offline-hash': LIST.files[path][0],
    },
  });
}

// From the browser's network cache without the network, when its bytes are the listed ones.
async function fromNetworkCache(path) {
  try {
    const answer = await fetch(addressOf(path), { cache: 'only-if-cached', mode: 'same-origin' });
    if (!answer.ok) return null;
    const body = await answer.arrayBuffer();
    if ((await hashOf(body)) !== LIST.files[path][0]) return null;
    return keep(path, body, answer.headers.get('content-type'));
  } catch {
    return null;
  }
}

// The network cache when it matches, else the network with revalidation:
// { kept } for a good answer, { failed } for a bad one (passed on as it is).
async function fetchListed(path) {
  const cached = await fromNetworkCache(path);
  if (cached) return { kept: cached };
  const answer = await fetch(addressOf(path), { cache: 'no-cache' });
  if (!answer.ok) return { failed: answer };
  return { kept: keep(path, await answer.arrayBuffer(), answer.headers.get('content-type')) };
}

async function tellPages(message) {
  for (const page of await self.clients.matchAll({ includeUncontrolled: true, type: 'window' })) page.postMessage(message);
}

// A pack is fetched whole when all its files are wanted and at least four of
// them, together more than half of its bytes, are missing.
function packWorthFetching(pack, wanted, missing) {
  if (!pack.files.every(([path]) => wanted.has(path))) return false;
  const gone = pack.files.filter(([path]) => missing.has(path));
  return gone.length >= 4 && gone.reduce((sum, [, , length]) => sum + length, 0) > pack.bytes / 2;
}

async function install() {
  const complete = await readPref('__complete');
  const accepted = (await readPref('__accept')) === LIST.version;
  // A complete copy of another build keeps serving until the player takes this one.
  if (complete && complete !== LIST.version && (await caches.has(PREFIX + complete)) && !accepted)
    throw new Error('offline: held for the player');

  const cache = await caches.open(CACHE);
  const held = new Set();
  for (const name of await caches.keys()) {
    if (!name.startsWith(PREFIX) || name === CACHE) continue;
    const older = await caches.open(name);
    for (const request of await older.keys()) {
      const path = pathOf(request.url);
      if (path === null || !listed(path)) continue;
      held.add(path);
      const entry = await older.match(request);
      if (!entry || entry.headers.get('x-offline-hash') !== LIST.files[path][0]) continue;
      if (await cache.match(addressOf(path))) continue;
      await cache.put(addressOf(path), entry);
    }
  }

  const wanted = new Set(LIST.shell.filter(listed));
  if (accepted) for (const path of held) wanted.add(path);
  const missing = new Set();
  for (const path of wanted) if (!(await cache.match(addressOf(path)))) missing.add(path);

  const items = [];
  const packed = new Set();
  for (const pack of LIST.packs || []) {
    if (!packWorthFetching(pack, wanted, missing)) continue;
    items.push({ pack, bytes: pack.bytes });
    for (const [path] of pack.files) packed.add(path);
  }
  for (const path of missing) if (!packed.has(path)) items.push({ path, bytes: LIST.files[path][1] });

  const total = items.reduce((sum, item) => sum + item.bytes, 0);
  let done = 0;
  await tellPages({ update: { done, total } });
  for (const item of items) {
    if (item.pack) await storePack(cache, item.pack);
    else {
      const got = await fetchListed(item.path);
      if (got.failed) throw new Error(`offline: ${item.path} answered ${got.failed.status}`);
      await cache.put(addressOf(item.path), got.kept);
    }
    done += item.bytes;
    await tellPages({ update: { done, total } });
  }
}

async function storePack(cache, pack) {
  const answer = await fetch(addressOf(pack.path), { cache: 'no-store' });
  if (!answer.ok) throw new Error(`offline: ${pack.path} answered ${answer.status}`);
  const bytes = new Uint8Array(await answer.arrayBuffer());
  if (bytes.byteLength !== pack.bytes) throw new Error(`offline: ${pack.path} came as ${bytes.byteLength} bytes, not ${pack.bytes}`);
  for (const [path, offset, length] of pack.files) {
    if (listed(path)) await cache.put(addressOf(path), keep(path, bytes.slice(offset, offset + length)));
  }
}

self.addEventListener('install', (event) => event.waitUntil(install()));

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'activate-now') self.skipWaiting();
  else if (event.data && event.data.ask === 'about' && event.ports[0]) event.ports[0].postMessage({ game: LIST.game, version: LIST.version });
});

// "bytes={first}-{last}": either bound may be empty (no first: the last {last}
// bytes; no last: to the end); the last bound is clamped to the size.
function rangeOf(header, size) {
  const m = /^bytes=(\d*)-(\d*)$/.exec(header);
  if (!m || (m[1] === '' && m[2] === '')) return null;
  if (m[1] === '') return { first: Math.max(0, size - Number(m[2])), last: size - 1 };
  const first = Number(m[1]);
  const last = m[2] === '' ? size - 1 : Number(m[2]);
  if (first >= size || first > last) return null;
  return { first, last: Math.min(last, size - 1) };
}

async function ranged(entry, header) {
  const body = await entry.arrayBuffer();
  const size = body.byteLength;
  const range = rangeOf(header, size);
  if (!range || range.first >= size)
    return new Response(null, { status: 416, headers: { 'content-range': `bytes */${size}` } });
  return new Response(body.slice(range.first, range.last + 1), {
    status: 206,
    headers: {
      'content-type': entry.headers.get('content-type') || 'application/octet-stream',
      'content-range': `bytes ${range.first}-${range.last}/${size}`,
      'content-length': String(range.last - range.first + 1),
      'accept-ranges': 'bytes',
    },
  });
}

async function answer(request, path) {
  try {
    const cache = await caches.open(CACHE);
    const address = addressOf(path);
    const entry = await cache.match(address);
    if (request.cache === 'only-if-cached') {
      if (entry) return entry;
      const found = await fromNetworkCache(path);
      if (!found) return new Response(null, { status: 504 });
      await cache.put(address, found.clone());
      return found;
    }
    let kept = entry;
    if (!kept) {
      const got = await fetchListed(path);
      if (got.failed) return got.failed;
      kept = got.kept;
      await cache.put(address, kept.clone());
    }
    const range = request.headers.get('range');
    return range === null ? kept : ranged(kept, range);
  } catch {
    return Response.error();
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.searchParams.has('fresh')) return;
  let path = pathOf(request.url);
  if (path === null) return;
  if (request.mode === 'navigate') {
    if (path !== '' && path !== 'index.html') return;
    path = 'index.html';
  }
  if (!listed(path)) return;
  event.respondWith(answer(request, path));
});
