// The browser side of the object database (IndexedDB) and of gzip
// (CompressionStream / DecompressionStream). Called from object_database.cpp;
// answers go back through the exported jb_db_* and jb_gzip_done functions,
// always from a later task or microtask, never inside the call.
mergeInto(LibraryManager.library, {
  $JBDB: {
    conns: {},    // connection handle -> IDBDatabase
    opening: {},  // connection handle -> the open request it waits for
    staged: [],   // stores of the next open, or writes of the next batch
    str: function (s) {
      const n = lengthBytesUTF8(s) + 1;
      const p = Module['_malloc'](n);
      stringToUTF8(s, p, n);
      return p;
    },
    bytes: function (u8) {
      const p = Module['_malloc'](Math.max(1, u8.length));
      HEAPU8.set(u8, p);
      return p;
    },
    err: function (e, fallback) {
      if (!e) return fallback || 'UnknownError';
      return (e.name ? e.name + ': ' : '') + (e.message || String(e));
    },
    later: function (fn) { Promise.resolve().then(fn); },
    // A stored value as bytes: ours are ArrayBuffers; text and other values
    // written by someone else come back as their UTF-8 (JSON) text.
    toBytes: function (v) {
      if (v instanceof ArrayBuffer) return new Uint8Array(v);
      if (ArrayBuffer.isView(v)) return new Uint8Array(v.buffer, v.byteOffset, v.byteLength);
      if (typeof v === 'string') return new TextEncoder().encode(v);
      return new TextEncoder().encode(JSON.stringify(v) || '');
    },
    // The browser closed a connection by itself.
    lost: function (handle, db, reason) {
      if (JBDB.conns[handle] !== db) return;
      delete JBDB.conns[handle];
      Module['_jb_db_closed'](handle, JBDB.str(reason));
    },
    done: function (req, error) { Module['_jb_db_done'](req, error === null ? 0 : JBDB.str(error)); },
  },

  jb_db_stage_store__deps: ['$JBDB'],
  jb_db_stage_store: function (name) { JBDB.staged.push(UTF8ToString(name)); },

  jb_db_stage_write__deps: ['$JBDB'],
  jb_db_stage_write: function (kind, store, key, ptr, len) {
    // kind 0 put, 1 remove, 2 clear. Values are kept as ArrayBuffers of their own.
    JBDB.staged.push({ kind, store: UTF8ToString(store), key: key ? UTF8ToString(key) : '',
      value: kind === 0 ? HEAPU8.slice(ptr, ptr + len).buffer : null });
  },

  jb_db_open__deps: ['$JBDB'],
  jb_db_open: function (handle, req, namePtr, version) {
    const name = UTF8ToString(namePtr);
    const stores = JBDB.staged;
    JBDB.staged = [];
    let settled = false;
    const answer = (reason) => {
      if (settled) return;
      settled = true;
      Module['_jb_db_opened'](handle, req, reason === null ? 0 : JBDB.str(reason));
    };
    let factory = null;
    try {
      factory = globalThis.indexedDB;
    } catch (e) {  // storage denied to this page
      JBDB.later(() => answer(JBDB.err(e)));
      return;
    }
    if (!factory) { JBDB.later(() => answer('absent')); return; }
    let request;
    try {
      request = factory.open(name, version);
    } catch (e) {  // a bad version, or a browser mode without databases
      JBDB.later(() => answer(JBDB.err(e)));
      return;
    }
    JBDB.opening[handle] = request;
    request.onupgradeneeded = () => {
      const db = request.result;
      try {
        for (const s of stores) if (!db.objectStoreNames.contains(s)) db.createObjectStore(s);
      } catch (e) {
        request.transaction.abort();  // the open fails with an AbortError
      }
    };
    // Another connection at an older version would not close. The request may
    // still succeed later; by then the caller has gone on without us.
    request.onblocked = () => answer('blocked');
    request.onerror = (e) => {
      if (e && e.preventDefault) e.preventDefault();
      if (JBDB.opening[handle] === request) delete JBDB.opening[handle];
      answer(JBDB.err(request.error, 'UnknownError: the database could not be opened'));
    };
    request.onsuccess = () => {
      const db = request.result;
      const wanted = JBDB.opening[handle] === request;
      if (wanted) delete JBDB.opening[handle];
      if (!wanted) { db.close(); answer('AbortError: the connection was closed before it opened'); return; }
      if (settled) { db.close(); return; }
      JBDB.conns[handle] = db;
      // A newer version is being opened elsewhere: step aside so it can upgrade.
      db.onversionchange = () => { db.close(); JBDB.lost(handle, db, 'versionchange'); };
      db.onclose = () => JBDB.lost(handle, db, 'close');
      answer(null);
    };
  },

  jb_db_close__deps: ['$JBDB'],
  jb_db_close: function (handle) {
    delete JBDB.opening[handle];
    const db = JBDB.conns[handle];
    delete JBDB.conns[handle];
    if (db) db.close();
  },

  jb_db_refuse__deps: ['$JBDB'],
  jb_db_refuse: function (req, error) {
    const message = UTF8ToString(error);
    JBDB.later(() => JBDB.done(req, message));
  },

  jb_db_write__deps: ['$JBDB'],
  jb_db_write: function (handle, req) {
    const writes = JBDB.staged;
    JBDB.staged = [];
    let settled = false;
    const finish = (error) => { if (!settled) { settled = true; JBDB.done(req, error); } };
    const db = JBDB.conns[handle];
    if (!db) { JBDB.later(() => finish('InvalidStateError: the database is not open')); return; }
    if (!writes.length) { JBDB.later(() => finish(null)); return; }
    const stores = [...new Set(writes.map((w) => w.store))];
    let tx;
    try {
      tx = db.transaction(stores, 'readwrite');
      tx.oncomplete = () => finish(null);
      tx.onabort = () => finish(JBDB.err(tx.error, 'AbortError: the transaction was aborted'));
      for (const w of writes) {
        const s = tx.objectStore(w.store);
        if (w.kind === 0) s.put(w.value, w.key);
        else if (w.kind === 1) s.delete(w.key);
        else s.clear();
      }
    } catch (e) {
      const message = JBDB.err(e);
      if (tx) { try { tx.abort(); } catch (_) {} }
      JBDB.later(() => finish(message));
    }
  },

  jb_db_read__deps: ['$JBDB'],
  jb_db_read: function (handle, req, kind, storePtr, keyPtr) {
    // kind 0 get, 1 getAll (keys and values), 2 keys, 3 count.
    const store = UTF8ToString(storePtr);
    const key = keyPtr ? UTF8ToString(keyPtr) : '';
    let settled = false;
    const finish = (error) => { if (!settled) { settled = true; JBDB.done(req, error); } };
    const db = JBDB.conns[handle];
    if (!db) { JBDB.later(() => finish('InvalidStateError: the database is not open')); return; }
    try {
      const tx = db.transaction(store, 'readonly');
      const s = tx.objectStore(store);
      let answer;
      if (kind === 0) { const r = s.get(key); answer = () => [[key, r.result]]; }
      else if (kind === 1) { const k = s.getAllKeys(), v = s.getAll(); answer = () => k.result.map((x, i) => [x, v.result[i]]); }
      else if (kind === 2) { const k = s.getAllKeys(); answer = () => k.result.map((x) => [x, undefined]); }
      else { const c = s.count(); answer = () => c.result; }
      tx.oncomplete = () => {
        if (settled) return;
        const result = answer();
        if (kind === 3) Module['_jb_db_count'](req, result);
        else for (const [k, v] of result) {
          if (kind === 0 && v === undefined) continue;  // no such record
          const bytes = kind === 2 ? null : JBDB.toBytes(v);
          Module['_jb_db_record'](req, JBDB.str(String(k)), bytes ? JBDB.bytes(bytes) : 0, bytes ? bytes.length : 0);
        }
        finish(null);
      };
      tx.onabort = () => finish(JBDB.err(tx.error, 'AbortError: the transaction was aborted'));
    } catch (e) {
      const message = JBDB.err(e);
      JBDB.later(() => finish(message));
    }
  },

  jb_gzip_available: function () {
    return typeof CompressionStream === 'function' && typeof DecompressionStream === 'function' ? 1 : 0;
  },

  jb_gzip__deps: ['$JBDB'],
  jb_gzip: function (req, decompress, ptr, len) {
    const input = HEAPU8.slice(ptr, ptr + len);
    const done = (buf, error) => {
      const u8 = buf ? new Uint8Array(buf) : null;
      Module['_jb_gzip_done'](req, u8 ? JBDB.bytes(u8) : 0, u8 ? u8.length : 0, error === null ? 0 : JBDB.str(error));
    };
    const Stream = decompress ? globalThis.DecompressionStream : globalThis.CompressionStream;
    if (typeof Stream !== 'function') { JBDB.later(() => done(null, 'unavailable')); return; }
    let piped;
    try {
      piped = new Blob([input]).stream().pipeThrough(new Stream('gzip'));
    } catch (e) {
      const message = 'gzip: ' + JBDB.err(e);
      JBDB.later(() => done(null, message));
      return;
    }
    new Response(piped).arrayBuffer().then((b) => done(b, null), (e) => done(null, 'gzip: ' + JBDB.err(e)));
  },
});
