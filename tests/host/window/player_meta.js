// Added at document start: a player who has finished the practice run, so
// NEW GAME goes to the gunslingers (as in the browser's run tests).
if (!localStorage.getItem('gallowmere.meta')) {
  localStorage.setItem('gallowmere.meta', JSON.stringify({
    runs: 0, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0,
  }));
}
// The run's seed is fixed, so the fight goes as the browser's run test plays it.
if (!location.search) history.replaceState(null, '', `${location.pathname}?seed=7&start=title`);
