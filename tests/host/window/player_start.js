// Added at document start: a player who has finished the practice run, so
// NEW GAME goes to the gunslingers (as in the browser's run tests).
if (!localStorage.getItem('gallowmere.meta')) {
  localStorage.setItem('gallowmere.meta', JSON.stringify({
    runs: 0, wins: 0, furthest: 0, bestHit: 0, tutored: true, downed: [], seen: [], won: [], heat: 0,
  }));
}
// Reduced motion: software drawing under Xvfb is slow, and a plain fade
// catches the old scene at one pixel per pixel.
if (!localStorage.getItem('gallowmere.settings')) {
  localStorage.setItem('gallowmere.settings', JSON.stringify({
    music: true, sounds: true, musicLevel: 0.2, soundLevel: 0.5, calm: true, saver: false, speed: 'fast',
  }));
}
// The run's seed is fixed, so the fight goes as the browser's run test plays it.
if (!location.search) history.replaceState(null, '', `${location.pathname}?seed=7&start=title`);
// The shipped page keeps the game module to itself: catch the module object
// as the game puts its `ccall` on it, and read the game's state hooks through it.
Object.defineProperty(Object.prototype, 'ccall', {
  configurable: true,
  set(value) {
    Object.defineProperty(this, 'ccall', { value, writable: true, configurable: true, enumerable: true });
    window.__gameModule = this;
  },
});
{
  const read = (name) => {
    const m = window.__gameModule;
    if (!m) return null;
    try {
      const text = m.ccall(name, 'string', [], []);
      return text ? JSON.parse(text) : null;
    } catch {
      return null;  // the game is still starting
    }
  };
  window.game = () => read('jamboree_game_state');
  window.fight = () => read('jamboree_fight_state');
  // Moving the screens' or the fight's clock on (mode 2, by `seconds`), as the browser's run tests do.
  const clock = (name) => (mode, seconds = 0) => window.__gameModule && window.__gameModule.ccall(name, null, ['number', 'number'], [mode, seconds]);
  window.gameClock = clock('jamboree_game_clock');
  window.fightClock = clock('jamboree_fight_clock');
}
