// Times the client's work in every animation frame (the callbacks it asks
// requestAnimationFrame for) and counts WebGL draw calls, for the fight's
// frame-cost benchmark and the check that a still screen draws nothing.
const costs = [];
let draws = 0;
const raf = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (fn) => raf((t) => {
  const t0 = performance.now();
  fn(t);
  costs.push(performance.now() - t0);
});
const getContext = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
  const gl = getContext.call(this, type, ...rest);
  if (gl && type === 'webgl2' && !gl.__counted) {
    gl.__counted = true;
    const de = gl.drawElements, da = gl.drawArrays;
    gl.drawElements = function (...a) { draws++; return de.apply(this, a); };
    gl.drawArrays = function (...a) { draws++; return da.apply(this, a); };
  }
  return gl;
};
// Frames and draw calls since the last read.
window.frameMeter = () => {
  const out = { frames: costs.length, costs: costs.splice(0), draws };
  draws = 0;
  return out;
};
