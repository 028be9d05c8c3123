// The application's icons and share picture in the client build: each file
// the entry page and the web manifest name, at its size, and opaque where a
// launcher or a share card would show a transparent corner as black.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const dist = process.env.JAMBOREE_DIST_DIR ?? join(root, 'dist');

// A PNG's size and whether it has an alpha channel, from its header.
function png(file) {
  const bytes = readFileSync(join(dist, file));
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG', `${file} is a PNG`);
  const colourType = bytes[25];
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), alpha: colourType === 4 || colourType === 6 };
}

test('every icon is built at its size, the full-bleed ones opaque', () => {
  const icons = [
    { file: 'favicon.png', width: 64, height: 64 },
    { file: 'apple-touch-icon.png', width: 180, height: 180, opaque: true },
    { file: 'og.png', width: 1200, height: 630, opaque: true },
    { file: 'icons/icon-192.png', width: 192, height: 192 },
    { file: 'icons/icon-512.png', width: 512, height: 512 },
    { file: 'icons/icon-maskable-512.png', width: 512, height: 512, opaque: true },
  ];
  for (const { file, width, height, opaque } of icons) {
    const image = png(file);
    assert.deepEqual([image.width, image.height], [width, height], file);
    if (opaque) assert.equal(image.alpha, false, `${file} has no transparent pixels`);
  }
});

test('the entry page names only icons and a share picture that the build has', () => {
  const page = readFileSync(join(dist, 'index.html'), 'utf8');
  const named = [...page.matchAll(/<link rel="(?:icon|apple-touch-icon)"[^>]* href="([^"]+)"|<meta (?:property|name)="(?:og|twitter):image" content="([^"]+)"/g)]
    .map((m) => m[1] ?? m[2]);
  assert.deepEqual([...new Set(named)].sort(), ['apple-touch-icon.png', 'favicon.png', 'og.png']);
  for (const file of named) assert.ok(existsSync(join(dist, file)), `${file} is in the build`);
});
