// Gives when the title was shown (ms since the epoch): the game reveals it by
// fading the boot cover, once the title's first frame is drawn.
const end = Date.now() + 60000;
const covered = () => {
  const cover = document.getElementById('boot');
  return cover && !cover.classList.contains('gone');
};
while (covered() && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 5));
return { titleShown: covered() ? null : Date.now() };
