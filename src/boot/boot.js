// The boot module: the entry page's first script. It puts up nothing new (the
// dark boot cover is in the page already) but owns it: it suppresses the
// context menu, opens the audio context where sound may start at once,
// starts fetching the title's art pages, bridges the desktop host's three
// commands (with browser fallbacks), and hands the boot handle to the game.
//
// The game module is an ES module. It either exports `start(bootHandle)`, or
// its default export is the Emscripten factory: the boot module then calls it
// with { bootHandle } and calls the instance's `start(bootHandle)`.
//
// Every operation is also published, frozen, as globalThis.jamboreeBoot so
// that the game's C++ bindings can reach it.

// Filled in by the build (src/boot/CMakeLists.txt).
const ART_TITLE_PAGES = /*@ART_TITLE_PAGES@*/ {};
const ART_RESOLUTION = /*@ART_RESOLUTION@*/ 1;
const GAME_MODULE = '@GAME_MODULE@';

const ART_RESOLUTIONS = [0.5, 1, 2, 3];
const DESIGN_ASPECT = 390 / 844;

// --- the desktop host's bridge and its browser fallbacks ------------------

const bridge = () => globalThis.hostBridge;

export function isDesktop() {
  return !!bridge();
}

export function hostQuit() {
  if (isDesktop()) return bridge().invoke('quit', {}).then(() => undefined);
  window.close();
  return Promise.resolve();
}

export function hostOpenLink(url) {
  if (isDesktop()) return bridge().invoke('open_link', { url }).then(() => undefined, () => undefined);
  window.open(url, '_blank', 'noopener');
  return Promise.resolve();
}

const failureText = (error) => (error && typeof error === 'object' && 'message' in error ? error.message : String(error));

export async function hostDiagnostics() {
  if (!isDesktop()) return [];
  try {
    const rows = await bridge().invoke('diagnostics', {});
    if (!Array.isArray(rows)) throw new Error('the host answered without rows');
    return rows.map((row) => [String(row[0]), String(row[1])]);
  } catch (error) {
    return [['Desktop', `couldn't ask (${failureText(error)})`]];
  }
}

// --- where and how the page runs ------------------------------------------

const matches = (query) => typeof matchMedia === 'function' && matchMedia(query).matches;

export function canUseServiceWorker() {
  return !isDesktop() && 'serviceWorker' in navigator && globalThis.isSecureContext === true;
}

export function isStandalone() {
  return (
    matches('(display-mode: standalone)') ||
    (matches('(display-mode: fullscreen)') && !document.fullscreenElement) ||
    navigator.standalone === true
  );
}

export function isAppleDevice() {
  return /iPhone|iPad|iPod/.test(navigator.userAgent) || (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1);
}

export function isCoarsePointer() {
  return matches('(pointer: coarse)');
}

export function isSmallTouch() {
  return isCoarsePointer() && Math.min(screen.width, screen.height) < 600;
}

export function isDesktopLike() {
  return isStandalone() && !isAppleDevice() && !isSmallTouch() && matches('(pointer: fine)');
}

export function capPixelRatio(wanted) {
  return Math.min(wanted, isCoarsePointer() ? 1.5 : 2, globalThis.devicePixelRatio || 1);
}

// --- the install offer -----------------------------------------------------

let installOffer = null;
const installListeners = new Set();

function notifyInstall() {
  for (const listener of [...installListeners]) runListener(listener);
}

export function installState() {
  if (isDesktop() || isStandalone()) return null;
  if (installOffer) return 'prompt';
  if (isAppleDevice()) return 'apple';
  return null;
}

export function onInstallChange(listener) {
  installListeners.add(listener);
  return () => installListeners.delete(listener);
}

export async function promptInstall() {
  const offer = installOffer;
  if (!offer) return;
  installOffer = null; // an offer can be shown once
  try {
    await offer.prompt();
    await offer.userChoice;
  } catch {
    // a refused or failed offer changes nothing more
  }
  notifyInstall();
}

function watchInstallOffer() {
  globalThis.addEventListener('beforeinstallprompt', (event) => {
    event.preventDefault();
    installOffer = event;
    notifyInstall();
  });
  globalThis.addEventListener('appinstalled', () => {
    installOffer = null;
    notifyInstall();
  });
}

// --- art resolution and texture settings -----------------------------------

const query = (name) => new URLSearchParams(globalThis.location ? location.search : '').get(name);

export function textureQuality() {
  const value = query('textures');
  if (value === null || value === 'high') return 'high';
  if (value === 'low') return 'low';
  throw new Error('Texture quality must be high or low');
}

export function pickByQuality(high, low) {
  return textureQuality() === 'low' ? low : high;
}

function compressionSetting() {
  const value = query('compression');
  if (value === null || value === 'off') return 'off';
  if (value === 'astc') return 'astc';
  throw new Error('GPU compression must be off or astc');
}

export function gpuCompression() {
  return compressionSetting() === 'astc' && textureQuality() === 'low';
}

export function artResolution() {
  if (!ART_RESOLUTIONS.includes(ART_RESOLUTION))
    throw new Error(`Art resolution (the build's JAMBOREE_ART_RESOLUTION) must be 0.5, 1, 2 or 3, not ${ART_RESOLUTION}`);
  return ART_RESOLUTION;
}

function nearestKey(table, wanted) {
  const keys = Object.keys(table)
    .map(Number)
    .filter((key) => Number.isFinite(key) && key > 0);
  if (keys.length === 0) throw new Error('Art atlas has no resolution sets');
  keys.sort((a, b) => Math.abs(a - wanted) - Math.abs(b - wanted) || a - b);
  return keys[0];
}

// The set of a table keyed by resolution nearest to the wanted one (ties to the smaller).
export function nearestSet(table, wanted) {
  return table[String(nearestKey(table, wanted))];
}

function runtimeKey(sets) {
  const usable = Object.fromEntries(Object.entries(sets).filter(([key]) => Number(key) >= 1));
  if (Object.keys(usable).length === 0) throw new Error('Runtime atlas requires a 1x or higher set; repack the source art');
  return nearestKey(usable, Math.max(1, artResolution()));
}

// The resolution set used at run time: 1x or more, nearest to the build's art resolution.
export function runtimeArtSet(sets) {
  return sets[String(runtimeKey(sets))];
}

export function runtimeArtResolution(sets) {
  return runtimeKey(sets);
}

// --- facts for the diagnostics report ---------------------------------------

let offlineStatusSource = null;

// The web distribution tells the report about the offline copy:
// () => ({ state, percent, done, total }) (sizes in bytes).
export function setOfflineStatus(source) {
  offlineStatusSource = source;
}

// The WebGL probe's rows: a throw-away context, asked and then let go.
export function webglProbe() {
  try {
    const canvas = document.createElement('canvas');
    const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
    if (!gl) return [['WebGL', 'none']];
    const version = typeof WebGL2RenderingContext !== 'undefined' && gl instanceof WebGL2RenderingContext ? '2' : '1';
    const named = gl.getExtension('WEBGL_debug_renderer_info');
    const vendor = gl.getParameter(named ? named.UNMASKED_VENDOR_WEBGL : gl.VENDOR);
    const renderer = gl.getParameter(named ? named.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
    const rows = [
      ['WebGL', version],
      ['GPU vendor', String(vendor)],
      ['GPU', String(renderer)],
      ['Max texture', `${gl.getParameter(gl.MAX_TEXTURE_SIZE)} px`],
    ];
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return rows;
  } catch (error) {
    return [['WebGL', `couldn't ask (${failureText(error)})`]];
  }
}

async function clientHints() {
  const data = navigator.userAgentData;
  if (!data || typeof data.getHighEntropyValues !== 'function') return null;
  try {
    const hints = await data.getHighEntropyValues(['fullVersionList', 'platformVersion', 'model']);
    return {
      fullVersionList: (hints.fullVersionList ?? []).map(({ brand, version }) => ({ brand, version })),
      platform: hints.platform ?? '',
      platformVersion: hints.platformVersion ?? '',
      model: hints.model ?? '',
    };
  } catch {
    return null;
  }
}

async function storageEstimate() {
  const storage = navigator.storage;
  if (!storage || typeof storage.estimate !== 'function') return null;
  try {
    const [estimate, persisted] = await Promise.all([storage.estimate(), storage.persisted ? storage.persisted() : false]);
    return { usage: estimate.usage ?? 0, quota: estimate.quota ?? 0, persisted: !!persisted };
  } catch {
    return null;
  }
}

async function offlineFacts() {
  let status = null;
  try {
    status = offlineStatusSource ? await offlineStatusSource() : null;
  } catch {
    status = null;
  }
  let keptBuilds = [];
  try {
    if (globalThis.caches) keptBuilds = (await caches.keys()).filter((name) => name.startsWith('cinderwick-')).map((name) => name.slice(11));
  } catch {
    keptBuilds = [];
  }
  return {
    copyState: status?.state ?? 'off',
    copyPercent: status?.percent ?? 0,
    copyDone: status?.done ?? null,
    copyTotal: status?.total ?? null,
    serviceWorker: 'serviceWorker' in navigator ? (navigator.serviceWorker.controller ? 'in control' : 'not in control') : 'not in this browser',
    keptBuilds,
    online: navigator.onLine !== false,
  };
}

// Everything the diagnostics report shows about where the game runs; the
// slow answers (hints, storage, the desktop host) are awaited together.
export async function diagnosticFacts() {
  const desktop = isDesktop();
  const [hints, storage, hostRows, offline] = await Promise.all([
    clientHints(),
    storageEstimate(),
    desktop ? hostDiagnostics() : [],
    desktop ? null : offlineFacts(),
  ]);
  return {
    desktop,
    standalone: isStandalone(),
    appleDevice: isAppleDevice(),
    smallTouch: isSmallTouch(),
    coarsePointer: isCoarsePointer(),
    maxTouchPoints: navigator.maxTouchPoints ?? 0,
    userAgent: navigator.userAgent,
    hints,
    language: navigator.language ?? '',
    hostRows,
    graphics: webglProbe(),
    screen: {
      innerWidth,
      innerHeight,
      devicePixelRatio: globalThis.devicePixelRatio || 1,
      width: screen.width,
      height: screen.height,
      displayMode: ['fullscreen', 'standalone', 'minimal-ui', 'browser'].find((mode) => matches(`(display-mode: ${mode})`)) ?? 'unknown',
    },
    storage,
    offline,
  };
}

// Copies text: the clipboard first, else a hidden text field selected and copied.
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // fall through to the text field
  }
  const field = document.createElement('textarea');
  try {
    field.value = text;
    field.setAttribute('readonly', '');
    Object.assign(field.style, { position: 'fixed', left: '-9999px', top: '0', opacity: '0' });
    document.body.append(field);
    field.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

// --- the boot cover and the handle ------------------------------------------

function runListener(listener, ...args) {
  try {
    listener(...args);
  } catch (error) {
    console.error('boot: a listener failed:', error);
  }
}

// "0.5s" -> 500, "250ms" -> 250.
export function coverMilliseconds(text) {
  const value = String(text).trim();
  const number = parseFloat(value);
  if (!Number.isFinite(number)) return 0;
  return value.endsWith('ms') ? number : number * 1000;
}

function makeBootHandle({ withAudio }) {
  const revealListeners = new Set();
  const shownListeners = new Set();
  let state = 'covered'; // covered -> fading -> shown

  let context = null;
  if (withAudio && typeof AudioContext === 'function') {
    try {
      context = new AudioContext({ latencyHint: 'interactive' });
      context.resume().catch(() => {});
    } catch (error) {
      console.warn('boot: no audio context:', error);
    }
  }

  const subscribe = (set, current, wanted) => (listener) => {
    if (current() === wanted || (wanted === 'fading' && current() === 'shown')) queueMicrotask(() => runListener(listener));
    else set.add(listener);
    return () => set.delete(listener);
  };

  return Object.freeze({
    context,
    ready() {
      if (state !== 'covered') return;
      state = 'fading';
      const cover = document.getElementById('boot');
      cover?.classList.add('gone');
      for (const listener of revealListeners) runListener(listener);
      revealListeners.clear();
      const fade = coverMilliseconds(getComputedStyle(document.documentElement).getPropertyValue('--boot-out-s'));
      setTimeout(() => {
        cover?.remove();
        state = 'shown';
        for (const listener of shownListeners) runListener(listener);
        shownListeners.clear();
      }, fade + 50);
    },
    onReveal: subscribe(revealListeners, () => state, 'fading'),
    onShown: subscribe(shownListeners, () => state, 'shown'),
  });
}

// --- the title art prefetch ---------------------------------------------------

export function titleArtPages(width, height) {
  if (Object.keys(ART_TITLE_PAGES).length === 0) return [];
  const set = runtimeArtSet(ART_TITLE_PAGES);
  return width / height > DESIGN_ASPECT ? set.wide : set.narrow;
}

function prefetchTitleArt() {
  const pending = (globalThis.__titleArt ??= new Map());
  for (const page of titleArtPages(innerWidth, innerHeight)) {
    const address = new URL(`assets/${page}`, document.baseURI).href;
    const result = fetch(address, { priority: 'low' }).then((response) => {
      if (!response.ok) throw new Error(`art page ${page}: HTTP ${response.status}`);
      return response.arrayBuffer();
    });
    result.catch(() => {}); // the renderer sees the failure when it takes the result
    pending.set(address, result);
  }
}

// --- the boot sequence ----------------------------------------------------------

async function startGame(handle) {
  const game = await import(new URL(GAME_MODULE, document.baseURI).href);
  if (typeof game.start === 'function') return game.start(handle);
  if (typeof game.default === 'function') {
    const instance = await game.default({ bootHandle: handle });
    if (typeof instance?.start === 'function') return instance.start(handle);
  }
  throw new Error(`the game module ${GAME_MODULE} has no start`);
}

async function boot() {
  document.addEventListener('contextmenu', (event) => event.preventDefault());
  watchInstallOffer();
  const handle = makeBootHandle({ withAudio: isDesktop() || isStandalone() });
  globalThis.jamboreeBoot = Object.freeze({
    handle,
    isDesktop, hostQuit, hostOpenLink, hostDiagnostics,
    canUseServiceWorker, isStandalone, isAppleDevice, isSmallTouch, isDesktopLike, isCoarsePointer,
    installState, onInstallChange, promptInstall,
    capPixelRatio, textureQuality, pickByQuality, artResolution, nearestSet, runtimeArtSet, runtimeArtResolution,
    gpuCompression, titleArtPages,
    diagnosticFacts, webglProbe, copyText, setOfflineStatus,
  });
  // Settings that are wrong stop the start here, with the boot cover still up.
  textureQuality();
  compressionSetting();
  artResolution();
  if (!gpuCompression()) prefetchTitleArt();
  return startGame(handle);
}

if (typeof document !== 'undefined') {
  boot().catch((error) => {
    console.error('Cinderwick Jamboree could not start:', error);
    globalThis.__jamboreeBootError = failureText(error);
  });
}
