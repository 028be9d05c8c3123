// Run in the host's page, once for every tap of a player's road (the test
// passes it many times): NEW GAME, the cowboy, the preacher heard out and his
// gifts turned down, Sloth called out on the map, then in the fight a spin,
// the best line cell by cell and the shot. Each run waits until the last tap
// was taken (tapping again after a while, as a player would) and gives the
// next tap's point in the page, {tap: {x, y}, step}; the test makes that tap
// with the real pointer. Once the road is done it gives {done, ...}.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const game = () => window.game && window.game();
const fight = () => window.fight && window.fight();
const targets = () => ((game() && game().view.targets) || []).concat((fight() && fight().targets) || []);
const has = (part) => targets().some((t) => t.id.includes(part));
const shown = (name) => game() && game().screen === name && !game().changing;
const idle = () => !fight().revealing && !fight().playing && !game().changing;
const centre = (part) => {
  const t = targets().find((x) => x.id.includes(part));
  return t && { x: Math.round(t.x + t.w / 2), y: Math.round(t.y + t.h / 2) };
};
if (!window.__road) {
  const road = { i: 0, at: 0, tapped: false, line: [], hp: 0, passed: ['title'] };
  road.plan = [
    { step: 'the gunslingers', tap: () => centre('new-game'), done: () => shown('gunslinger') },
    { step: 'the church', tap: () => centre('ride'), done: () => shown('church') },
    // A tap finishes the preacher's page, the next turns it, up to his last.
    { step: 'the last page', tap: () => centre('panel|speech'), done: () => has('church-choice:decline'), again: 1200 },
    { step: 'the question', tap: () => centre('church-choice:decline'), done: () => has('church-choice:ride-without') },
    { step: 'the map', tap: () => centre('church-choice:ride-without'), done: () => shown('map') && game().view.ready },
    { step: "Sloth's sign", tap: () => centre('street-outlaw:sloth'), done: () => game().view.pick === 'outlaw:0' },
    { step: 'the fight', tap: () => centre('street-outlaw:sloth'), done: () => shown('fight') && idle() },
    { step: 'a spin', tap: () => centre('go'), done: () => fight().phase === 'line' && idle(), again: 8000 },
    {
      // The best line, one cell a tap.
      step: 'the line',
      tap: () => {
        if (!road.line.length) road.line = fight().best.slice();
        const drawn = fight().line.length;
        const c = fight().cells[road.line[Math.min(drawn, road.line.length - 1)]];
        return { x: Math.round(c.x), y: Math.round(c.y) };
      },
      done: () => fight().line.length === road.line.length,
      again: 800,
      more: () => fight().line.length < road.line.length,
    },
    // The shot's reveal plays on a slow display for a while: no second tap meanwhile.
    { step: 'the shot', tap: () => { road.hp ||= fight().hp; return centre('go'); }, done: () => fight().hp < road.hp && idle(), again: 15000 },
  ];
  window.__road = road;
}
const road = window.__road;
const end = Date.now() + 120000;
while (road.i < road.plan.length) {
  if (Date.now() > end) throw new Error(`stuck before ${road.plan[road.i].step}: ${JSON.stringify(game())}`);
  const p = road.plan[road.i];
  if (road.tapped && p.done()) {
    if (road.passed[road.passed.length - 1] !== game().screen) road.passed.push(game().screen);
    road.i++;
    road.tapped = false;
    continue;
  }
  const due = !road.tapped || Date.now() - road.at > (p.again ?? 3000) || (p.more && p.more() && Date.now() - road.at > 300);
  const at = due && game() && !game().changing && p.tap();
  if (at) {
    road.tapped = true;
    road.at = Date.now();
    return { tap: at, step: p.step };
  }
  await sleep(50);
}
return { done: true, passed: road.passed, phase: game().phase, hp: fight().hp, was: road.hp, spins: fight().spins };
