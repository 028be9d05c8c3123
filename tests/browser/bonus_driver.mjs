// Opens the game on a bonus game about to begin: the seeded run's first
// fight, ridden with the gunslinger whose game it is, stored in the moment
// the herd is called (phase `bonus`); the game picks the fight up there and
// the bonus begins, as it does after a full charge.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openWithRun, seededRun, PHONE } from './stored_run.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const jamboree = path.join(root, 'build/native/tools/jamboree/jamboree');

let seeded;

export async function openBonus(server, gunslinger, viewport = PHONE, options = {}) {
  seeded ??= await seededRun(server);
  const slot = structuredClone(seeded);
  slot.run.gunslinger = gunslinger;
  slot.run.phase = 'bonus';
  const b = await openWithRun(server, slot, viewport, options);
  b.slot = slot;
  await b.page.waitForFunction(() => window.fight && window.fight() && window.fight().bonusMode, null, { timeout: 30000 });
  return b;
}

// The stored run without the clock's fields, which only the page's clock sets.
export function withoutClock(stored) {
  const v = typeof stored === 'string' ? JSON.parse(stored) : structuredClone(stored);
  delete v.run.startedAt;
  delete v.run.playedMs;
  return v;
}

// The run the game stored, as it stands now.
export const storedRun = async (page) => withoutClock(await page.evaluate(() => localStorage.getItem('gallowmere.run')));

// What `jamboree play --ride` keeps after the same steps from the same stored run.
export function scriptedBonus(slot, commands) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'jamboree-bonus-'));
  try {
    const file = path.join(dir, 'run.json');
    fs.writeFileSync(file, JSON.stringify(slot));
    const out = execFileSync(jamboree, ['play', '--ride', '--run', file], { input: commands.join('\n') + '\n', encoding: 'utf8' });
    const lines = out.trim().split('\n');
    return withoutClock(lines[lines.length - 1]);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The fight's state, with the bonus stage's under `bonus`.
export const fightOf = (page) => page.evaluate(() => window.fight());

// Waits until the bonus stage's show takes the player's input.
export const showWaits = (page, timeout = 20000) =>
  page.waitForFunction(() => window.fight().bonus.waits, null, { timeout });

// Holds the fight's clock and moves it on through the intro until the show
// takes the player's input (the clock stays held).
export async function waitsByClock(page, step = 0.25, most = 120) {
  await page.evaluate(() => window.fightClock(1));
  for (let i = 0; i < most && !(await fightOf(page)).bonus.waits; i++) await page.evaluate((s) => window.fightClock(2, s), step);
  if (!(await fightOf(page)).bonus.waits) throw new Error('the show never took the input');
}

// Waits for the bonus result card (the game played to its end).
export const resultShows = (page, timeout = 60000) =>
  page.waitForFunction(() => window.fight().bonusResult, null, { timeout });

// The Drop's piñata hangs over the board until it is whacked three times:
// `whack` swings (a tap or a key) and `tick` moves the held clock on. Checks
// each whack's words, then waits for the board to take the input.
export async function whackPinata(page, whack, tick) {
  const prompts = ['TAP TO WHACK', 'WHACK IT AGAIN!', 'ONE MORE!'];
  for (let n = 0; n < 3; n++) {
    const f = await fightOf(page);
    if (!f.bonus.pinata.waits || f.bonus.prompt !== prompts[n] || f.bonus.pinata.whacks !== n)
      throw new Error(`before whack ${n + 1} the piñata stood at ${JSON.stringify(f.bonus.pinata)}, "${f.bonus.prompt}"`);
    await whack();
    await tick(0.3);
  }
  for (let i = 0; i < 40; i++) {
    const f = await fightOf(page);
    if (f.bonus.pinata.whacks === 3 && !f.bonus.pinata.waits && f.bonus.waits) return f;
    await tick(0.1);
  }
  throw new Error('the board never took the input after the piñata broke');
}
