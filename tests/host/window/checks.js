// Run in the host's page once it has loaded; gives what the window test checks.
const until = async (test, what) => {
  const end = Date.now() + 15000;
  while (!test()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};
const outcome = async (promise) => {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error: String(error && error.message !== undefined ? error.message : error) };
  }
};
await until(() => globalThis.jamboreeBoot, 'the boot module');
await until(() => window.__firstFrameAt, 'the first frame');
const boot = globalThis.jamboreeBoot;
// The boot module asked the context to resume (it stays suspended where the machine has no sound device).
const audioEnd = Date.now() + 10000;
while (boot.handle.context && boot.handle.context.state !== 'running' && Date.now() < audioEnd)
  await new Promise((resolve) => setTimeout(resolve, 50));
const handler = window.webkit.messageHandlers.jamboreeHost;
const page = await fetch('/');
const wasm = await fetch('/game.wasm');
const compiled = await outcome(WebAssembly.compileStreaming(fetch('/game.wasm')).then(() => 'compiled'));
await document.fonts.load('24px Bungee');
return {
  href: location.href,
  firstFrameAt: window.__firstFrameAt,
  isDesktop: boot.isDesktop(),
  bridgeShape: Object.getOwnPropertyNames(globalThis.hostBridge),
  bridgeFrozen: Object.isFrozen(globalThis.hostBridge),
  hostDiagnostics: await boot.hostDiagnostics(),
  diagnostics: await outcome(globalThis.hostBridge.invoke('diagnostics', {})),
  wrongKey: await outcome(handler.postMessage({ key: 'not-this-launch', command: 'diagnostics', args: {} })),
  noKey: await outcome(handler.postMessage({ command: 'quit', args: {} })),
  unknownCommand: await outcome(globalThis.hostBridge.invoke('eval', {})),
  badArgs: await outcome(globalThis.hostBridge.invoke('open_link', { url: 5 })),
  notInvite: await outcome(globalThis.hostBridge.invoke('open_link', { url: 'https://discord.gg/abc?x=1' })),
  invite: await outcome(globalThis.hostBridge.invoke('open_link', { url: 'https://discord.gg/gallowmere' })),
  hostOpenLinkBad: await outcome(boot.hostOpenLink('https://example.com/')),
  nonceLeft: document.documentElement.outerHTML.includes('__HOST_STYLE_NONCE__'),
  bodyBackground: getComputedStyle(document.body).backgroundColor,
  cover: document.getElementById('boot') ? 'up' : 'removed',
  bootError: globalThis.__jamboreeBootError ?? null,
  policyViolations: window.__policyViolations,
  bungeeLoaded: document.fonts.check('24px Bungee'),
  pageType: page.headers.get('content-type'),
  pagePolicy: page.headers.get('content-security-policy'),
  wasmType: wasm.headers.get('content-type'),
  wasmCompiles: compiled,
  facts: await boot.diagnosticFacts(),
  audioContext: boot.handle.context ? boot.handle.context.state : null,
  // The web distribution stays off: no worker registered, no offline copy kept.
  webDistribution: globalThis.jamboreeWeb ? 'started' : 'off',
  workers: navigator.serviceWorker && navigator.serviceWorker.getRegistrations
    ? (await navigator.serviceWorker.getRegistrations()).length : 0,
  offlineCaches: globalThis.caches ? (await caches.keys()).filter((name) => name.startsWith('cinderwick')).length : 0,
  contextMenuBlocked: !document.body.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })),
};
