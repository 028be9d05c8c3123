// Measures the desktop host (not a test; run by hand under a quiet machine):
//   node tests/host/window/measure_host.mjs [runs]
// prints the executable's size, the time from launch to the page's first
// painted frame and to the title shown (medians of the runs, on an Xvfb
// display started beforehand), and the resident memory at rest of the host
// and its web view processes.
import { spawn, execFileSync } from 'node:child_process';
import { statSync, mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const build = join(here, '..', '..', '..', 'build', 'native');
const host = join(build, 'src-host', 'cinderwick-jamboree');
const probe = join(build, 'tests', 'host', 'host_window_probe');
const runs = Number(process.argv[2] ?? 5);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const home = mkdtempSync(join(tmpdir(), 'jamboree-measure-'));
const display = ':' + (90 + Math.floor(Math.random() * 9));
const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x1024x24'], { stdio: 'ignore' });
const env = { ...process.env, DISPLAY: display, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), NO_AT_BRIDGE: '1' };
await sleep(1000);

// One launch: the times from launch to the first painted frame and to the title.
function launchTimes() {
  return new Promise((resolve) => {
    const started = Date.now();
    const steps = ['first_frame_time.js', 'title_time.js', 'quit.js'].map((step) => join(here, step));
    const child = spawn(probe, ['--start', join(here, 'first_frame.js'), ...steps], { env });
    let out = '';
    child.stdout.on('data', (chunk) => (out += chunk));
    child.on('close', () => {
      const facts = (index) => {
        const line = out.split('\n').find((l) => l.startsWith(`PROBE ${index} `));
        return line ? JSON.parse(line.slice(`PROBE ${index} `.length)) : null;
      };
      const frame = facts(0)?.firstFrame, title = facts(1)?.titleShown;
      resolve({ firstFrame: frame ? frame - started : NaN, title: title ? title - started : NaN });
    });
  });
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function residentKiB(pid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,comm=']).toString().trim().split('\n').map((l) => l.trim().split(/\s+/));
  const family = new Set([String(pid)]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [p, parent] of rows) if (family.has(parent) && !family.has(p)) { family.add(p); grew = true; }
  }
  return rows.filter(([p]) => family.has(p)).map(([p, , rss, comm]) => ({ pid: p, rss: Number(rss), comm }));
}

try {
  console.log(`executable: ${(statSync(host).size / 1e6).toFixed(2)} MB (${statSync(host).size} bytes)`);
  await launchTimes(); // the first launch in a fresh home builds caches; players pay it once
  const times = [];
  for (let i = 0; i < runs; i++) times.push(await launchTimes());
  const frames = times.map((t) => t.firstFrame), titles = times.map((t) => t.title);
  console.log(`first painted frame after launch: median ${median(frames)} ms (runs: ${frames.join(', ')})`);
  console.log(`title shown after launch: median ${median(titles)} ms (runs: ${titles.join(', ')})`);

  const child = spawn(host, [], { env, stdio: 'ignore' });
  await sleep(8000);
  const processes = residentKiB(child.pid);
  const total = processes.reduce((sum, p) => sum + p.rss, 0);
  console.log(`resident at rest: ${(total / 1024).toFixed(1)} MiB in all (${processes.map((p) => `${p.comm} ${(p.rss / 1024).toFixed(1)}`).join(', ')} MiB)`);
  // Shared libraries count in full in every process's resident size; the
  // proportional size splits them between the processes that map them.
  const pss = processes.map((p) => {
    try {
      const line = readFileSync(`/proc/${p.pid}/smaps_rollup`, 'utf8').split('\n').find((l) => l.startsWith('Pss:'));
      return Number(line.split(/\s+/)[1]);
    } catch {
      return NaN;
    }
  });
  console.log(`proportional at rest: ${(pss.reduce((a, b) => a + b, 0) / 1024).toFixed(1)} MiB in all (host ${(pss[0] / 1024).toFixed(1)} MiB)`);
  child.kill('SIGTERM');
  await new Promise((resolve) => child.on('close', resolve));
} finally {
  xvfb.kill();
  rmSync(home, { recursive: true, force: true });
}
