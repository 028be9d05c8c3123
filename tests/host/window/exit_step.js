// Run in the host's page: waits for the title's signs and gives the EXIT
// sign's point in the page, {tap: {x, y}, signs}; the test taps it with the
// real pointer and the host should quit.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const game = () => window.game && window.game();
const signs = () => ((game() && game().view.targets) || []).filter((t) => t.id.includes('title-sign:'));
const end = Date.now() + 60000;
while (!(game() && game().screen === 'title' && !game().changing && signs().some((t) => t.id.includes(':exit')))) {
  if (Date.now() > end) throw new Error(`no EXIT sign: ${JSON.stringify(game())}`);
  await sleep(50);
}
await sleep(600);
const t = signs().find((x) => x.id.includes(':exit'));
return { tap: { x: Math.round(t.x + t.w / 2), y: Math.round(t.y + t.h / 2) }, signs: signs().map((s) => s.id.split(':').pop()) };
