// Run in the host's page: plays the game from the title by pointer alone, as
// a player would in the desktop window: NEW GAME, the mystery rider, the map,
// Sloth called out and fought to the end (the best line tapped cell by cell),
// and back on the map or on the end card. Gives the screens it passed through.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (test, what, ms = 20000) => {
  const end = Date.now() + ms * 4;
  while (!test()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(window.game && window.game())}`);
    await sleep(50);
  }
};
const canvas = () => document.querySelector('canvas');
// A tap where a player's finger would land (page coordinates).
const tapAt = async (x, y) => {
  const init = { clientX: x, clientY: y, pointerId: 1, isPrimary: true, button: 0, bubbles: true, pointerType: 'mouse' };
  canvas().dispatchEvent(new PointerEvent('pointerdown', init));
  await sleep(40);
  window.dispatchEvent(new PointerEvent('pointerup', init));
  await sleep(40);
};
const targets = () => (window.game().view.targets || []).concat(window.fight ? (window.fight().targets || []) : []);
const tapTarget = async (part) => {
  await until(() => targets().some((t) => t.id.includes(part)), `a target ${part}`);
  const t = targets().find((x) => x.id.includes(part));
  await tapAt(t.x + t.w / 2, t.y + t.h / 2);
};
const tapUntil = async (part, taken, what) => {
  for (let i = 0; i < 6 && !taken(); i++) {
    await tapTarget(part);
    const end = Date.now() + 2500;
    while (!taken() && Date.now() < end) await sleep(50);
  }
  await until(taken, what, 1000);
};
const screen = () => window.game().screen;
const shown = (name) => screen() === name && !window.game().changing;
const passed = [];
const note = () => { if (passed[passed.length - 1] !== screen()) passed.push(screen()); };

await until(() => window.game && window.game() && screen() === 'title', 'the title');
note();
await sleep(800);
await tapUntil('new-game', () => screen() === 'gunslinger', 'the gunslingers');
await until(() => shown('gunslinger'), 'the gunslingers shown');
note();
await sleep(600);
await tapUntil('previous', () => window.game().view.choice === 'random', 'the mystery rider');
await tapUntil('ride', () => screen() !== 'gunslinger', 'the ride out');
await until(() => shown('map'), 'the map');
note();
await sleep(600);
await tapUntil('street-outlaw:sloth', () => window.game().view.pick === 'outlaw:0', "Sloth's sign read");
await tapUntil('street-outlaw:sloth', () => screen() === 'fight', 'the fight');
await until(() => shown('fight'), 'the fight shown');
note();

// The fight: spin, then the best line cell by cell and fire, until it ends.
let turns = 0;
const fight = () => window.fight();
const idle = () => !fight().revealing && !fight().playing && !window.game().changing;
for (; turns < 120; turns++) {
  await until(() => screen() !== 'fight' || idle(), 'the player\'s turn', 60000);
  if (screen() !== 'fight') break;
  const s = fight();
  if (s.phase === 'spin') {
    await tapTarget('go');
    await until(() => !idle() || fight().phase !== 'spin', 'the spin', 10000);
    continue;
  }
  if (s.phase !== 'line') {
    // A bonus game or the wheel: the big button hurries it on.
    await tapTarget('go');
    await sleep(300);
    continue;
  }
  for (const c of s.best) {
    const cell = fight().cells[c];
    await tapAt(cell.x, cell.y);
  }
  await until(() => JSON.stringify(fight().line) === JSON.stringify(s.best), 'the line drawn', 5000);
  await tapTarget('go');
  await until(() => !idle() || fight().phase !== 'line', 'the line fired', 10000);
}
await until(() => screen() !== 'fight' || ['won', 'lost'].includes(window.game().phase), 'the fight\'s end', 60000);
note();
return { passed, turns, phase: window.game().phase, beaten: window.game().beaten, coins: window.game().coins };
