// The browser's side of the web distribution (web_distribution.cpp): the
// service worker's registration and messages, the caches, the history entry
// that holds the back button, the wake lock and fullscreen. Answers come back
// through the exported jb_task / jb_web_* functions.
mergeInto(LibraryManager.library, {
  $WD: {
    reg: null, listened: false, held: false, silent: false, wakeWanted: false, lock: null,
    offline: { state: 'off', done: 0, total: 0 },
    boot: function () { return globalThis.jamboreeBoot || null; },
    base: function () { return WD.reg ? WD.reg.scope : new URL('./', document.baseURI).href; },
    address: function (path) { return new URL(path.split('/').map(encodeURIComponent).join('/'), WD.base()).href; },
    task: function (id, ok) { if (id) Module['_jb_task'](id, ok ? 1 : 0); },
    text: function (id, value) {
      if (value === null || value === undefined) { Module['_jb_web_text'](id, 0, 0); return; }
      const n = lengthBytesUTF8(value) + 1;
      const p = Module['_malloc'](n);
      stringToUTF8(value, p, n);
      Module['_jb_web_text'](id, 1, p);
      Module['_free'](p);
    },
    str: function (s) {
      const n = lengthBytesUTF8(s) + 1;
      const p = Module['_malloc'](n);
      stringToUTF8(s, p, n);
      return p;
    },
    types: {
      webp: 'image/webp', png: 'image/png', mp3: 'audio/mpeg', wav: 'audio/wav', js: 'text/javascript',
      mjs: 'text/javascript', css: 'text/css', json: 'application/json', html: 'text/html',
      webmanifest: 'application/manifest+json', woff2: 'font/woff2', wasm: 'application/wasm',
      astc: 'application/octet-stream', ogg: 'audio/ogg',
    },
    typeOf: function (path) {
      const dot = path.lastIndexOf('.');
      return WD.types[dot < 0 ? '' : path.slice(dot + 1).toLowerCase()] || 'application/octet-stream';
    },
    awake: function () {
      if (!WD.wakeWanted || document.hidden || WD.lock || !navigator.wakeLock) return;
      WD.lock = 'asking';
      navigator.wakeLock.request('screen').then((lock) => {
        WD.lock = lock;
        lock.addEventListener('release', () => { if (WD.lock === lock) WD.lock = null; });
        if (!WD.wakeWanted) { lock.release().catch(() => {}); WD.lock = null; }
      }, () => { WD.lock = null; }); // a refusal is ignored
    },
  },

  wd_supported__deps: ['$WD'],
  wd_supported: function () { const b = WD.boot(); return b && b.canUseServiceWorker() ? 1 : 0; },

  wd_listen__deps: ['$WD'],
  wd_listen: function () {
    if (WD.listened) return;
    WD.listened = true;
    // Room to remember every file the page fetched (the download counts them).
    if (performance.setResourceTimingBufferSize) performance.setResourceTimingBufferSize(2000);
    const b = WD.boot();
    // For page scripts (the browser tests, the console): the status and the actions.
    globalThis.jamboreeWeb = Object.freeze({
      status: () => JSON.parse(UTF8ToString(Module['_jb_web_status']())),
      action: (name, force) => {
        const p = WD.str(String(name));
        Module['_jb_web_action'](p, force ? 1 : 0);
        Module['_free'](p);
      },
    });
    if (b && b.setOfflineStatus) b.setOfflineStatus(() => ({
      state: WD.offline.state, done: WD.offline.done, total: WD.offline.total,
      percent: WD.offline.total ? Math.floor((100 * WD.offline.done) / WD.offline.total) : 0,
    }));
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.addEventListener('message', (event) => {
        const u = event.data && event.data.update;
        if (u) Module['_jb_web_progress'](Number(u.done) || 0, Number(u.total) || 0);
      });
    }
    if (b && b.onInstallChange) b.onInstallChange(() => Module['_jb_web_install']());
    for (const mode of ['standalone', 'fullscreen']) {
      try { matchMedia(`(display-mode: ${mode})`).addEventListener('change', () => Module['_jb_web_install']()); } catch (_) {}
    }
    window.addEventListener('pointerdown', () => Module['_jb_web_pressed'](), { capture: true, once: true, passive: true });
    window.addEventListener('popstate', () => {
      if (WD.silent) { WD.silent = false; return; } // our own entry, taken away
      if (!WD.held) return;
      WD.held = false;
      Module['_jb_web_back']();
    });
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) return;
      WD.awake();
      Module['_jb_web_visible']();
    });
  },

  wd_register__deps: ['$WD'],
  wd_register: function (task) {
    // The worker's script is never taken from the browser's network cache.
    navigator.serviceWorker.register(new URL('sw.js', document.baseURI).href, { updateViaCache: 'none' }).then((reg) => {
      WD.reg = reg;
      WD.task(task, 1);
    }, (error) => {
      console.warn('offline: the service worker could not register:', error);
      WD.task(task, 0);
    });
  },

  wd_controlled__deps: ['$WD'],
  wd_controlled: function (task) {
    navigator.serviceWorker.ready.then(() => {
      if (navigator.serviceWorker.controller) { WD.task(task, 1); return; }
      navigator.serviceWorker.addEventListener('controllerchange', () => WD.task(task, 1), { once: true });
    });
  },

  wd_read_list__deps: ['$WD'],
  wd_read_list: function (fresh, id) {
    const address = WD.address('offline.json') + (fresh ? `?fresh=${Date.now()}` : '');
    fetch(address, fresh ? { cache: 'no-store' } : {}).then((r) => (r.ok ? r.text() : null)).then(
      (text) => WD.text(id, text), () => WD.text(id, null));
  },

  // Which files are there without the network: those in the build's cache, and
  // those this page fetched that the network cache still has (asked cache-only,
  // the worker takes them from there when their hash matches, and stores them).
  wd_present__deps: ['$WD'],
  wd_present: function (versionPtr, pathsJson, id) {
    const version = UTF8ToString(versionPtr);
    const paths = JSON.parse(UTF8ToString(pathsJson));
    const fetched = new Set(performance.getEntriesByType('resource').map((entry) => entry.name));
    if (performance.getEntriesByType('navigation').length) fetched.add(WD.address('index.html'));
    caches.open(`cinderwick-${version}`).then((cache) => Promise.all(paths.map(async (path) => {
      const address = WD.address(path);
      if (await cache.match(address)) return 1;
      if (!fetched.has(address)) return 0;
      try {
        const r = await fetch(address, { cache: 'only-if-cached', mode: 'same-origin' });
        if (r.body) r.body.cancel().catch(() => {});
        return r.ok ? 1 : 0;
      } catch (_) {
        return 0;
      }
    }))).then((have) => WD.text(id, JSON.stringify(have)), () => WD.text(id, null));
  },

  wd_fetch_file__deps: ['$WD'],
  wd_fetch_file: function (pathPtr, task) {
    const path = UTF8ToString(pathPtr);
    fetch(WD.address(path), { priority: 'low' }).then((r) => {
      if (!r.ok) throw new Error(`offline: ${path} answered ${r.status}`);
      return r.arrayBuffer();
    }).then(() => WD.task(task, 1), (error) => {
      console.warn(String(error && error.message ? error.message : error));
      WD.task(task, 0);
    });
  },

  // A pack: streamed with progress, its size compared with the list, then split
  // into its files, each stored with its hash.
  wd_fetch_pack__deps: ['$WD'],
  wd_fetch_pack: function (versionPtr, packPtr, progress, task) {
    const version = UTF8ToString(versionPtr);
    const pack = JSON.parse(UTF8ToString(packPtr));
    (async () => {
      const response = await fetch(WD.address(pack.path), { cache: 'no-store' });
      if (!response.ok) throw new Error(`offline: ${pack.path} answered ${response.status}`);
      const reader = response.body.getReader();
      const chunks = [];
      let read = 0;
      for (;;) {
        const chunk = await reader.read();
        if (chunk.done) break;
        chunks.push(chunk.value);
        read += chunk.value.byteLength;
        Module['_jb_web_pack_read'](progress, Math.min(read, pack.bytes));
      }
      if (read !== pack.bytes) throw new Error(`offline: ${pack.path} came as ${read} bytes, not ${pack.bytes}`);
      const bytes = new Uint8Array(read);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.byteLength; }
      const cache = await caches.open(`cinderwick-${version}`);
      for (const part of pack.files) {
        const path = part[0], offset = part[1], length = part[2], hash = part[3];
        await cache.put(WD.address(path), new Response(bytes.slice(offset, offset + length), {
          headers: { 'content-type': WD.typeOf(path), 'content-length': String(length), 'x-offline-hash': hash },
        }));
      }
    })().then(() => WD.task(task, 1), (error) => {
      console.warn(String(error && error.message ? error.message : error));
      WD.task(task, 0);
    });
  },

  wd_when_online__deps: ['$WD'],
  wd_when_online: function (task) { window.addEventListener('online', () => WD.task(task, 1), { once: true }); },

  wd_persist: function () {
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  },

  wd_set_pref__deps: ['$WD'],
  wd_set_pref: function (namePtr, valuePtr, task) {
    const name = UTF8ToString(namePtr), value = UTF8ToString(valuePtr);
    caches.open('cinderwick:prefs').then((c) => c.put(new URL(name, WD.base()).href, new Response(value)))
      .then(() => WD.task(task, 1), () => WD.task(task, 0));
  },

  wd_save_data: function () { return navigator.connection && navigator.connection.saveData ? 1 : 0; },
  wd_online: function () { return navigator.onLine === false ? 0 : 1; },

  // The waiting worker says which build it is, or nothing within 2 s.
  wd_waiting_about__deps: ['$WD'],
  wd_waiting_about: function (id) {
    const waiting = WD.reg && WD.reg.waiting;
    if (!waiting) { WD.text(id, null); return; }
    let answered = false;
    const answer = (value) => { if (!answered) { answered = true; WD.text(id, value); } };
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => answer(JSON.stringify(event.data));
    setTimeout(() => answer(null), 2000);
    waiting.postMessage({ ask: 'about' }, [channel.port2]);
  },

  // Asks the registration to update and follows the installing worker.
  wd_update__deps: ['$WD'],
  wd_update: function (id) {
    let answered = false;
    const answer = (value) => { if (!answered) { answered = true; WD.text(id, value); } };
    const follow = (worker) => {
      if (!worker) return false;
      const look = () => {
        if (worker.state === 'installed' || worker.state === 'activated') answer('installed');
        else if (worker.state === 'redundant') answer('redundant');
      };
      worker.addEventListener('statechange', look);
      look();
      return true;
    };
    WD.reg.addEventListener('updatefound', () => follow(WD.reg.installing), { once: true });
    WD.reg.update().then(() => {
      if (!follow(WD.reg.installing) && !follow(WD.reg.waiting)) answer('redundant');
    }, () => answer('redundant'));
  },

  wd_restart__deps: ['$WD'],
  wd_restart: function () {
    navigator.serviceWorker.addEventListener('controllerchange', () => location.reload(), { once: true });
    const waiting = WD.reg && WD.reg.waiting;
    if (waiting) waiting.postMessage('activate-now');
  },

  wd_install_state__deps: ['$WD'],
  wd_install_state: function () {
    const b = WD.boot();
    const state = b && b.installState ? b.installState() : null;
    return state ? WD.str(state) : 0;
  },
  wd_prompt_install__deps: ['$WD'],
  wd_prompt_install: function () { const b = WD.boot(); if (b && b.promptInstall) b.promptInstall(); },
  wd_desktop_like__deps: ['$WD'],
  wd_desktop_like: function () { const b = WD.boot(); return b && b.isDesktopLike() ? 1 : 0; },
  wd_small_touch__deps: ['$WD'],
  wd_small_touch: function () { const b = WD.boot(); return b && b.isSmallTouch() ? 1 : 0; },

  // 1: add the entry that holds the back button; 2: take it away without a back action.
  wd_history__deps: ['$WD'],
  wd_history: function (op) {
    if (op === 1 && !WD.held) {
      history.pushState({ cinderwick: true }, '');
      WD.held = true;
    } else if (op === 2 && WD.held) {
      WD.held = false;
      if (history.state && history.state.cinderwick) { WD.silent = true; history.back(); }
    }
  },

  wd_wake__deps: ['$WD'],
  wd_wake: function (on) {
    WD.wakeWanted = !!on;
    if (WD.wakeWanted) WD.awake();
    else if (WD.lock && WD.lock !== 'asking') { WD.lock.release().catch(() => {}); WD.lock = null; }
  },

  wd_fullscreen__deps: ['$WD'],
  wd_fullscreen: function () {
    const b = WD.boot();
    if ((b && b.isStandalone()) || document.fullscreenElement || !document.documentElement.requestFullscreen) return;
    document.documentElement.requestFullscreen({ navigationUI: 'hide' })
      .then(() => (screen.orientation && screen.orientation.lock ? screen.orientation.lock('portrait') : null))
      .catch(() => {}); // failures are ignored
  },

  wd_offline_status__deps: ['$WD'],
  wd_offline_status: function (statePtr, done, total) {
    WD.offline = { state: UTF8ToString(statePtr), done, total };
  },
});
