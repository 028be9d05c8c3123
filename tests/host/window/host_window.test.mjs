// The desktop host in a real window on an Xvfb display: the window opens with its
// settings, serves the entry page from its table, the boot module finds the
// bridge, "diagnostics" answers, wrong calls are refused, "quit" exits 0.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, chmodSync, readFileSync, existsSync, mkdirSync, rmSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..', '..');
const build = process.env.JAMBOREE_NATIVE_BUILD ?? join(root, 'build', 'native');
const probe = join(build, 'tests', 'host', 'host_window_probe');
const xTap = join(build, 'tests', 'host', 'x_tap');
const host = join(build, 'src-host', 'cinderwick-jamboree');

// One X server for the file, on a display number it picks itself (-displayfd),
// so parallel runs on the same machine never race for a number.
let xserver, display;
before(async () => {
  xserver = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  display = await new Promise((resolve, reject) => {
    let text = '';
    xserver.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    xserver.on('exit', (status) => reject(new Error(`Xvfb ended with ${status}`)));
  });
});
after(() => xserver?.kill());

// Each run gets its own home, data and cache folders, and a stand-in link
// opener that only notes what it was asked to open.
function sandbox() {
  const dir = mkdtempSync(join(tmpdir(), 'jamboree-host-'));
  const bin = join(dir, 'bin');
  mkdirSync(bin);
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> "${join(dir, 'opened')}"\n`);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  const env = {
    ...process.env,
    PATH: `${bin}:${process.env.PATH}`,
    DISPLAY: display,
    HOME: dir, XDG_DATA_HOME: join(dir, 'data'), XDG_CACHE_HOME: join(dir, 'cache'),
    XDG_CONFIG_HOME: join(dir, 'config'), XDG_RUNTIME_DIR: dir, NO_AT_BRIDGE: '1',
    // The media plugin registry is kept between runs: rebuilding it costs seconds.
    GST_REGISTRY: join(build, 'tests', 'host', 'gstreamer-registry.bin'),
  };
  return { dir, env, cleanup: () => rmSync(dir, { recursive: true, force: true }) };
}

function run(command, args, env, timeoutMs = 60000) {
  return new Promise((resolve) => {
    const child = spawn(command, args, { env });
    let stdout = '', stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({ status, signal, stdout, stderr });
    });
  });
}

const shell = (script, env) => run('bash', ['-c', script], env);

test('the host serves its page, answers the bridge and quits with status 0', async () => {
  const box = sandbox();
  try {
    const started = Date.now();
    const args = ['--start', join(here, 'first_frame.js'), join(here, 'checks.js'), join(here, 'quit.js')];
    const result = await run(probe, args, box.env);
    const lines = Object.fromEntries(
      result.stdout.split('\n').filter((line) => line.startsWith('PROBE ')).map((line) => {
        const [, index, ...rest] = line.split(' ');
        return [index, rest.join(' ')];
      }),
    );
    assert.ok(lines['0'], `no probe result; stderr:\n${result.stderr}\nstdout:\n${result.stdout}`);
    assert.ok(!lines['0'].startsWith('ERROR'), lines['0']);
    const page = JSON.parse(lines['0']);

    assert.equal(page.href, 'jamboree://app/index.html');
    assert.equal(page.isDesktop, true);
    assert.deepEqual(page.bridgeShape, ['invoke']);
    assert.equal(page.bridgeFrozen, true);

    // "diagnostics": the shell, the web view and the system, in that order.
    assert.equal(page.diagnostics.ok, true);
    assert.deepEqual(page.diagnostics.value.map((row) => row[0]), ['GTK', 'Webview', 'OS']);
    assert.match(page.diagnostics.value[1][1], /^\d+\.\d+\.\d+$/);
    assert.match(page.diagnostics.value[2][1], /^linux \S+$/);
    assert.deepEqual(page.hostDiagnostics, page.diagnostics.value);

    // The report's facts on the desktop: the host's rows, no offline copy.
    assert.equal(page.facts.desktop, true);
    assert.deepEqual(page.facts.hostRows, page.diagnostics.value);
    assert.equal(page.facts.offline, null);
    assert.deepEqual([page.webDistribution, page.workers, page.offlineCaches], ['off', 0, 0]);
    assert.equal(page.facts.graphics[0][0], 'WebGL');

    // Refusals.
    assert.deepEqual(page.wrongKey, { ok: false, error: "refused: the call did not come from the game's own page" });
    assert.deepEqual(page.noKey, { ok: false, error: "refused: the call did not come from the game's own page" });
    assert.deepEqual(page.unknownCommand, { ok: false, error: 'unknown command `eval`' });
    assert.deepEqual(page.badArgs, {
      ok: false,
      error: 'invalid args `url` for command `open_link`: invalid type: number `5`, expected a string',
    });
    assert.deepEqual(page.notInvite, { ok: false, error: 'not a Discord invite' });
    assert.deepEqual(page.invite, { ok: true, value: null });
    assert.deepEqual(page.hostOpenLinkBad, { ok: true }, 'hostOpenLink ignores the failure');

    // Serving: nonce put in, the inline style ran under the policy, fonts and types right.
    assert.equal(page.nonceLeft, false);
    assert.equal(page.bodyBackground, 'rgb(43, 42, 41)');
    assert.equal(page.bungeeLoaded, true);
    assert.equal(page.pageType, 'text/html');
    assert.match(page.pagePolicy ?? '', /^default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline' 'nonce-[A-Za-z0-9+/=]{24}'; font-src 'self'; media-src 'self' blob: data:; script-src 'self' 'wasm-unsafe-eval' 'sha256-[A-Za-z0-9+/=]{44}'; worker-src 'self' blob:; connect-src 'self' data: ipc: ipc:\/\/localhost$/);
    assert.equal(page.wasmType, 'application/wasm');
    assert.deepEqual(page.wasmCompiles, { ok: true, value: 'compiled' }, 'WebAssembly compiles under the policy');
    // The whole client starts under a policy that evaluates no text as script.
    assert.deepEqual(page.policyViolations, []);
    assert.equal(page.bootError, null);
    assert.equal(page.contextMenuBlocked, true);
    assert.ok(page.audioContext, 'the desktop opens its audio context at boot');

    // Only the invite reached the opener, as its one argument.
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.equal(readFileSync(join(box.dir, 'opened'), 'utf8'), 'https://discord.gg/gallowmere\n');

    // "quit" ends the process with status 0.
    assert.equal(result.status, 0, result.stderr);
    console.log(`boot cover ${page.cover}${page.bootError ? `; the client stopped: ${page.bootError}` : ''}`);
    console.log(`first painted frame ${Math.round(page.firstFrameAt - started)} ms after launch`);
  } finally {
    box.cleanup();
  }
});

test('the shipped executable opens one centred 1024 x 768 window with a 390 x 720 minimum', async () => {
  const box = sandbox();
  try {
    const script = `
      "${host}" & pid=$!
      for i in $(seq 300); do
        id=$(xwininfo -root -tree | awk '/"Cinderwick Jamboree"/ {print $1; exit}')
        [ -n "$id" ] && break; sleep 0.1
      done
      [ -n "$id" ] || { echo "no window"; kill $pid; exit 1; }
      sleep 1
      xwininfo -id "$id"
      xprop -id "$id" WM_NORMAL_HINTS WM_NAME 2>/dev/null
      xprop -id "$id" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\\n' ' '; echo
      echo "RSS $(ps -o rss= -p $pid)"
      kill -TERM $pid; wait $pid; echo "STATUS $?"`;
    const result = await shell(script, box.env);
    const out = result.stdout;
    assert.match(out, /Width: 1024/, out + result.stderr);
    assert.match(out, /Height: 768/);
    assert.match(out, /Absolute upper-left X: {2}128/, 'centred on the 1280-wide screen');
    assert.match(out, /program specified minimum size: 390 by 720/);
    assert.match(out, /WM_NAME\(\w+\) = "Cinderwick Jamboree"/);
    // The application icon from the packed build, at the window manager's sizes.
    assert.match(out, /Icon \(32 x 32\) Icon \(48 x 48\) Icon \(64 x 64\) Icon \(128 x 128\)/);
    assert.match(out, /STATUS 0/, 'a terminated host closes cleanly');
    assert.doesNotMatch(result.stderr, /Gtk-CRITICAL/, 'and without complaint from GTK');
  } finally {
    box.cleanup();
  }
});

// Runs the probe and sends it a signal once a line of its output matches.
function signalWhen(args, env, ready, signal) {
  return new Promise((resolve) => {
    const child = spawn(probe, args, { env });
    let stdout = '', stderr = '', sent = false;
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      if (!sent && ready.test(stdout)) {
        sent = true;
        child.kill(signal);
      }
    });
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill('SIGKILL'), 60000);
    child.on('close', (status, killedBy) => {
      clearTimeout(timer);
      resolve({ status, killedBy, sent, stdout, stderr });
    });
  });
}

test('a host asked to stop by the system ends with status 0 and no complaint, whether it builds its context or runs', async () => {
  const cases = [
    { when: 'while the context is built', args: ['--hold-context', '800'], ready: /^CONTEXT$/m, signal: 'SIGTERM' },
    { when: 'while the page runs', args: [], ready: /^PROBE 0 /m, signal: 'SIGTERM' },
    { when: 'on Ctrl+C while the page runs', args: [], ready: /^PROBE 0 /m, signal: 'SIGINT' },
  ];
  for (const { when, args, ready, signal } of cases) {
    const box = sandbox();
    try {
      writeFileSync(join(box.dir, 'loaded.js'), "return 'loaded';");
      writeFileSync(join(box.dir, 'forever.js'), 'await new Promise(() => {});');
      const steps = [join(box.dir, 'loaded.js'), join(box.dir, 'forever.js')];
      const result = await signalWhen([...args, ...steps], box.env, ready, signal);
      const told = `${when}: ${result.stderr}`;
      assert.ok(result.sent, `${when}: never ready to signal; stdout:\n${result.stdout}\nstderr:\n${result.stderr}`);
      assert.equal(result.killedBy, null, told);
      assert.equal(result.status, 0, told);
      assert.doesNotMatch(result.stderr, /CRITICAL/, told);
      if (when.includes('context')) assert.doesNotMatch(result.stdout, /^PROBE/m, `${when}: no window is opened`);
    } finally {
      box.cleanup();
    }
  }
});

test('a host whose window cannot open says so and ends with status 101', async () => {
  const box = sandbox();
  try {
    const env = { ...box.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const result = await run(host, [], env);
    assert.equal(result.status, 101);
    assert.match(result.stderr, /^error while running Cinderwick Jamboree: /m);
  } finally {
    box.cleanup();
  }
});

test('a player plays the game in the window by pointer: the title, a rider, the map and a whole fight', async () => {
  const box = sandbox();
  try {
    const args = ['--start', join(here, 'player_start.js'), join(here, 'play_run.js'), join(here, 'quit.js')];
    const result = await run(probe, args, box.env, 900000);
    const line = result.stdout.split('\n').find((l) => l.startsWith('PROBE 0 '));
    assert.ok(line, `no probe result; stderr:\n${result.stderr}\nstdout:\n${result.stdout}`);
    const text = line.slice('PROBE 0 '.length);
    assert.ok(!text.startsWith('ERROR'), text);
    const played = JSON.parse(text);
    assert.deepEqual(played.passed.slice(0, 4), ['title', 'gunslinger', 'map', 'fight']);
    assert.equal(played.beaten, 1, `Sloth falls (${JSON.stringify(played)})`);
    assert.equal(played.phase, 'map');
    assert.equal(played.passed[played.passed.length - 1], 'map', 'and the rider is back on the map');
    assert.equal(result.status, 0, result.stderr);
    // The web view's console: the game module was preloaded in the form the boot module imports it.
    assert.doesNotMatch(result.stdout + result.stderr, /preloaded using link preload but not used/);
    console.log(`played in the desktop window: ${played.passed.join(' → ')}, ${played.turns} turns`);
  } finally {
    box.cleanup();
  }
});

// The window's top left corner and size on the X screen (no window manager: no frame).
async function windowBox(env) {
  const found = await shell(`id=$(xwininfo -root -tree | awk '/"Cinderwick Jamboree"/ {print $1; exit}'); [ -n "$id" ] && xwininfo -id "$id"`, env);
  const x = /Absolute upper-left X: +(-?\d+)/.exec(found.stdout), y = /Absolute upper-left Y: +(-?\d+)/.exec(found.stdout);
  assert.ok(x && y, `no window: ${found.stdout}${found.stderr}`);
  const width = /Width: +(\d+)/.exec(found.stdout), height = /Height: +(\d+)/.exec(found.stdout);
  return { x: Number(x[1]), y: Number(y[1]), width: Number(width[1]), height: Number(height[1]) };
}

const xShot = join(build, 'tests', 'host', 'x_shot');
const references = join(root, 'tests', 'host', 'reference');

// A picture of the window as it stands on the X screen, compared with
// `reference` when one is given (the share of differing pixels).
async function windowShot(env, out, reference = null) {
  const box = await windowBox(env);
  const args = [box.x, box.y, box.width, box.height].map(String).concat(out, reference ? [reference] : []);
  const shot = await run(xShot, args, env, 20000);
  assert.equal(shot.status, 0, `x_shot: ${shot.stderr}`);
  const share = /DIFFER (\S+)/.exec(shot.stdout);
  return share ? Number(share[1]) : null;
}

test('a player\'s real pointer in the window plays a whole run: the church\'s gifts, Sloth down, the Trading Post, busted by Gluttony, the end card, then Past Runs', async () => {
  const box = sandbox();
  const started = Date.now();
  try {
    // One page step a tap; the steps left over once the run is done answer at once.
    const steps = Array(400).fill(join(here, 'run_step.js'));
    const args = ['--start', join(here, 'player_start.js'), ...steps, join(here, 'quit.js')];
    const child = spawn(probe, args, { env: box.env });
    let stderr = '', pending = '', result = null, failure = null, ended = null, endDiffer = null, lastStep = 'the start';
    let corner = null;
    const taps = [];
    // Where a run stuck, the window as it stood then; the host is stopped there.
    const stuckShot = join(references, 'actual-host-run-stuck.png');
    const stuck = async (why) => {
      failure ??= why;
      await windowShot(box.env, stuckShot).catch(() => {});
      child.kill('SIGKILL');
    };
    child.stderr.on('data', (chunk) => (stderr += chunk));
    // Each step gives the page point of its tap; the tap is made on the X screen, through the window.
    let queue = Promise.resolve();
    child.stdout.on('data', (chunk) => {
      pending += chunk;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines.filter((l) => l.startsWith('PROBE '))) {
        const text = line.slice(line.indexOf(' ', 6) + 1);
        queue = queue.then(async () => {
          if (failure || result) return;
          if (text.startsWith('ERROR')) return stuck(text);
          const step = JSON.parse(text);
          if (step.done) return void (result = step);
          if (step.shot) {
            // The end card, pictured before the next tap moves the game on.
            ended = step;
            const reference = join(references, 'host-end-card.png');
            const fresh = !existsSync(reference) || process.env.UPDATE_REFERENCE === '1';
            const shot = fresh ? reference : join(box.dir, 'end-card.png');
            try {
              endDiffer = await windowShot(box.env, shot, fresh ? null : reference);
            } catch (error) {
              return stuck(error.message);
            }
            if (fresh) console.log(`wrote a new reference image: ${reference}`);
            else if (endDiffer > 0.01) copyFileSync(shot, join(references, 'actual-host-end-card.png'));
            return;
          }
          if (!step.tap) return;
          lastStep = step.step;
          taps.push(step.step);
          corner ??= await windowBox(box.env);
          const tapped = await run(xTap, [String(corner.x + step.tap.x), String(corner.y + step.tap.y)], box.env, 10000);
          if (tapped.status !== 0) await stuck(`x_tap: ${tapped.stderr}`);
        });
      }
    });
    const timer = setTimeout(() => { queue = queue.then(() => stuck('the run took over 400 s')); }, 400000);
    const status = await new Promise((resolve) => child.on('close', (code) => resolve(code)));
    clearTimeout(timer);
    await queue;
    const where = `after ${taps.length} taps, the last for ${lastStep}${failure ? ` (the window then: ${stuckShot})` : ''}`;
    assert.equal(failure, null, `${failure}\n${where}\n${stderr.slice(-4000)}`);
    assert.ok(result, `the run was not played to Past Runs ${where}\n${stderr.slice(-4000)}`);
    assert.deepEqual(result.passed, ['title', 'gunslinger', 'church', 'prizes', 'map', 'fight', 'map', 'place', 'map', 'fight', 'end', 'title']);
    // The first shot hit Sloth; Sloth fell; Gluttony cleaned the rider out.
    assert.ok(result.firstShot.hp < result.firstShot.was, `the first shot hit Sloth (${JSON.stringify(result.firstShot)})`);
    assert.equal(ended.view.title, 'BUSTED');
    assert.match(ended.view.story, /^Out of coins against Gluttony: \d+ coins? left, a spin costs \d+$/);
    assert.equal(ended.beaten, 1);
    // Past Runs lists the run as it ended; the lifetime record counts it.
    assert.equal(result.rows.length, 1, JSON.stringify(result.rows));
    assert.equal(result.rows[0].result, 'BUSTED');
    assert.equal(result.rows[0].score, '1/8');
    assert.match(result.rows[0].detail, /^COWBOY VS GLUTTONY \u00b7 TIME \d+:\d\d$/);
    assert.deepEqual([result.meta.runs, result.meta.wins, result.meta.furthest], [1, 0, 1]);
    assert.equal(status, 0, stderr);
    // The end card as the window showed it (its TIME differs from run to run).
    if (endDiffer !== null) assert.ok(endDiffer <= 0.01, `the end card: ${(endDiffer * 100).toFixed(2)}% of the pixels differ from tests/host/reference/host-end-card.png (see actual-host-end-card.png)`);
    console.log(`played a whole run in the desktop window: ${taps.length} taps, ${result.turns} shots, end card ${endDiffer === null ? 'written' : `${(endDiffer * 100).toFixed(2)}% off its reference`}, ${Math.round((Date.now() - started) / 1000)} s; ${result.passed.map((p, i) => `${p} ${result.times[i]} s`).join(' → ')}`);
  } finally {
    box.cleanup();
  }
});

test('EXIT on the title, tapped with the real pointer, quits the host with status 0', async () => {
  const box = sandbox();
  try {
    const child = spawn(probe, ['--start', join(here, 'player_start.js'), join(here, 'exit_step.js')], { env: box.env });
    let stdout = '', stderr = '', signs = null, tapping = Promise.resolve();
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const line = stdout.split('\n').find((l) => l.startsWith('PROBE 0 '));
      if (!line || signs) return;
      const text = line.slice('PROBE 0 '.length);
      if (text.startsWith('ERROR')) return void (signs = text);
      const step = JSON.parse(text);
      signs = step.signs;
      tapping = windowBox(box.env).then((corner) =>
        run(xTap, [String(corner.x + step.tap.x), String(corner.y + step.tap.y)], box.env, 10000));
    });
    const timer = setTimeout(() => child.kill('SIGKILL'), 120000);
    const status = await new Promise((resolve) => child.on('close', (code) => resolve(code)));
    clearTimeout(timer);
    await tapping;
    assert.deepEqual(signs, ['new-game', 'exit'], `the signs on the desktop (CONTINUE shut takes no tap)\n${stderr}`);
    assert.equal(status, 0, `the host quit on EXIT\n${stderr}`);
  } finally {
    box.cleanup();
  }
});
