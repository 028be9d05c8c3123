// The game's sound in the real client: the music waits for the boot cover
// and the first tap, then the track of the screen on show (the title's, or the
// fight's while a new game rides straight to its first outlaw) plays and moves
// on; a hidden page suspends the audio and showing it again brings the music back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './server.mjs';
import { launch } from './browser.mjs';

let server;
before(async () => { server = await startServer(); });
after(async () => { await server.close(); });

// The mood of the screen on show: the fight has its own music.
const moodOfScreen = async (page) => {
  const game = await page.evaluate(() => JSON.parse(window.gameModule.UTF8ToString(window.gameModule._jamboree_game_state()) || '{}'));
  return game.screen === 'fight' ? 'fight' : 'title';
};

const sound = (page) => page.evaluate(() => JSON.parse(window.gameModule.UTF8ToString(window.gameModule._jamboree_sound_state())));

test('the first tap starts the music of the screen on show, a hidden page goes quiet and comes back', async () => {
  const b = await launch({ width: 390, height: 844 });
  try {
    await b.page.goto(`${server.url}/pages/game.html`);
    await b.page.waitForFunction(() => window.gameStarted !== undefined, null, { timeout: 30000 });
    assert.equal(await b.page.evaluate(() => window.gameStarted), 0, b.logs.join('\n'));
    await b.page.waitForFunction(() => !document.getElementById('boot'), null, { timeout: 15000 });
    const mood = await moodOfScreen(b.page);
    const before = await sound(b.page);
    assert.equal(before.mood, mood);
    assert.equal(before.hushed, true, 'no music before the first gesture');
    assert.equal(before.playing, undefined);

    await b.page.mouse.click(195, 600);
    await b.page.waitForFunction((m) => {
      const s = JSON.parse(window.gameModule.UTF8ToString(window.gameModule._jamboree_sound_state()));
      return s.context === 'running' && s.playing === m;
    }, mood, { timeout: 20000 });
    const first = await sound(b.page);
    assert.equal(first.hushed, false);
    await b.page.waitForTimeout(600);
    const later = await sound(b.page);
    assert.ok(later.s > first.s + 0.3, `the ${mood} track plays on: ${first.s} -> ${later.s}`);

    const setHidden = (hidden) => b.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await b.page.waitForFunction(() => {
      const s = JSON.parse(window.gameModule.UTF8ToString(window.gameModule._jamboree_sound_state()));
      return s.context === 'suspended' && s.playing === undefined;
    }, null, { timeout: 5000 });
    await setHidden(false);
    await b.page.waitForFunction((m) => {
      const s = JSON.parse(window.gameModule.UTF8ToString(window.gameModule._jamboree_sound_state()));
      return s.context === 'running' && s.playing === m;
    }, mood, { timeout: 5000 });
    const errors = b.logs.filter((l) => l.startsWith('error') || l.startsWith('pageerror') || l.includes('Music'));
    assert.deepEqual(errors.filter((l) => !l.includes('404')), []);
  } finally {
    await b.close();
  }
});
