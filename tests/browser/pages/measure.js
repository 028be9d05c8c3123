// Times `frame(n)` over a number of frames, waiting for the GPU after each
// (a one-pixel read), and counts the draw calls of one frame.
window.measure = (gl, frame, warmup, measured) => {
  const pixel = new Uint8Array(4);
  for (let n = 0; n < warmup; n++) { frame(n); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel); }
  let calls = 0;
  const de = gl.drawElements, da = gl.drawArrays;
  gl.drawElements = function (...a) { calls++; return de.apply(this, a); };
  gl.drawArrays = function (...a) { calls++; return da.apply(this, a); };
  frame(warmup);
  gl.drawElements = de; gl.drawArrays = da;
  const times = [];
  for (let n = 0; n < measured; n++) {
    const t0 = performance.now();
    frame(warmup + 1 + n);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  return { meanMs: mean, medianMs: times[Math.floor(times.length / 2)], drawCalls: calls };
};
