// Earlier runs in the game's archive, as a page before this one kept them: the
// run's text and its summary under the run's id, in the object database the
// game opens ("gallowmere-archive", version 1, stores "runs" and
// "summaries"). Text values read back as the bytes the game wrote.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

// A stored run of the fixtures (its `run` record), changed by `patch`.
export function fixtureRun(name, patch = {}) {
  const run = JSON.parse(fs.readFileSync(path.join(here, 'fixtures', `${name}.json`), 'utf8')).run;
  return { ...run, ...patch };
}

// The summary the archive keeps beside a run; `score` and `badges` as the
// records give them for a won run, else none and 0.
export function summaryOf(run, { outcome = run.phase, score = null, badges = 0 } = {}) {
  return {
    id: `${run.startedAt ?? 0}-${run.origin}`,
    endedAt: run.endedAt ?? 0,
    outcome,
    gunslinger: run.gunslinger,
    heat: run.heat,
    beaten: run.beaten,
    outlaw: run.fight.outlaw,
    spins: run.spins,
    coins: run.coins,
    kit: [...run.charms, ...(run.trophy ? [run.trophy] : [])],
    bestHit: run.bestHit,
    playedMs: run.playedMs ?? 0,
    score,
    badges,
  };
}

// Keeps the runs ({run, summary}) in the archive of the page's origin.
export async function keepRuns(page, entries) {
  await page.evaluate((list) => new Promise((resolve, reject) => {
    const open = indexedDB.open('gallowmere-archive', 1);
    open.onupgradeneeded = () => {
      for (const s of ['runs', 'summaries']) if (!open.result.objectStoreNames.contains(s)) open.result.createObjectStore(s);
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(['runs', 'summaries'], 'readwrite');
      for (const { run, summary } of list) {
        tx.objectStore('runs').put(JSON.stringify(run), summary.id);
        tx.objectStore('summaries').put(JSON.stringify(summary), summary.id);
      }
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onabort = () => reject(tx.error);
    };
  }), entries);
}
