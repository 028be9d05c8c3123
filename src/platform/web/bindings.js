// The browser side of the web platform: the few things C++ cannot reach
// directly (canvas text, image decoding, fetch, storage, page events). Each
// function is called from web_platform.cpp; answers come back through the
// exported jb_* functions.
mergeInto(LibraryManager.library, {
  $JB: {
    images: {}, nextImage: 1,
    fetches: {},
    canvas: null, container: null, blocker: null, loseExt: null,
    textCanvas: null, textCtx: null, regionCanvas: null, regionCtx: null,
    str: function (s) {
      const n = lengthBytesUTF8(s) + 1;
      const p = Module['_malloc'](n);
      stringToUTF8(s, p, n);
      return p;
    },
    css: function (rgb) { return '#' + (rgb >>> 0).toString(16).padStart(6, '0'); },
    font: function (f) { return (f.italic ? 'italic ' : '') + f.weight + ' ' + f.size + 'px ' + f.family; },
    text2d: function () {
      if (!JB.textCtx) {
        JB.textCanvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
        JB.textCtx = JB.textCanvas.getContext('2d', { willReadFrequently: false });
      }
      return JB.textCtx;
    },
    // A canvas that only grows, for texts painted into a rectangle of a shared
    // page: resizing a canvas per text would reallocate it every time.
    region2d: function (w, h) {
      if (!JB.regionCtx) {
        JB.regionCanvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(256, 64) : document.createElement('canvas');
        JB.regionCtx = JB.regionCanvas.getContext('2d', { willReadFrequently: false });
      }
      const cv = JB.regionCanvas;
      if (cv.width < w || cv.height < h) {
        cv.width = Math.max(cv.width, Math.ceil(w / 64) * 64);
        cv.height = Math.max(cv.height, Math.ceil(h / 64) * 64);
      }
      return JB.regionCtx;
    },
    size: function () {
      const c = JB.container;
      let w = c ? c.clientWidth : 0, h = c ? c.clientHeight : 0;
      if (!w || !h) { w = window.innerWidth; h = window.innerHeight; }
      return [w, h];
    },
    insets: function () {
      // A hidden, fixed element whose padding is the safe-area insets.
      let probe = JB.insetProbe;
      if (!probe) {
        probe = JB.insetProbe = document.createElement('div');
        probe.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
          'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
      }
      const s = getComputedStyle(probe);
      const px = (v) => Math.max(0, parseFloat(v) || 0);
      return [px(s.paddingTop), px(s.paddingRight), px(s.paddingBottom), px(s.paddingLeft)];
    },
    sendResize: function () {
      const [w, h] = JB.size();
      const [t, r, b, l] = JB.insets();
      Module['_jb_resize'](w, h, t, r, b, l, window.devicePixelRatio || 1);
    },
  },

  jb_create_canvas__deps: ['$JB'],
  jb_create_canvas: function (id) {
    const container = document.getElementById('app') || document.body;
    JB.container = container;
    const canvas = document.createElement('canvas');
    canvas.id = UTF8ToString(id);
    canvas.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;touch-action:none;display:block';
    container.appendChild(canvas);
    JB.canvas = canvas;
    const blocker = document.createElement('div');
    blocker.style.cssText = 'position:absolute;inset:0;display:none;touch-action:none;z-index:5';
    container.appendChild(blocker);
    JB.blocker = blocker;
    canvas.addEventListener('webglcontextlost', (e) => { e.preventDefault(); Module['_jb_context'](1); }, false);
    canvas.addEventListener('webglcontextrestored', () => { Module['_jb_context'](0); }, false);
  },

  jb_listen__deps: ['$JB'],
  jb_listen: function () {
    const canvas = JB.canvas;
    const at = (e) => { const r = canvas.getBoundingClientRect(); return [e.clientX - r.left, e.clientY - r.top]; };
    const kinds = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3 };
    for (const type of Object.keys(kinds)) {
      const target = type === 'pointerdown' ? canvas : window;
      target.addEventListener(type, (e) => {
        const [x, y] = at(e);
        if (type === 'pointerdown' && canvas.setPointerCapture) { try { canvas.setPointerCapture(e.pointerId); } catch (_) {} }
        Module['_jb_pointer'](kinds[type], e.pointerId, x, y, e.button, e.isPrimary ? 1 : 0);
      }, { capture: true, passive: true });
    }
    canvas.addEventListener('wheel', (e) => {
      const [x, y] = at(e);
      const k = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 400 : 1;
      Module['_jb_wheel'](x, y, e.deltaX * k, e.deltaY * k);
    }, { capture: true, passive: true });
    window.addEventListener('keydown', (e) => {
      const key = JB.str(e.key), code = JB.str(e.code);
      Module['_jb_key'](key, code, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) | (e.repeat ? 16 : 0));
    }, { capture: true, passive: true });
    document.addEventListener('visibilitychange', () => Module['_jb_visibility'](document.hidden ? 0 : 1));
    window.addEventListener('pagehide', () => Module['_jb_unload']());
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(() => JB.sendResize()).observe(JB.container);
    window.addEventListener('resize', () => JB.sendResize());
  },

  jb_page_size__deps: ['$JB'],
  jb_page_size: function (out) {
    const [w, h] = JB.size();
    const [t, r, b, l] = JB.insets();
    const f = out >> 2;
    HEAPF32[f] = w; HEAPF32[f + 1] = h; HEAPF32[f + 2] = t; HEAPF32[f + 3] = r;
    HEAPF32[f + 4] = b; HEAPF32[f + 5] = l; HEAPF32[f + 6] = window.devicePixelRatio || 1;
  },
  jb_coarse_pointer: function () { return matchMedia('(pointer: coarse)').matches ? 1 : 0; },
  jb_visible: function () { return document.hidden ? 0 : 1; },
  jb_block_input__deps: ['$JB'],
  jb_block_input: function (on) { if (JB.blocker) JB.blocker.style.display = on ? 'block' : 'none'; },
  jb_set_cursor__deps: ['$JB'],
  jb_set_cursor: function (cursor) { if (JB.canvas) JB.canvas.style.cursor = UTF8ToString(cursor) || 'default'; },
  jb_set_canvas_size__deps: ['$JB'],
  jb_set_canvas_size: function (w, h) { if (JB.canvas) { JB.canvas.width = w; JB.canvas.height = h; } },

  // ---- text
  jb_text_measure__deps: ['$JB'],
  jb_text_measure: function (font, text, spacing) {
    const ctx = JB.text2d();
    ctx.font = UTF8ToString(font);
    if ('letterSpacing' in ctx) { ctx.letterSpacing = spacing + 'px'; return ctx.measureText(UTF8ToString(text)).width; }
    const s = UTF8ToString(text);
    return ctx.measureText(s).width + spacing * [...s].length;
  },
  jb_text_metrics__deps: ['$JB'],
  jb_text_metrics: function (font, out) {
    const ctx = JB.text2d();
    ctx.font = UTF8ToString(font);
    if ('letterSpacing' in ctx) ctx.letterSpacing = '0px';
    const m = ctx.measureText('|ÉqÅgy');
    const size = parseFloat(/(\d+(\.\d+)?)px/.exec(ctx.font) ? /(\d+(\.\d+)?)px/.exec(ctx.font)[1] : 16);
    HEAPF32[out >> 2] = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : size * 0.8;
    HEAPF32[(out >> 2) + 1] = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : size * 0.2;
  },
  jb_text_raster__deps: ['$JB'],
  // Paints a text job and uploads it: the whole texture, or (region) only the
  // w x h rectangle at (x, y) of a page that already has its storage.
  jb_text_raster: function (glName, x, y, w, h, region, json) {
    const job = JSON.parse(UTF8ToString(json));
    let ctx, cv;
    if (region) {
      ctx = JB.region2d(w, h);
      cv = JB.regionCanvas;
      ctx.clearRect(0, 0, w, h);
      // Nothing may spill past the rectangle: only it is cleared next time.
      ctx.save();
      ctx.beginPath();
      ctx.rect(0, 0, w, h);
      ctx.clip();
    } else {
      ctx = JB.text2d();
      cv = JB.textCanvas;
      if (cv.width !== w || cv.height !== h) { cv.width = w; cv.height = h; } else ctx.clearRect(0, 0, w, h);
    }
    const p = job.paint;
    ctx.textBaseline = 'alphabetic';
    ctx.lineJoin = 'round';
    ctx.miterLimit = 10;
    const drawRuns = (shadowPass) => {
      for (const r of job.runs) {
        // No wider than the layout measured it (half a pixel spare): hinting
        // may draw a size wider than the measured size scaled.
        const most = r.width > 0 ? r.width + 0.5 : undefined;
        ctx.font = JB.font(r.font);
        if ('letterSpacing' in ctx) ctx.letterSpacing = r.spacing + 'px';
        // A marked run may carry a stroke of its own.
        const own = r.strokeWidth >= 0;
        const strokeWidth = own ? r.strokeWidth : p.strokeWidth;
        if (strokeWidth > 0) {
          ctx.lineWidth = strokeWidth;
          ctx.strokeStyle = shadowPass ? JB.css(p.shadowColor) : JB.css(own ? r.stroke : p.stroke);
          ctx.strokeText(r.text, r.x, r.y, most);
        }
        if (shadowPass) ctx.fillStyle = JB.css(p.shadowColor);
        else if (r.fade) {
          // The fill colour down to the middle, then fading to the fade colour at the bottom.
          const g = ctx.createLinearGradient(0, r.fade.top, 0, r.fade.bottom);
          g.addColorStop(0, JB.css(r.fill));
          g.addColorStop(0.5, JB.css(r.fill));
          g.addColorStop(1, JB.css(r.fade.color));
          ctx.fillStyle = g;
        } else ctx.fillStyle = JB.css(r.fill);
        ctx.fillText(r.text, r.x, r.y, most);
      }
    };
    if (p.shadow) {
      // Only the shadow should show: the text is drawn far off the canvas and
      // its shadow cast back onto it (shadow offsets ignore the transform).
      const far = 100000;
      ctx.save();
      ctx.globalAlpha = p.shadowAlpha;
      ctx.shadowColor = JB.css(p.shadowColor);
      ctx.shadowBlur = p.shadowBlur;
      ctx.translate(-far, 0);
      ctx.shadowOffsetX = p.shadowDx + far;
      ctx.shadowOffsetY = p.shadowDy;
      drawRuns(true);
      ctx.restore();
    }
    drawRuns(false);
    if (region) ctx.restore();
    const gl = GLctx;
    gl.bindTexture(gl.TEXTURE_2D, GL.textures[glName]);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    if (region) gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, w, h, gl.RGBA, gl.UNSIGNED_BYTE, cv);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, cv);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  },

  // ---- images
  jb_upload_image__deps: ['$JB'],
  jb_upload_image: function (glName, image) {
    const img = JB.images[image];
    if (!img) return;
    const gl = GLctx;
    gl.bindTexture(gl.TEXTURE_2D, GL.textures[glName]);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, img);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  },
  jb_decode_image__deps: ['$JB'],
  jb_decode_image: function (req, ptr, len) {
    const bytes = HEAPU8.slice(ptr, ptr + len);
    const type = bytes[0] === 0x89 ? 'image/png' : 'image/webp';
    createImageBitmap(new Blob([bytes], { type }), { premultiplyAlpha: 'premultiply' }).then((img) => {
      const id = JB.nextImage++;
      JB.images[id] = img;
      Module['_jb_decode_done'](req, id, img.width, img.height, 0);
    }, (err) => {
      Module['_jb_decode_done'](req, 0, 0, 0, JB.str(String(err && err.message || err)));
    });
  },
  jb_release_image__deps: ['$JB'],
  jb_release_image: function (image) {
    const img = JB.images[image];
    if (img && img.close) img.close();
    delete JB.images[image];
  },

  // ---- files
  jb_fetch__deps: ['$JB'],
  jb_fetch: function (req, urlPtr, prefetched) {
    const url = new URL(UTF8ToString(urlPtr), location.href).href;
    const done = (status, buf, err) => {
      if (!(req in JB.fetches)) return;  // aborted
      delete JB.fetches[req];
      let p = 0, n = 0;
      if (buf) { n = buf.byteLength; p = Module['_malloc'](Math.max(1, n)); HEAPU8.set(new Uint8Array(buf), p); }
      Module['_jb_fetch_done'](req, status, p, n, err ? JB.str(err) : 0);
    };
    const ctl = typeof AbortController !== 'undefined' ? new AbortController() : null;
    JB.fetches[req] = ctl;
    const shared = globalThis.__titleArt;
    if (prefetched && shared && shared.has && shared.has(url)) {
      // The boot step's prefetch: its result is the file's bytes, or its failure.
      const pending = shared.get(url);
      shared.delete(url);
      Promise.resolve(pending).then((b) => done(200, b instanceof ArrayBuffer ? b : b.buffer || b, null),
        (e) => { const m = /HTTP (\d+)/.exec(String(e && e.message || e)); done(m ? +m[1] : 0, null, m ? null : String(e && e.message || e)); });
      return;
    }
    // An abort can land while the body is still being read, so the body's
    // failure is caught along with the request's; done() ignores either once
    // the request has been aborted.
    fetch(url, ctl ? { signal: ctl.signal } : {})
      .then(async (r) => {
        if (!r.ok) return done(r.status, null, null);
        done(r.status, await r.arrayBuffer(), null);
      })
      .catch((e) => done(0, null, String(e && e.message || e)));
  },
  jb_abort__deps: ['$JB'],
  jb_abort: function (req) {
    if (!(req in JB.fetches)) return;
    const ctl = JB.fetches[req];
    delete JB.fetches[req];
    if (ctl) ctl.abort();
    Module['_jb_fetch_done'](req, 0, 0, 0, JB.str('aborted'));
  },
  jb_absolute: function (path) { return JB.str(new URL(UTF8ToString(path), location.href).href); },
  jb_absolute__deps: ['$JB'],

  // ---- storage
  jb_storage__deps: ['$JB'],
  jb_storage: function (op, keyPtr, valuePtr) {
    // op 0 get, 1 set, 2 remove, 3 keys (joined by \n). Answers a malloc'd string: "+value", "-" (none) or "!error".
    try {
      const key = keyPtr ? UTF8ToString(keyPtr) : '';
      if (op === 0) { const v = localStorage.getItem(key); return JB.str(v === null ? '-' : '+' + v); }
      if (op === 1) { localStorage.setItem(key, UTF8ToString(valuePtr)); return JB.str('+'); }
      if (op === 2) { localStorage.removeItem(key); return JB.str('+'); }
      const keys = []; for (let i = 0; i < localStorage.length; i++) keys.push(localStorage.key(i));
      return JB.str('+' + keys.join('\n'));
    } catch (e) {
      return JB.str('!' + (e && e.name ? e.name + ': ' : '') + (e && e.message || e));
    }
  },

  // ---- tasks and the page
  jb_microtask: function (id) { queueMicrotask(() => Module['_jb_task'](id, 1)); },
  jb_idle: function (id, timeout) {
    if (typeof requestIdleCallback === 'function') return requestIdleCallback(() => Module['_jb_task'](id, 1), { timeout });
    return -setTimeout(() => Module['_jb_task'](id, 1), Math.min(timeout, 500));
  },
  jb_cancel_idle: function (handle) { if (handle < 0) clearTimeout(-handle); else if (typeof cancelIdleCallback === 'function') cancelIdleCallback(handle); },
  jb_load_font: function (id, font) {
    const f = UTF8ToString(font);
    if (!document.fonts || !document.fonts.load) { Module['_jb_task'](id, 0); return; }
    document.fonts.load(f).then((faces) => Module['_jb_task'](id, faces && faces.length ? 1 : 0), () => Module['_jb_task'](id, 0));
  },
  jb_clipboard: function (id, text) {
    const t = UTF8ToString(text);
    const ok = () => Module['_jb_task'](id, 1), bad = () => Module['_jb_task'](id, 0);
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(t).then(ok, bad); else bad();
  },
  jb_log: function (level, text) {
    const t = UTF8ToString(text);
    if (level === 0) console.debug(t); else if (level === 1) console.warn(t); else console.error(t);
  },
  jb_iso_time__deps: ['$JB'],
  jb_iso_time: function () { return JB.str(new Date().toISOString()); },
  jb_probe_webgl__deps: ['$JB'],
  jb_probe_webgl: function () {
    let rows;
    try {
      const c = document.createElement('canvas');
      let gl = c.getContext('webgl2'), v = '2';
      if (!gl) { gl = c.getContext('webgl'); v = '1'; }
      if (!gl) rows = [['WebGL', 'none']];
      else {
        const dbg = gl.getExtension('WEBGL_debug_renderer_info');
        rows = [['WebGL', v],
          ['GPU vendor', String(dbg ? gl.getParameter(dbg.UNMASKED_VENDOR_WEBGL) : gl.getParameter(gl.VENDOR))],
          ['GPU', String(dbg ? gl.getParameter(dbg.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER))],
          ['Max texture', gl.getParameter(gl.MAX_TEXTURE_SIZE) + ' px']];
        const lose = gl.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();
      }
    } catch (e) {
      rows = [['WebGL', "couldn't ask (" + (e && e.message || e) + ')']];
    }
    return JB.str(JSON.stringify(rows));
  },
  jb_lose_context__deps: ['$JB'],
  jb_lose_context: function (lose) {
    if (!JB.loseExt) JB.loseExt = GLctx.getExtension('WEBGL_lose_context');
    if (!JB.loseExt) return;
    if (lose) JB.loseExt.loseContext(); else JB.loseExt.restoreContext();
  },

  // ---- the art-retry button: shown over the middle of the screen when a scene's art cannot load
  jb_retry_button__deps: ['$JB'],
  jb_retry_button: function (show, id) {
    let b = JB.retry;
    if (!b) {
      b = JB.retry = document.createElement('button');
      b.id = 'art-retry';
      b.textContent = 'Unable to load this scene. Tap to retry.';
      b.style.cssText = 'position:absolute;top:35%;bottom:35%;left:10%;right:10%;display:none;z-index:6;' +
        'background:#382d32;color:#fff7e4;border:2px solid #d6ac53;border-radius:12px;' +
        'font:20px sans-serif;padding:24px;cursor:pointer';
      b.addEventListener('click', () => { const t = JB.retryTask; JB.retryTask = 0; if (t) Module['_jb_task'](t, 1); });
      (JB.container || document.body).appendChild(b);
    }
    JB.retryTask = id;
    b.style.display = show ? 'block' : 'none';
  },
  jb_query__deps: ['$JB'],
  jb_query: function (name) {
    const v = new URLSearchParams(location.search).get(UTF8ToString(name));
    return JB.str(v === null ? '' : v);
  },

  // ---- the boot handle (Module.bootHandle, set by Module.start)
  jb_boot: function (op, id) {
    const h = Module['bootHandle'];
    if (op === 0) return h ? 1 : 0;
    if (!h) return 0;
    if (op === 1) { if (h.ready) h.ready(); return 1; }
    if (op === 2) { if (h.onReveal) h.onReveal(() => Module['_jb_task'](id, 1)); return 1; }
    if (op === 3) { if (h.onShown) h.onShown(() => Module['_jb_task'](id, 1)); return 1; }
    if (op === 4) return h.context ? 1 : 0;
    if (op === 5) return typeof globalThis.hostBridge !== 'undefined' && globalThis.hostBridge ? 1 : 0;
    const b = globalThis.jamboreeBoot;
    if (op === 6) return b && b.isDesktopLike() ? 1 : 0;
    if (op === 7) { if (b) b.hostQuit().catch(() => {}); return 1; }
    return 0;
  },
});
