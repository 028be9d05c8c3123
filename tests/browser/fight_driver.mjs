// Plays a fight on screen as a player would, by pointer or by keys, through
// the fight screen's state (window.fight()): spins, a hold on the first reel,
// the best line tapped cell by cell once and swiped after, or built by keys.
// The hold needs a trophy that gives one (`hold: false` plays without).
// `aim: 'worst'` fires the weakest line instead, as a player throwing the
// fight would (the least damage, then the fewest coins left). `hurry` moves
// the fight's clocks on by that many seconds after each spin and line, so a
// long fight's reveals play out without waiting for a loaded machine to draw them.
// Optional reference screenshots of a spin, a line and a hit on the way.
import assert from 'node:assert/strict';
import { matchesReference } from './lab.mjs';

export const state = (page) => page.evaluate(() => window.fight());

// Waits for the player's turn: nothing revealing or playing back.
export async function turn(page) {
  await page.waitForFunction(() => {
    const s = window.fight();
    return !s.revealing && !s.playing;
  }, null, { timeout: 60000, polling: 100 });
  return state(page);
}

export const targetOf = (s, part) => {
  const t = s.targets.find((x) => x.id.includes(part));
  assert.ok(t, `no target ${part} in ${s.targets.map((x) => x.id).join(' ')}`);
  return { x: t.x + t.w / 2, y: t.y + t.h / 2 };
};

export async function tap(page, p) {
  await page.mouse.click(p.x, p.y);
}

// A swipe through the cells' centres, in small steps as a finger moves.
export async function swipe(page, s, cells) {
  const pts = cells.map((c) => s.cells[c]);
  await page.mouse.move(pts[0].x, pts[0].y);
  await page.mouse.down();
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1], z = pts[i];
    for (let k = 1; k <= 8; k++) await page.mouse.move(a.x + (z.x - a.x) * k / 8, a.y + (z.y - a.y) * k / 8);
  }
  await page.mouse.up();
}

// The key presses that build a line from nothing: the first press takes the
// middle row of the first reel; up and down move the newest cell.
async function keyLine(page, cells, rows = 3) {
  let row = Math.floor(rows / 2);
  for (let i = 0; i < cells.length; i++) {
    await page.keyboard.press('ArrowRight');
    const want = cells[i] % rows;
    while (row < want) { await page.keyboard.press('ArrowDown'); row++; }
    while (row > want) { await page.keyboard.press('ArrowUp'); row--; }
  }
}

// Plays the fight to its end, by pointer or by keys; gives the commands that
// `jamboree play` replays.
export async function playFight(b, by, shots = {}, { hold = true, aim = 'best', hurry = 0 } = {}) {
  const { page } = b;
  const commands = [];
  let held = false, tapped = false;
  for (let n = 0; n < 80; n++) {
    const s = await turn(page);
    if (s.phase !== 'spin' && s.phase !== 'line') break;
    if (s.phase === 'spin') {
      if (hold && !held && s.grid.some((c) => c)) {
        // Hold the first reel through the next spin.
        if (by === 'pointer') await tap(page, targetOf(s, 'hold0'));
        else {
          for (let i = 0; i < 30 && !(await state(page)).focus.includes('hold0'); i++) await page.keyboard.press('Tab');
          await page.keyboard.press('Enter');
        }
        await page.waitForFunction(() => window.fight().held.includes(0), null, { timeout: 5000 });
        commands.push('hold 0');
        held = true;
        if (by === 'keys') await page.keyboard.press('Escape');
      }
      if (by === 'pointer') await tap(page, targetOf(await state(page), 'go'));
      else await page.keyboard.press('Space');
      commands.push('spin');
      if (hurry) await page.evaluate((t) => window.fightClock(2, t), hurry);
      if (shots.spin) {
        await page.waitForFunction(() => window.fight().spinning, null, { timeout: 5000 });
        await page.waitForTimeout(350);
        await matchesReference(page, shots.spin, shots.spin);
        shots.spin = null;
      }
      continue;
    }
    const best = s[aim];
    assert.ok(best.length > 0, 'a line can be fired');
    if (by === 'keys') await keyLine(page, best);
    else if (!tapped) {
      // One line tapped cell by cell; the rest swiped.
      for (const c of best) await tap(page, s.cells[c]);
      tapped = true;
    } else {
      await swipe(page, s, best);
    }
    await page.waitForFunction((want) => JSON.stringify(window.fight().line) === JSON.stringify(want), best, { timeout: 5000 });
    if (shots.line) {
      await page.waitForTimeout(500);
      await matchesReference(page, shots.line, shots.line);
      shots.line = null;
    }
    if (by === 'pointer') await tap(page, targetOf(await state(page), 'go'));
    else await page.keyboard.press('Enter');
    commands.push('line ' + best.join(' '));
    if (hurry) await page.evaluate((t) => window.fightClock(2, t), hurry);
    if (shots.hit) {
      await page.waitForFunction(() => window.fight().hitShown, null, { timeout: 10000 });
      await matchesReference(page, shots.hit, shots.hit);
      shots.hit = null;
    }
  }
  return commands;
}
