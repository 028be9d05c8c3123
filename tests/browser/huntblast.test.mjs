// The buffalo hunt and the buffalo blast in headless Chromium, played on the
// seeded run's first fight by a trapper and by a powderman, by pointer and by
// keys, each to its result card. The hunt: the herd runs in, the gun loads,
// a head is shot and its card says what the rules dealt, BANK ends it, the
// rest of the cards turn and CONTINUE leads on. The blast: the dynamite hops,
// a tap locks it where it stands, the row and reel blow and the rest of the
// boulders go, each reward then showing the badges of what it makes. Each ends on the run `jamboree play --ride --run` keeps for
// the same steps. Reference screenshots of a shot card, of the blast's
// explosions and of its tracers in flight, at a phone's and a laptop's size,
// with the clock held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { errorsOf, screenIs } from './game_driver.mjs';
import { startServer } from './server.mjs';
import { matchesReference } from './lab.mjs';
import { PHONE } from './stored_run.mjs';
import { openBonus as openGame, storedRun as keptRun, scriptedBonus } from './bonus_driver.mjs';

const LAPTOP = { width: 1280, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// The seeded run's first fight riding with `gunslinger`, its bonus about to begin.
async function openBonus(gunslinger, viewport, options = {}) {
  const b = await openGame(server, gunslinger, viewport, options);
  await screenIs(b.page, 'fight');
  return b;
}

const fight = (page) => page.evaluate(() => window.fight());
const storedRun = async (page) => JSON.parse(await page.evaluate(() => localStorage.getItem('gallowmere.run'))).run;
const advance = (page, seconds) => page.evaluate((s) => window.fightClock(2, s), seconds);
const showIs = (want) => window.fight().bonus.show && window.fight().bonus.show.stage === want;
const goOf = (s) => {
  const t = s.targets.find((x) => x.id.includes('go'));
  assert.ok(t, 'the big button is on screen');
  return { x: t.x + t.w / 2, y: t.y + t.h / 2 };
};

// Moves the clock on to the result card; the win screen's title on the way (null when none showed).
async function toTheCard(page) {
  let title = null;
  for (let i = 0; i < 60 && !(await fight(page)).bonusResult; i++) {
    const win = (await fight(page)).bonus.win;
    if (win) title = win.title;
    await advance(page, 0.25);
  }
  await page.waitForFunction(() => window.fight().bonusResult, null, { timeout: 5000 });
  return title;
}

// Moves the clock on until the show reaches `stage` (this loaded browser draws slowly).
async function until(page, stage, step = 0.5, most = 60) {
  for (let i = 0; i < most && !(await page.evaluate(showIs, stage)); i++) await advance(page, step);
  await page.waitForFunction(showIs, stage, { timeout: 5000 });
}

// What the rules dealt under a cell, as its card says it.
function cardOf(round, cell, multiplier) {
  if (round.golden && round.golden[cell] > 0) return { action: 'golden', text: `+${round.golden[cell]}×` };
  const action = round.deck[cell] ?? 'spooked';
  if (action === 'spooked') return { action, text: 'SPOOKED!' };
  const value = round.values[action] * multiplier;
  return { action, text: value > 0 ? value.toLocaleString('en-US') : 'MISSED' };
}

// From the herd running in to the hunt's result card and back to the reels;
// gives the steps as `jamboree play` takes them.
async function huntsToTheEnd(page, shootAt, bank) {
  const steps = [];
  const shoot = async (cell, s) => {
    const before = (await storedRun(page)).huntRound?.picked.length ?? 0;
    await shootAt(cell, s);
    await advance(page, 0.05);
    if (((await storedRun(page)).huntRound?.picked.length ?? 0) > before) steps.push(`shoot ${cell}`);
  };
  await page.evaluate(() => window.fightClock(1));
  await page.waitForFunction(() => window.fight().bonusMode === 'buffalo-hunt', null, { timeout: 10000 });
  // A tap while the herd still runs in fires nothing.
  await advance(page, 1);
  let s = await fight(page);
  assert.equal(s.bonus.show.stage, 'herd');
  await page.mouse.click(s.cells[0].x, s.cells[0].y);
  await advance(page, 0.2);
  assert.equal((await storedRun(page)).huntRound.picked.length, 0, 'no shot before the gun is loaded');
  await until(page, 'ready');
  s = await fight(page);
  assert.equal(s.bonus.show.loaded, true);
  assert.equal(s.bonus.prompt, 'TAP A BUFFALO');
  const round = (await storedRun(page)).huntRound;
  // The first shot takes a card worth something, so the hunt can bank.
  const good = round.deck.findIndex((c, i) => c && c !== 'spooked' && !(round.golden[i] > 0));
  await shoot(good, s);
  await advance(page, 0.5);
  s = await fight(page);
  const want = cardOf(round, good, round.x0);
  assert.deepEqual({ action: s.bonus.show.cards[good].action, text: s.bonus.show.cards[good].text }, want);
  // What the shot took is banked into the HUD's tally once its card has flown to the ledger.
  const lane = { shoot: 'attack', guard: 'block', pays: 'coins' }[want.action];
  await advance(page, 0.45);
  assert.equal((await fight(page)).bonusTally[lane], 0, 'not banked a second after the shot');
  await until(page, 'ready');
  assert.equal((await fight(page)).bonusTally[lane], (await storedRun(page)).huntRound.totals[want.action], 'banked by the reload');
  if (bank) {
    // BANK IT on the big button ends the hunt.
    s = await fight(page);
    await page.mouse.click(goOf(s).x, goOf(s).y);
    steps.push('bank');
  } else {
    // Keys shoot on until the shots are spent or a spook ends it.
    for (let i = 0; i < 12 && (await fight(page)).phase === 'buffalo-hunt'; i++) {
      const picked = (await storedRun(page)).huntRound?.picked ?? [];
      const next = round.deck.findIndex((_, c) => !picked.includes(c));
      await shoot(next, await fight(page));
      await advance(page, 1.5);
    }
  }
  await until(page, 'reveal');
  s = await fight(page);
  assert.ok(s.bonus.show.cards.every((c) => c), 'every card has turned');
  assert.notEqual(s.phase, 'buffalo-hunt');
  // The win screen when something was banked, the result card, then back to the reels.
  const title = await toTheCard(page);
  if (bank) assert.equal(title, 'HUNT!');
  s = await fight(page);
  await page.mouse.click(goOf(s).x, goOf(s).y);
  await page.waitForFunction(() => !window.fight().bonusResult && !window.fight().bonusMode, null, { timeout: 5000 });
  assert.equal((await fight(page)).bonus.show, null);
  return [...steps, 'close'];
}

test('the hunt by pointer: a head shot, BANK, the rest turned, CONTINUE', async () => {
  const b = await openBonus('trapper', PHONE);
  const { page } = b;
  try {
    const steps = await huntsToTheEnd(page, (cell, s) => page.mouse.click(s.cells[cell].x, s.cells[cell].y), true);
    // The run the game kept is the one the rules keep for the same steps.
    assert.deepEqual(await keptRun(page), scriptedBonus(b.slot, steps));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the hunt by keys: the arrows aim, Space and Enter shoot until the hunt ends', async () => {
  const b = await openBonus('trapper', LAPTOP);
  const { page } = b;
  let enter = false;
  try {
    const { rows, reels } = await storedRun(page);
    const steps = await huntsToTheEnd(page, async (cell, s) => {
      let at = s.bonus.show.focus;
      if (at < 0) {
        await page.keyboard.press('ArrowRight');
        at = 0;
      }
      for (let i = 0; i < (Math.floor(cell / rows) - Math.floor(at / rows) + reels) % reels; i++) await page.keyboard.press('ArrowRight');
      for (let i = 0; i < ((cell % rows) - (at % rows) + rows) % rows; i++) await page.keyboard.press('ArrowDown');
      await page.waitForFunction((c) => window.fight().bonus.show.focus === c, cell, { timeout: 3000 });
      await page.keyboard.press((enter = !enter) ? 'Enter' : 'Space');
    }, false);
    assert.deepEqual(await keptRun(page), scriptedBonus(b.slot, steps));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

// From the boulders dropping to the blast's result card and back to the
// reels; gives the steps as `jamboree play` takes them.
async function blastsToTheEnd(page, lock) {
  await page.evaluate(() => window.fightClock(1));
  await page.waitForFunction(() => window.fight().bonusMode === 'buffalo-blast', null, { timeout: 10000 });
  await until(page, 'ready', 0.25);
  // The dynamite hops from cell to cell while it waits.
  const seen = new Set();
  for (let i = 0; i < 8; i++) {
    seen.add((await fight(page)).bonus.show.dynamite);
    await advance(page, 0.25);
  }
  assert.ok(seen.size > 2, 'the dynamite hops');
  assert.equal((await storedRun(page)).blastRound.chosen, null);
  assert.ok((await fight(page)).bonus.show.badges.every((b) => b.length === 0), 'no badge shows through a boulder');
  await lock(await fight(page));
  // The show takes the rules' choice on its next frame.
  await advance(page, 0.05);
  await page.waitForFunction(() => window.fight().bonus.show.locked !== null, null, { timeout: 5000 });
  let s = await fight(page);
  assert.equal(s.bonus.show.locked, s.bonus.show.dynamite, 'locked where it stood');
  assert.equal((await storedRun(page)).blastRound.chosen, s.bonus.show.locked, 'the rules blow the locked cell');
  const locked = s.bonus.show.locked;
  // Each counted shot streaks to the outlaw's health bar, and coins spray to the ledger.
  const round = (await storedRun(page)).blastRound;
  const acts = [...round.rowActs, ...round.columnActs, ...round.chain.flatMap((c) => c.acts)];
  const tracers = acts.filter((a) => (a.amounts.shoot ?? 0) > 0).length;
  const coins = acts.reduce((n, a) => n + ((a.amounts.pays ?? 0) > 0 ? Math.min(10, 3 + Math.floor(a.amounts.pays / 4)) : 0), 0);
  // The explosions jolt the machine; once the row is banked, the HUD's tally shows what the row made.
  let jolt = 0;
  for (let i = 0; i < 300; i++) {
    const f = await fight(page);
    jolt = Math.max(jolt, Math.abs(f.jolt));
    if (['REEL', 'CHAIN', 'BLAST!'].includes(f.hud.label)) break;
    await advance(page, 0.05);
  }
  assert.ok(jolt > 0.3, `the big explosion jolts the machine (${jolt})`);
  const tally = (await fight(page)).bonusTally;
  assert.deepEqual([tally.attack, tally.block, tally.coins], [round.row.shoot ?? 0, round.row.guard ?? 0, round.row.pays ?? 0]);
  await until(page, 'reveal', 1, 80);
  s = await fight(page);
  assert.equal(s.bonus.show.open.length, s.cells.length, 'every boulder is gone');
  // Every uncovered reward that counted something shows a badge of what it makes.
  for (const a of acts.filter((x) => Object.values(x.amounts).some((n) => n > 0)))
    assert.ok(s.bonus.show.badges[a.slot].length > 0, `cell ${a.slot} (${a.kind}) shows its badge`);
  assert.ok(tracers + coins > 0, 'the round counts something that flies');
  assert.deepEqual([s.bonus.show.tracers, s.bonus.show.coins, s.bonus.show.landed], [tracers, coins, tracers + coins]);
  await toTheCard(page);
  s = await fight(page);
  await page.mouse.click(goOf(s).x, goOf(s).y);
  await page.waitForFunction(() => !window.fight().bonusResult && !window.fight().bonusMode, null, { timeout: 5000 });
  return [`blast ${locked}`, 'close'];
}

test('the blast by pointer: a tap on the reels locks the dynamite', async () => {
  const b = await openBonus('powderman', PHONE);
  const { page } = b;
  try {
    const steps = await blastsToTheEnd(page, (s) => page.mouse.click(s.cells[4].x, s.cells[4].y));
    assert.deepEqual(await keptRun(page), scriptedBonus(b.slot, steps));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

test('the blast by keys: Space locks the dynamite', async () => {
  const b = await openBonus('powderman', LAPTOP);
  const { page } = b;
  try {
    const steps = await blastsToTheEnd(page, () => page.keyboard.press('Space'));
    assert.deepEqual(await keptRun(page), scriptedBonus(b.slot, steps));
    assert.deepEqual(errorsOf(b), []);
  } finally {
    await b.close();
  }
});

for (const [size, viewport] of [['phone', PHONE], ['laptop', LAPTOP]]) {
  test(`a shot card in the hunt looks as it should (${size})`, async () => {
    const b = await openBonus('trapper', viewport, { still: true });
    const { page } = b;
    try {
      await page.evaluate(() => window.fightClock(1));
      await page.waitForFunction(() => window.fight().bonusMode === 'buffalo-hunt', null, { timeout: 10000 });
      await until(page, 'ready');
      const s = await fight(page);
      await page.mouse.click(s.cells[4].x, s.cells[4].y);
      await advance(page, 0.7);
      await page.waitForTimeout(300);
      await matchesReference(page, `hunt-${size}`, `hunt-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });

  test(`the blast's explosions and its tracers look as they should (${size})`, async () => {
    const b = await openBonus('powderman', viewport, { still: true });
    const { page } = b;
    try {
      await page.evaluate(() => window.fightClock(1));
      await page.waitForFunction(() => window.fight().bonusMode === 'buffalo-blast', null, { timeout: 10000 });
      await until(page, 'ready', 0.25);
      await advance(page, 0.5);
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.fight().bonus.show.locked !== null, null, { timeout: 5000 });
      // The row and the reel have blown; the chosen cell's fuse burns down.
      await advance(page, 2.6);
      await page.waitForTimeout(300);
      await matchesReference(page, `blast-${size}`, `blast-${size}`);
      // Then the row counts in: its first shot streaks to the health bar.
      for (let i = 0; i < 120 && (await fight(page)).bonus.show.tracers === 0; i++) await advance(page, 0.05);
      await advance(page, 0.12);
      await page.waitForTimeout(300);
      await matchesReference(page, `blast-tracers-${size}`, `blast-tracers-${size}`);
      assert.deepEqual(errorsOf(b), []);
    } finally {
      await b.close();
    }
  });
}
