// Gives the first painted frame's time and the navigation's start (ms since the epoch).
const end = Date.now() + 30000;
while (!window.__firstFrameAt && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 20));
return { navigationStart: performance.timeOrigin, firstFrame: window.__firstFrameAt ?? null };
