// Added at document start: notes when the page's first frame was painted
// (the second animation frame has run once the first one is on screen).
requestAnimationFrame(() => requestAnimationFrame(() => {
  window.__firstFrameAt = performance.timeOrigin + performance.now();
}));
