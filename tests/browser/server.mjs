// A static file server on a loopback port for the browser tests (with byte
// ranges, as media elements need to seek): dist/ at
// "/", the render lab at "/lab/", the test pages at "/pages/", and the few
// npm files the pages use (fonts, PixiJS for the benchmark) at "/node_modules/".
// With a policy, every HTML page is sent with it as its Content-Security-Policy.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const mounts = [
  ['/lab/', path.join(root, 'build/web/lab')],
  ['/pages/', path.join(root, 'tests/browser/pages')],
  ['/node_modules/@fontsource/', path.join(root, 'node_modules/@fontsource')],
  ['/node_modules/pixi.js/', path.join(root, 'node_modules/pixi.js')],
  ['/', path.join(root, 'dist')],
];
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.webp': 'image/webp', '.png': 'image/png', '.json': 'application/json', '.woff2': 'font/woff2', '.css': 'text/css',
};

export function startServer({ policy = null } = {}) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    const mount = mounts.find(([prefix]) => url.pathname.startsWith(prefix));
    const base = mount[1];
    const file = path.resolve(base, decodeURIComponent(url.pathname.slice(mount[0].length)));
    // Nothing outside the mounted folder is served.
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    const type = types[path.extname(file)] || 'application/octet-stream';
    const size = fs.statSync(file).size;
    // Byte ranges, as real servers answer them: media elements seek through them.
    const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range || '');
    if (range && (range[1] || range[2])) {
      const first = range[1] ? Number(range[1]) : Math.max(0, size - Number(range[2]));
      const last = range[1] && range[2] ? Math.min(Number(range[2]), size - 1) : size - 1;
      if (first >= size || first > last) {
        res.writeHead(416, { 'content-range': `bytes */${size}` });
        res.end();
        return;
      }
      res.writeHead(206, { 'content-type': type, 'cache-control': 'no-store', 'accept-ranges': 'bytes',
        'content-range': `bytes ${first}-${last}/${size}`, 'content-length': last - first + 1 });
      fs.createReadStream(file, { start: first, end: last }).pipe(res);
      return;
    }
    const headers = { 'content-type': type, 'cache-control': 'no-store', 'accept-ranges': 'bytes', 'content-length': size };
    if (policy && type === 'text/html') headers['content-security-policy'] = policy;
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}`, requests, close: () => new Promise((r) => server.close(r)) });
    });
  });
}
