// Added at document start: notes when the page's first frame was painted
// (the second animation frame has run once the first one is on screen), and
// anything the page's security policy blocked.
window.__policyViolations = [];
document.addEventListener('securitypolicyviolation', (e) => {
  window.__policyViolations.push(`${e.violatedDirective} ${e.blockedURI || '(inline)'}`);
});
requestAnimationFrame(() => requestAnimationFrame(() => {
  window.__firstFrameAt = performance.timeOrigin + performance.now();
}));
