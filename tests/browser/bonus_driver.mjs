// Opens the game on a bonus game about to begin: the seeded run's first
// fight, ridden with the gunslinger whose game it is, stored in the moment
// the herd is called (phase `bonus`); the game picks the fight up there and
// the bonus begins, as it does after a full charge.
import { openWithRun, seededRun, PHONE } from './stored_run.mjs';

let seeded;

export async function openBonus(server, gunslinger, viewport = PHONE, options = {}) {
  seeded ??= await seededRun(server);
  const slot = structuredClone(seeded);
  slot.run.gunslinger = gunslinger;
  slot.run.phase = 'bonus';
  const b = await openWithRun(server, slot, viewport, options);
  await b.page.waitForFunction(() => window.fight && window.fight() && window.fight().bonusMode, null, { timeout: 30000 });
  return b;
}

// The fight's state, with the bonus stage's under `bonus`.
export const fightOf = (page) => page.evaluate(() => window.fight());

// Waits until the bonus stage's show takes the player's input.
export const showWaits = (page, timeout = 20000) =>
  page.waitForFunction(() => window.fight().bonus.waits, null, { timeout });

// Waits for the bonus result card (the game played to its end).
export const resultShows = (page, timeout = 60000) =>
  page.waitForFunction(() => window.fight().bonusResult, null, { timeout });
