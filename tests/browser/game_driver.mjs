// What the game's browser tests share: the game's state, waiting for a
// screen (and its scene change) to settle, and tapping a screen's or an open
// panel's targets as a player would.
import assert from 'node:assert/strict';

export const game = (page) => page.evaluate(() => window.game());

// Waits for a screen, its scene change and its entrance to play out before it is touched.
export async function screenIs(page, screen) {
  await page.waitForFunction((want) => window.game().screen === want && !window.game().changing, screen, { timeout: 60000 });
  await page.waitForTimeout(600);
  return game(page);
}

// The tap targets of the open panel, else of the screen.
const targetsOf = (s) => (s.panel ? s.panelView.targets : s.view.targets);

export const targetOf = (s, part) => {
  const targets = targetsOf(s);
  const t = targets.find((x) => x.id.includes(part));
  assert.ok(t, `no target ${part} in ${targets.map((x) => x.id).join(' ')}`);
  return { x: t.x + t.w / 2, y: t.y + t.h / 2 };
};

export async function tapTarget(page, part) {
  // The layout may still be easing in: read the target afresh.
  await page.waitForFunction((p) => {
    const s = window.game();
    return (s.panel ? s.panelView.targets : s.view.targets).some((x) => x.id.includes(p));
  }, part, { timeout: 10000 });
  const p = targetOf(await game(page), part);
  await page.mouse.click(p.x, p.y);
}

// Taps a target until the game shows the tap was taken (a tap that lands
// while the screen still eases in may miss; the target is read afresh each time).
// A tap taken late (a scene change slow on a loaded machine) may already
// have done its work and taken its target away, so each round first asks.
export async function tapUntil(page, part, taken, arg = null) {
  const hasTarget = (p) => {
    const s = window.game();
    return (s.panel ? s.panelView.targets : s.view.targets).some((x) => x.id.includes(p));
  };
  for (let i = 0; i < 4; i++) {
    // A scene change under way shows no targets: its time (up to a minute on
    // a loaded machine) does not count against the target's ten seconds.
    for (let wait = 0, changing = 0; !(await page.evaluate(hasTarget, part)); ) {
      if (await page.evaluate(taken, arg)) return;
      const now = await page.evaluate(() => ({ screen: window.game().screen, changing: window.game().changing, panel: window.game().panel }));
      if (now.changing && changing < 60000) changing += 100;
      else wait += 100;
      assert.ok(wait < 10000, `no target ${part}, and the tap is not taken (the game: ${JSON.stringify(now)})`);
      await page.waitForTimeout(100);
    }
    await tapTarget(page, part);
    try {
      await page.waitForFunction(taken, arg, { timeout: 2500 });
      return;
    } catch {}
  }
  await page.waitForFunction(taken, arg, { timeout: 1000 });
}

// Errors the page logged (a missing optional file, 404, is not one).
export const errorsOf = (b) => b.logs.filter((l) => (l.startsWith('error') && !l.includes('404')) || l.startsWith('pageerror'));
