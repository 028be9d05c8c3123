// The browser side of the web platform's sound: the browser's own audio
// graph, its objects kept in a handle table by number. Calls that the
// browser refuses are logged and survived. Answers come back through the
// exported ja_* functions (web_audio.cpp).
mergeInto(LibraryManager.library, {
  $JA: {
    objs: {}, next: 1, bootTaken: false,
    params: ['gain', 'playbackRate', 'detune', 'frequency', 'Q', 'pan', 'delayTime', 'threshold', 'knee', 'ratio',
      'attack', 'release'],
    oscTypes: ['sine', 'square', 'sawtooth', 'triangle'],
    filterTypes: ['lowpass', 'highpass', 'bandpass', 'lowshelf', 'highshelf', 'peaking', 'notch', 'allpass'],
    put: function (o) { const id = JA.next++; JA.objs[id] = o; return id; },
    state: function (s) { return s === 'running' ? 1 : s === 'closed' ? 2 : 0; },
    guard: function (what, fn, fallback) {
      try { return fn(); } catch (e) { console.warn('audio: ' + what + ': ' + (e && e.message || e)); return fallback; }
    },
    param: function (node, kind) {
      const n = JA.objs[node];
      // A biquad's gain is its own param; every other kind reads by name.
      return n ? n[JA.params[kind]] : null;
    },
    str: function (s) {
      const n = lengthBytesUTF8(s) + 1;
      const p = Module['_malloc'](n);
      stringToUTF8(s, p, n);
      return p;
    },
  },

  // ---- contexts
  ja_context_new__deps: ['$JA'],
  ja_context_new: function (hint) {
    const C = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!C) return 0;
    return JA.guard('new AudioContext', () => JA.put(new C({ latencyHint: ['interactive', 'balanced', 'playback'][hint] })), 0);
  },
  ja_context_boot__deps: ['$JA'],
  ja_context_boot: function () {
    const h = Module['bootHandle'];
    if (JA.bootTaken || !h || !h.context) return 0;
    JA.bootTaken = true;
    return JA.put(h.context);
  },
  ja_context_offline__deps: ['$JA'],
  ja_context_offline: function (channels, length, rate) {
    const C = globalThis.OfflineAudioContext || globalThis.webkitOfflineAudioContext;
    if (!C) return 0;
    return JA.guard('new OfflineAudioContext', () => JA.put(new C(channels, length, rate)), 0);
  },
  ja_context_state__deps: ['$JA'],
  ja_context_state: function (ctx) { const c = JA.objs[ctx]; return c ? JA.state(c.state) : 2; },
  ja_context_time__deps: ['$JA'],
  ja_context_time: function (ctx) { const c = JA.objs[ctx]; return c ? c.currentTime : 0; },
  ja_context_rate__deps: ['$JA'],
  ja_context_rate: function (ctx) { const c = JA.objs[ctx]; return c ? c.sampleRate : 0; },
  ja_context_length__deps: ['$JA'],
  ja_context_length: function (ctx) { const c = JA.objs[ctx]; return c && c.length ? c.length : 0; },
  ja_context_op__deps: ['$JA'],
  ja_context_op: function (ctx, op, task) {
    // op 0 resume (answers 1 when running), 1 suspend, 2 close.
    const c = JA.objs[ctx];
    const answer = (v) => Module['_ja_answer'](task, v);
    if (!c) { answer(0); return; }
    const run = op === 0 ? () => c.resume() : op === 1 ? () => c.suspend() : () => c.close();
    let p;
    try { p = run(); } catch (e) { console.warn('audio: context: ' + (e && e.message || e)); answer(0); return; }
    Promise.resolve(p).then(() => answer(op === 0 ? (c.state === 'running' ? 1 : 0) : 1),
      (e) => { console.warn('audio: context: ' + (e && e.message || e)); answer(0); });
  },
  ja_context_listen__deps: ['$JA'],
  ja_context_listen: function (ctx, listener) {
    const c = JA.objs[ctx];
    if (c) c.addEventListener('statechange', () => Module['_ja_state'](listener, JA.state(c.state)));
  },
  ja_context_render__deps: ['$JA'],
  ja_context_render: function (ctx, task) {
    const c = JA.objs[ctx];
    const fail = (e) => { console.warn('audio: render: ' + (e && e.message || e)); Module['_ja_answer'](task, 0); };
    if (!c) { fail('no context'); return; }
    try { c.startRendering().then((b) => Module['_ja_answer'](task, JA.put(b)), fail); } catch (e) { fail(e); }
  },
  ja_destination__deps: ['$JA'],
  ja_destination: function (ctx) { const c = JA.objs[ctx]; return c ? JA.put(c.destination) : 0; },

  // ---- nodes
  ja_node_new__deps: ['$JA'],
  ja_node_new: function (ctx, kind, option) {
    const c = JA.objs[ctx];
    if (!c) return 0;
    return JA.guard('create node', () => {
      switch (kind) {
        case 1: return JA.put(c.createGain());
        case 2: return JA.put(c.createBufferSource());
        case 3: return JA.put(c.createOscillator());
        case 4: return JA.put(c.createBiquadFilter());
        case 5: return JA.put(c.createStereoPanner());
        case 6: return JA.put(c.createDelay(option));
        case 7: return JA.put(c.createWaveShaper());
        case 8: return JA.put(c.createConvolver());
        case 9: return JA.put(c.createDynamicsCompressor());
      }
      return 0;
    }, 0);
  },
  ja_release__deps: ['$JA'],
  ja_release: function (id) { delete JA.objs[id]; },
  ja_connect__deps: ['$JA'],
  ja_connect: function (a, b, input) {
    JA.guard('connect', () => JA.objs[a].connect(JA.objs[b], 0, input));
  },
  ja_connect_param__deps: ['$JA'],
  ja_connect_param: function (a, b, kind) {
    JA.guard('connect', () => JA.objs[a].connect(JA.param(b, kind)));
  },
  ja_disconnect__deps: ['$JA'],
  ja_disconnect: function (a, b) {
    // Disconnecting what is not connected is not worth a warning.
    try { if (b) JA.objs[a].disconnect(JA.objs[b]); else JA.objs[a].disconnect(); } catch (_) {}
  },
  ja_disconnect_param__deps: ['$JA'],
  ja_disconnect_param: function (a, b, kind) {
    try { JA.objs[a].disconnect(JA.param(b, kind)); } catch (_) {}
  },
  ja_schedule__deps: ['$JA'],
  ja_schedule: function (node, kind, type, time, value, timeConstant, duration, curve, count) {
    const p = JA.param(node, kind);
    if (!p) return;
    JA.guard('schedule', () => {
      switch (type) {
        case 0: p.setValueAtTime(value, time); break;
        case 1: p.linearRampToValueAtTime(value, time); break;
        case 2: p.exponentialRampToValueAtTime(value, time); break;
        case 3: p.setTargetAtTime(value, time, timeConstant); break;
        case 4: p.setValueCurveAtTime(HEAPF32.slice(curve >> 2, (curve >> 2) + count), time, duration); break;
        case 5: p.cancelScheduledValues(time); break;
      }
    });
  },
  ja_param_value__deps: ['$JA'],
  ja_param_value: function (node, kind) { const p = JA.param(node, kind); return p ? p.value : 0; },
  ja_setting__deps: ['$JA'],
  ja_setting: function (node, setting, value) {
    const n = JA.objs[node];
    if (!n) return;
    JA.guard('setting', () => {
      switch (setting) {
        case 0: n.loop = value !== 0; break;
        case 1: n.loopStart = value; break;
        case 2: n.loopEnd = value; break;
        case 3: n.type = JA.oscTypes[value]; break;
        case 4: n.type = JA.filterTypes[value]; break;
        case 5: n.oversample = ['none', '2x', '4x'][value]; break;
        case 6: n.normalize = value !== 0; break;
      }
    });
  },
  ja_set_buffer__deps: ['$JA'],
  ja_set_buffer: function (node, buffer) {
    const n = JA.objs[node];
    if (n) JA.guard('buffer', () => { n.buffer = buffer ? JA.objs[buffer] : null; });
  },
  ja_set_curve__deps: ['$JA'],
  ja_set_curve: function (node, curve, count) {
    const n = JA.objs[node];
    if (n) JA.guard('curve', () => { n.curve = count ? HEAPF32.slice(curve >> 2, (curve >> 2) + count) : null; });
  },
  ja_start__deps: ['$JA'],
  ja_start: function (node, when, offset, duration) {
    const n = JA.objs[node];
    if (!n) return;
    JA.guard('start', () => {
      if (n instanceof OscillatorNode) n.start(when);
      else if (duration < 0) n.start(when, offset);
      else n.start(when, offset, duration);
    });
  },
  ja_stop__deps: ['$JA'],
  ja_stop: function (node, when) { const n = JA.objs[node]; if (n) JA.guard('stop', () => n.stop(when)); },
  ja_on_ended__deps: ['$JA'],
  ja_on_ended: function (node, task) {
    const n = JA.objs[node];
    if (n) n.onended = () => { n.onended = null; Module['_ja_answer'](task, 1); };
  },
  ja_reduction__deps: ['$JA'],
  ja_reduction: function (node) { const n = JA.objs[node]; return n ? n.reduction : 0; },

  // ---- buffers
  ja_buffer_new__deps: ['$JA'],
  ja_buffer_new: function (channels, length, rate) {
    return JA.guard('buffer', () => JA.put(new AudioBuffer({ numberOfChannels: channels, length: length, sampleRate: rate })), 0);
  },
  ja_buffer_write__deps: ['$JA'],
  ja_buffer_write: function (buffer, channel, data, count) {
    const b = JA.objs[buffer];
    if (b) b.copyToChannel(HEAPF32.subarray(data >> 2, (data >> 2) + count), channel);
  },
  ja_buffer_read__deps: ['$JA'],
  ja_buffer_read: function (buffer, channel, data, count) {
    const b = JA.objs[buffer];
    if (b) b.copyFromChannel(HEAPF32.subarray(data >> 2, (data >> 2) + count), channel);
  },
  ja_buffer_info__deps: ['$JA'],
  ja_buffer_info: function (buffer, out) {
    const b = JA.objs[buffer];
    HEAPF64[out >> 3] = b ? b.numberOfChannels : 0;
    HEAPF64[(out >> 3) + 1] = b ? b.length : 0;
    HEAPF64[(out >> 3) + 2] = b ? b.sampleRate : 0;
  },
  ja_decode__deps: ['$JA'],
  ja_decode: function (ctx, task, data, size) {
    const c = JA.objs[ctx];
    const fail = (e) => Module['_ja_decoded'](task, 0, JA.str('decodeAudioData: ' + (e && e.message || e || 'cannot decode')));
    if (!c) { fail('the context is gone'); return; }
    const bytes = HEAPU8.slice(data, data + size).buffer;
    try {
      c.decodeAudioData(bytes).then((b) => Module['_ja_decoded'](task, JA.put(b), 0), fail);
    } catch (e) { fail(e); }
  },

  // ---- media elements (the web's music): an element feeding a gain of its context
  ja_media_new__deps: ['$JA'],
  ja_media_new: function (gain) {
    const g = JA.objs[gain];
    if (!g || typeof Audio === 'undefined') return 0;
    return JA.guard('media element', () => {
      const el = new Audio();
      el.preload = 'auto';
      el.preservesPitch = el.mozPreservesPitch = el.webkitPreservesPitch = false;
      const source = g.context.createMediaElementSource(el);
      source.connect(g);
      return JA.put({ el, source });
    }, 0);
  },
  ja_media_src__deps: ['$JA'],
  ja_media_src: function (media, url) { const m = JA.objs[media]; if (m) m.el.src = UTF8ToString(url); },
  ja_media_play__deps: ['$JA'],
  ja_media_play: function (media, task) {
    const m = JA.objs[media];
    const answer = (e) => Module['_ja_played'](task, e ? JA.str(e) : 0);
    if (!m) { answer('the element is gone'); return; }
    let p;
    try { p = m.el.play(); } catch (e) { answer(e && e.name || 'Error'); return; }
    Promise.resolve(p).then(() => answer(''), (e) => answer(e && e.name || 'Error'));
  },
  ja_media_pause__deps: ['$JA'],
  ja_media_pause: function (media) { const m = JA.objs[media]; if (m) m.el.pause(); },
  ja_media_time__deps: ['$JA'],
  ja_media_time: function (media) { const m = JA.objs[media]; return m ? m.el.currentTime : 0; },
  ja_media_seek__deps: ['$JA'],
  ja_media_seek: function (media, s) { const m = JA.objs[media]; if (m) JA.guard('seek', () => { m.el.currentTime = s; }); },
  ja_media_rate__deps: ['$JA'],
  ja_media_rate: function (media, r) { const m = JA.objs[media]; if (m) JA.guard('rate', () => { m.el.playbackRate = r; }); },
  ja_media_loop__deps: ['$JA'],
  ja_media_loop: function (media, on) { const m = JA.objs[media]; if (m) m.el.loop = !!on; },
  ja_media_flags__deps: ['$JA'],
  ja_media_flags: function (media) {
    // 1: paused; 2: playing but waiting for data.
    const m = JA.objs[media];
    if (!m) return 1;
    return (m.el.paused ? 1 : 0) | (!m.el.paused && m.el.readyState < 3 ? 2 : 0);
  },
  ja_media_listen__deps: ['$JA'],
  ja_media_listen: function (media, listener) {
    const m = JA.objs[media];
    if (!m) return;
    ['playing', 'pause', 'waiting', 'seeked', 'ratechange', 'ended'].forEach((name, code) =>
      m.el.addEventListener(name, () => Module['_ja_media_event'](listener, code)));
    m.el.addEventListener('stalled', () => Module['_ja_media_event'](listener, 2));
  },
  ja_media_release__deps: ['$JA'],
  ja_media_release: function (media) {
    const m = JA.objs[media];
    if (!m) return;
    m.el.pause();
    m.el.removeAttribute('src');
    m.source.disconnect();
    delete JA.objs[media];
  },
});
