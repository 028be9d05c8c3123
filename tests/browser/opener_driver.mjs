// Plays the prize opener as a player would, by pointer or by keys: taps the
// box open, lets the cards turn (or taps them all face up), picks a card when
// the box lets only some be taken, and takes them.
import assert from 'node:assert/strict';

export const openerOf = (page) => page.evaluate(() => window.game().opener);

// Waits until the opener shows the given box (use) at the given stage.
export async function openerAt(page, use, stage, timeout = 20000) {
  await page.waitForFunction(([u, s]) => {
    const o = window.game().opener;
    return o && (!u || o.use === u) && o.stage === s;
  }, [use, stage], { timeout });
  return openerOf(page);
}

const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

// Three taps on the box, a little apart.
export async function tapOpen(page, by, use) {
  const o = await openerAt(page, use, 'wait');
  for (let i = 0; i < 3; i++) {
    if (by === 'keys') await page.keyboard.press('Enter');
    else {
      const p = centre(o.boxAt);
      await page.mouse.click(p.x, p.y);
    }
    await page.waitForFunction((n) => window.game().opener.taps >= n, i + 1, { timeout: 5000 });
    await page.waitForTimeout(120);
  }
}

// The button's words once the cards wait to be taken.
export async function buttonWords(page, use) {
  await openerAt(page, use, 'collect');
  await page.waitForFunction(() => window.game().opener.button, null, { timeout: 5000 });
  return (await openerOf(page)).button.words;
}

export async function pressButton(page, by) {
  const o = await openerOf(page);
  if (by === 'keys') {
    // The button is the last stop of the keys after the cards.
    for (let i = 0; i <= o.cards.length && (await openerOf(page)).button; i++) {
      const now = await openerOf(page);
      if (now.picked !== null || !now.button.words.startsWith('CHOOSE')) break;
      await page.keyboard.press('ArrowRight');
    }
    await page.keyboard.press('Enter');
  } else {
    const p = centre(o.button.at);
    await page.mouse.click(p.x, p.y);
  }
}

// Picks card i (by a tap on it, or by stepping the keys to it).
export async function pickCard(page, by, i) {
  const o = await openerOf(page);
  if (by === 'keys') {
    for (let k = 0; k <= i; k++) await page.keyboard.press('ArrowRight');
  } else {
    const p = centre(o.cards[i].at);
    await page.mouse.click(p.x, p.y);
  }
  await page.waitForFunction((n) => window.game().opener.picked === n, i, { timeout: 5000 });
}

// Opens every one of the church's gifts in turn until the map comes: the
// saddlebag and the strongbox taken whole, the safe's first trophy picked.
export async function takeChurchGifts(page, by) {
  const taken = {};
  for (let step = 0; step < 6; step++) {
    await page.waitForFunction(() => window.game().phase === 'map' || (window.game().opener && window.game().opener.stage === 'wait'),
      null, { timeout: 30000 });
    const s = await page.evaluate(() => window.game());
    if (s.phase === 'map') break;
    const use = s.opener.use;
    await tapOpen(page, by, use);
    const words = await buttonWords(page, use);
    const o = await openerOf(page);
    if (words.startsWith('CHOOSE')) {
      await pickCard(page, by, 0);
      taken[use] = [o.cards[0].key];
    } else {
      taken[use] = o.cards.map((c) => c.key);
    }
    await pressButton(page, by);
    await page.waitForFunction((u) => !window.game().opener || window.game().opener.use !== u || window.game().opener.stage === 'out',
      use, { timeout: 10000 });
  }
  await page.waitForFunction(() => window.game().phase === 'map' && !window.game().opener, null, { timeout: 20000 });
  assert.ok(taken.booster && taken.draft && taken.vault, `every gift opened: ${Object.keys(taken)}`);
  return taken;
}
