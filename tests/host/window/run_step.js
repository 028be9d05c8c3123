// Run in the host's page, once for every tap of a whole run (the test passes
// it many times): NEW GAME, the cowboy, the preacher heard out and his gifts
// opened, Sloth fought down with the best line, the Trading Post's saddlebag
// taken, Gluttony let eat the purse (the weakest line every turn, the wheel
// spun once) to the busted end card, then the main menu, the Wanted Wall and
// Past Runs. Each run reads the game's state, waits until the last tap was
// taken (tapping again after a while, as a player would) and gives the next
// tap's point in the page, {tap: {x, y}, step}; the test makes that tap with
// the real pointer. At the finished end card it gives {shot} once, so the
// test can picture the window before the next tap. Once Past Runs lists the
// run it gives {done, ...}. Sloth's fight plays in real time; the rest of
// what plays out on its own is hurried.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const game = () => window.game && window.game();
const fight = () => window.fight && window.fight();
const targetsOf = (g) => (g.panel ? g.panelView.targets || [] : (g.view && g.view.targets) || [])
  .concat(g.screen === 'fight' ? fight().targets || [] : []);
const centreOf = (r) => ({ x: Math.round(r.x + r.w / 2), y: Math.round(r.y + r.h / 2) });
const target = (g, part) => {
  const t = targetsOf(g).find((x) => x.id.includes(part));
  return t && centreOf(t);
};
const idle = (f) => !f.revealing && !f.playing && !f.spinning;

if (!window.__run) window.__run = { pending: null, passed: [], times: [], firstShot: null, turns: 0, shot: false, last: '' };
const run = window.__run;

// The next tap a player would make on what the game shows, with the sign that
// it was taken, or null while the game is busy (a scene change, a reveal, an
// opener's cards turning).
function next(g) {
  if (g.changing) return null;
  const tapOn = (step, part, taken, again) => {
    const at = target(g, part);
    return at ? { step, tap: at, taken, again } : null;
  };
  const o = g.opener;
  if (o) {
    if (o.stage === 'wait') {
      const taps = o.taps;
      return { step: `the ${o.use} box`, tap: centreOf(o.boxAt), taken: (s) => !s.opener || s.opener.taps > taps || s.opener.stage !== 'wait' };
    }
    if (o.stage === 'collect' && o.button) {
      if (o.button.words.startsWith('CHOOSE') && o.picked === null) {
        return { step: `the ${o.use} card`, tap: centreOf(o.cards[0].at), taken: (s) => !s.opener || s.opener.picked === 0 };
      }
      const use = o.use;
      return { step: `the ${use} taken`, tap: centreOf(o.button.at), taken: (s) => !s.opener || s.opener.use !== use || s.opener.stage !== 'collect' };
    }
    return null;
  }
  switch (g.screen) {
    case 'title':
      if (!run.passed.includes('end')) return tapOn('NEW GAME', 'new-game', (s) => s.screen !== 'title');
      if (g.panel === 'runs') return null;
      if (g.panel === 'wall') return tapOn('Past Runs', 'past-runs', (s) => s.panel === 'runs');
      return tapOn('the Wanted Wall', 'wanted-board', (s) => s.panel === 'wall');
    case 'gunslinger':
      return tapOn('the ride out', 'ride', (s) => s.screen !== 'gunslinger');
    case 'church': {
      if (target(g, 'church-choice:accept')) return tapOn("the preacher's gifts", 'church-choice:accept', (s) => s.phase !== 'church' || !!s.opener);
      // A tap finishes the preacher's page, the next turns it.
      const speech = g.view.speech;
      return tapOn("the preacher's pages", 'panel|speech',
        (s) => s.view.speech !== speech || targetsOf(s).some((t) => t.id.includes('church-choice:accept')), 1200);
    }
    case 'map': {
      if (!g.view.ready && g.beaten === 1) {
        // The fork after Sloth: a first tap reads the Trading Post's sign, a second rides in.
        const key = 'place:0:trading-post';
        return g.view.pick === key
          ? tapOn('into the Trading Post', '0-trading-post', (s) => s.screen !== 'map')
          : tapOn("the Trading Post's sign", '0-trading-post', (s) => s.view.pick === key || s.screen !== 'map');
      }
      if (!g.view.ready) return null;
      const outlaw = ['sloth', 'gluttony'][g.beaten];
      if (!outlaw) throw new Error(`the run went further than planned: ${g.beaten} outlaws down`);
      const key = `outlaw:${g.beaten}`;
      return g.view.pick === key
        ? tapOn(`the fight with ${outlaw}`, `street-outlaw:${outlaw}`, (s) => s.screen !== 'map')
        : tapOn(`${outlaw}'s sign`, `street-outlaw:${outlaw}`, (s) => s.view.pick === key || s.screen !== 'map');
    }
    case 'fight': {
      const f = fight();
      if (!idle(f)) return null;
      if (f.phase === 'spin') {
        const spins = f.spins;
        return tapOn('a spin', 'go', () => fight().phase !== 'spin' || fight().spins !== spins, 8000);
      }
      if (f.phase === 'line') {
        // Sloth gets the best line, Gluttony the weakest: one cell a tap, then the shot.
        const line = g.beaten === 0 ? f.best : f.worst;
        const drawn = f.line.length;
        if (drawn < line.length) {
          const c = f.cells[line[drawn]];
          return { step: 'the line', tap: { x: Math.round(c.x), y: Math.round(c.y) }, taken: () => fight().line.length > drawn, again: 2000 };
        }
        return tapOn('the shot', 'go', () => fight().phase !== 'line', 15000);
      }
      if (f.phase === 'wheel' && f.wheel.stage === 'waiting') {
        // The Wheel of Second Chances: a tap anywhere spins it.
        return { step: 'the wheel', tap: { x: Math.round(innerWidth / 2), y: Math.round(innerHeight / 2) }, taken: () => fight().wheel.stage !== 'waiting' };
      }
      return null;
    }
    case 'end': {
      const v = g.view;
      // The end card is built once the change's cover is full: until then there is nothing to tap.
      if (!v || !v.progress) return null;
      // A tap on the card finishes its show.
      if (!v.progress.done) return { step: 'the end show', tap: { x: Math.round(innerWidth / 2), y: 24 }, taken: (s) => s.view?.progress?.done };
      if (!v.compared) return null;
      return tapOn('the main menu', 'main-menu', (s) => s.screen !== 'end');
    }
    default:
      return null;
  }
}

// The screens passed through, each with the second it came on.
const note = (g) => {
  if (run.passed[run.passed.length - 1] === g.screen) return;
  run.passed.push(g.screen);
  run.times.push(Math.round(performance.now() / 100) / 10);
};
// What the game shows, short enough to read in a failure: its state without
// the targets' boxes, and the targets by their last names.
const where = (g) => {
  if (!g) return 'no game';
  const names = targetsOf(g).map((t) => t.id.split('|').pop());
  const f = g.screen === 'fight' ? fight() : null;
  return JSON.stringify({
    screen: g.screen, changing: g.changing, phase: g.phase, coins: g.coins, beaten: g.beaten, panel: g.panel,
    view: { ...g.view, targets: undefined }, opener: g.opener && { use: g.opener.use, stage: g.opener.stage, taps: g.opener.taps },
    fight: f && { phase: f.phase, hp: f.hp, revealing: f.revealing, playing: f.playing, spinning: f.spinning, line: f.line, wheel: f.wheel.stage },
    targets: names,
  });
};
// Whether a tap was taken. While a change builds the next screen, that screen
// may not have its view yet: a sign read off it then counts as not yet.
const taken = (p, g) => {
  try {
    return p.taken(g);
  } catch (e) {
    if (e instanceof TypeError) return false;
    throw e;
  }
};
const end = Date.now() + 120000;
for (;;) {
  const g = game();
  if (g && g.screen) {
    note(g);
    if (g.screen === 'fight' && run.firstShot === null && fight().hp > 0) run.firstShot = { was: fight().hp, hp: null };
    if (run.firstShot && run.firstShot.hp === null && g.screen === 'fight' && fight().hp < run.firstShot.was) run.firstShot.hp = fight().hp;
    if (g.panel === 'runs' && g.panelView.loaded && !g.changing) {
      return { done: true, passed: run.passed, times: run.times, turns: run.turns, firstShot: run.firstShot, rows: g.panelView.rows, meta: JSON.parse(localStorage.getItem('gallowmere.meta')) };
    }
    // The finished end card, pictured once before the next tap.
    if (g.screen === 'end' && !run.shot && g.view?.progress?.done && g.view.compared && !g.changing) {
      run.shot = true;
      // The tap that finished the show pops the title in: let it and the rest come to rest.
      window.gameClock(2, 1.5);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { shot: 'end-card', step: 'the end card', view: g.view, coins: g.coins, beaten: g.beaten };
    }
    // What only plays out on its own is hurried, as the browser's run tests
    // hurry it: an opener's cards turning, and Gluttony's reveals and wheel.
    if (g.opener && !['wait', 'collect'].includes(g.opener.stage)) window.gameClock(2, 0.25);
    if (g.screen === 'fight' && g.beaten === 1 && !g.changing && !(idle(fight()) && ['spin', 'line'].includes(fight().phase))) {
      window.fightClock(2, 0.5);
    }
    const p = run.pending;
    if (p && taken(p, g)) {
      run.last = p.step;
      run.pending = null;
    }
    // A tap not taken yet is given its time; then whatever the game shows is tapped (again).
    if (!run.pending || Date.now() - run.pending.at > (run.pending.again ?? 3000)) {
      const n = next(g);
      if (n) {
        if (n.step === 'the shot' && run.pending?.step !== 'the shot') run.turns++;
        run.pending = { ...n, at: Date.now() };
        return { tap: n.tap, step: n.step };
      }
    }
  }
  if (Date.now() > end) {
    const waiting = run.pending ? `waiting for ${run.pending.step} to be taken` : `with nothing to tap after ${run.last}`;
    throw new Error(`stuck on ${g ? g.screen : 'the boot cover'} ${waiting}: ${where(g)}`);
  }
  await sleep(50);
}
