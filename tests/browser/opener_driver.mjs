// Plays the prize opener as a player would, by pointer or by keys: taps the
// box open, lets the cards turn (or taps them all face up), picks a card when
// the box lets only some be taken, and takes them. The show's time is moved
// on by the screens' clock while the driver waits, so a slow machine only
// makes the test slower, never different.
import assert from 'node:assert/strict';

export const openerOf = (page) => page.evaluate(() => window.game().opener);

// Moves the game on (a quarter of a second at a time) until `want(state)` holds.
export async function until(page, want, arg = null, label = 'the opener', steps = 240) {
  for (let i = 0; i < steps; i++) {
    const s = await page.evaluate(() => window.game());
    if (want(s, arg)) return s;
    await page.evaluate(() => window.gameClock(2, 0.25));
  }
  const s = await page.evaluate(() => window.game());
  assert.ok(want(s, arg), `${label}: ${JSON.stringify(s.opener)} (phase ${s.phase})`);
  return s;
}

// Waits until the opener shows the given box (use) at the given stage.
export async function openerAt(page, use, stage) {
  const s = await until(page, (g, [u, st]) => g.opener && (!u || g.opener.use === u) && g.opener.stage === st,
    [use, stage], `${use} at ${stage}`);
  return s.opener;
}

const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

// Three taps on the box, a little apart.
export async function tapOpen(page, by, use) {
  const o = await openerAt(page, use, 'wait');
  for (let i = 0; i < 3; i++) {
    // A tap lost while the scene's art still loads is tapped again, as a player would.
    for (let tries = 0; tries < 8; tries++) {
      if (by === 'keys') await page.keyboard.press('Enter');
      else {
        const p = centre(o.boxAt);
        await page.mouse.click(p.x, p.y);
      }
      await page.evaluate(() => window.gameClock(2, 0.1));
      const now = await openerOf(page);
      if (now.taps > i || now.stage !== 'wait') break;
      await page.waitForTimeout(250);
    }
    await until(page, (g, n) => g.opener.taps >= n || g.opener.stage !== 'wait', i + 1, `tap ${i + 1}`);
  }
}

// The button's words once the cards wait to be taken.
export async function buttonWords(page, use) {
  const o = await openerAt(page, use, 'collect');
  assert.ok(o.button, 'the button is up');
  return o.button.words;
}

export async function pressButton(page, by) {
  const o = await openerOf(page);
  if (by === 'keys') {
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
  await until(page, (g, n) => g.opener.picked === n, i, `card ${i} picked`, 20);
}

// The opener gone and the map up.
export async function backOnTheMap(page) {
  return until(page, (g) => g.phase === 'map' && !g.opener && g.screen === 'map', null, 'back on the map');
}

// Hears the preacher out (a tap finishes a page, the next turns it, the
// screens' clock moved on between) and accepts his gifts.
export async function acceptChurchGifts(page) {
  for (let i = 0; i < 40; i++) {
    const g = await page.evaluate(() => window.game());
    if (g.phase !== 'church') return;
    const targets = g.view.targets || [];
    const t = targets.find((x) => x.id.includes('church-choice:accept')) || targets.find((x) => x.id.includes('panel|speech'));
    if (t && !g.changing) await page.mouse.click(t.x + t.w / 2, t.y + t.h / 2);
    await page.evaluate(() => window.gameClock(2, 0.5));
  }
  assert.fail('the church was never left');
}

// Opens every one of the church's gifts in turn until the map comes: the
// saddlebag and the strongbox taken whole, the safe's first trophy picked.
export async function takeChurchGifts(page, by) {
  await acceptChurchGifts(page);
  const taken = {};
  for (let step = 0; step < 6; step++) {
    const s = await until(page, (g) => g.phase === 'map' || (g.opener && g.opener.stage === 'wait'), null, 'the next box');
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
    await until(page, (g, u) => !g.opener || g.opener.use !== u || g.opener.stage === 'out', use, `${use} taken`);
  }
  await backOnTheMap(page);
  assert.ok(taken.booster && taken.draft && taken.vault, `every gift opened: ${Object.keys(taken)}`);
  return taken;
}
