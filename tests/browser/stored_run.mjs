// The game's own seeded run for the browser tests, and the game opened over a
// stored run (put once: a reload keeps what the game wrote since).
import { launch } from './browser.mjs';

export const SEED = 7;
export const PHONE = { width: 390, height: 844 };
// A rider who finished a run before and was taught the fight.
export const META = { runs: 1, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0 };

// The stored run of the seed, in its first fight.
export async function seededRun(server) {
  const b = await launch(PHONE);
  try {
    await b.page.addInitScript((m) => localStorage.setItem('gallowmere.meta', m), JSON.stringify(META));
    await b.page.goto(`${server.url}/pages/run.html?seed=${SEED}`);
    await b.page.waitForFunction(() => window.game && window.game() && window.game().phase === 'spin', null, { timeout: 30000 });
    return JSON.parse(await b.page.evaluate(() => localStorage.getItem('gallowmere.run')));
  } finally {
    await b.close();
  }
}

// Opens the game over `slot`, once its first screen is up and the loading
// screen gone (`init`, if given, runs in the page before the game's own scripts).
export async function openWithRun(server, slot, viewport = PHONE, { still = false, init } = {}) {
  const b = await launch(viewport);
  if (init) await b.page.addInitScript(init);
  await b.page.addInitScript(([m, r]) => {
    if (!localStorage.getItem('gallowmere.meta')) localStorage.setItem('gallowmere.meta', m);
    if (!sessionStorage.getItem('placed')) {
      localStorage.setItem('gallowmere.run', r);
      sessionStorage.setItem('placed', '1');
    }
  }, [JSON.stringify(META), JSON.stringify(slot)]);
  await b.page.goto(`${server.url}/pages/run.html?seed=${SEED}&start=title${still ? '&still=1' : ''}`);
  await b.page.waitForFunction(() => window.game && window.game() && window.game().screen, null, { timeout: 30000 });
  await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
  return b;
}
