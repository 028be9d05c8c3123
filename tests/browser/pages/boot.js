// A boot handle as the boot step makes it: the dark cover fades on ready(),
// onReveal listeners run as it starts to fade, onShown ones once it is gone.
export function makeBootHandle() {
  const cover = document.getElementById('boot');
  const reveal = [], shown = [];
  let readied = false;
  return {
    context: null,
    ready() {
      if (readied) return;
      readied = true;
      cover.classList.add('gone');
      for (const fn of reveal) fn();
      setTimeout(() => { cover.remove(); for (const fn of shown) fn(); }, 550);
    },
    onReveal(fn) { reveal.push(fn); },
    onShown(fn) { shown.push(fn); },
  };
}
