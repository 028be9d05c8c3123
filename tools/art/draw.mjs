// Draws the game's own pictures (frames, plaques, boards, machine tiles,
// cards, medals, backdrops and title art) as SVG files under art/, in one
// hand: ink outlines, brass and gold, worn wood and parchment, neon glows in
// the palette of src/screens/shared.css. Run it after changing a drawing:
//   node tools/art/draw.mjs
// The SVG files it writes are the sources the art build packs; they are
// committed so the build needs no Node.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'art');

// Palette (the shared sheet's tokens).
const P = {
  ink: '#1e0f0a', gold: '#ffcf3a', goldDeep: '#c26a00', frameGold: '#fff0b2', frameGoldDark: '#86501f',
  edge: '#c98a2a', text: '#fff6e0', dim: '#e2c8a0', plaque: '#5a2c12', plaqueDeep: '#220e06',
  parchment: '#f6e6c4', parchmentDark: '#c9a06a', cabinet: '#48304f', cabinetLow: '#191425', cabinetTrim: '#dca34b',
  reelSocket: '#e4cfa4', reelShade: '#d9c9aa', bulb: '#ffe8a0', bulbOff: '#886033', panel: '#2a2e5c',
  panelDeep: '#11132e', dusk: '#a77cff', red: '#ff4a3a', danger: '#ff3b30', turquoise: '#3fe6d6', pink: '#ff5fa8',
  rare: '#3f9bff', epic: '#b45cff', legendary: '#ff8a1f', cursed: '#4b4752', rimCursed: '#9a2534',
  tierUp: '#d9e6f2', tierTop: '#ffcf3a', teaseHot: '#ff6a1a', haze: '#c99a7c', mapStain: '#654020',
  suitDesert: '#36c3ff', medalPink: '#ff5fa8', medalLime: '#9be22d', tileSin: '#41434a', tileWild: '#f2b632',
};

let count = 0;
function write(folder, name, w, h, body, viewBox = `0 0 ${w} ${h}`) {
  const file = join(root, folder, `${name}.svg`);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="${viewBox}">\n${body}\n</svg>\n`);
  count++;
}

// Shared definitions: gradients and a soft glow.
const defs = (extra = '') => `<defs>
<linearGradient id="gold" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${P.frameGold}"/><stop offset=".45" stop-color="${P.gold}"/><stop offset="1" stop-color="${P.goldDeep}"/></linearGradient>
<linearGradient id="brass" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${P.frameGold}"/><stop offset=".35" stop-color="${P.cabinetTrim}"/><stop offset=".7" stop-color="${P.frameGoldDark}"/><stop offset="1" stop-color="${P.cabinetTrim}"/></linearGradient>
<linearGradient id="wood" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#7a3d18"/><stop offset=".5" stop-color="${P.plaque}"/><stop offset="1" stop-color="${P.plaqueDeep}"/></linearGradient>
<linearGradient id="paper" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${P.parchment}"/><stop offset="1" stop-color="${P.parchmentDark}"/></linearGradient>
<radialGradient id="glow"><stop offset="0" stop-color="#fff" stop-opacity=".9"/><stop offset=".5" stop-color="${P.gold}" stop-opacity=".35"/><stop offset="1" stop-color="${P.gold}" stop-opacity="0"/></radialGradient>
<filter id="soft" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="3"/></filter>
${extra}</defs>`;

const bulbs = (pts, r = 3.2) =>
  pts.map(([x, y]) => `<circle cx="${x}" cy="${y}" r="${r + 2.5}" fill="${P.bulb}" opacity=".35" filter="url(#soft)"/><circle cx="${x}" cy="${y}" r="${r}" fill="${P.bulb}" stroke="${P.ink}" stroke-width="1.2"/>`).join('');

const rivet = (x, y, r = 3.5) =>
  `<circle cx="${x}" cy="${y}" r="${r}" fill="url(#gold)" stroke="${P.ink}" stroke-width="1.2"/><circle cx="${x - r / 3}" cy="${y - r / 3}" r="${r / 3}" fill="#fff" opacity=".8"/>`;

// ---- Frames and plaques ---------------------------------------------------------
// Nine-slices: everything that must keep its shape (corners, rivets) stays
// inside the insets pictures.kdl gives, and the middles are plain so they
// stretch without smearing.

write('ui', 'ui-plaque', 96, 96, `${defs()}
<rect x="2" y="2" width="92" height="92" rx="11" fill="${P.ink}"/>
<rect x="4.5" y="4.5" width="87" height="87" rx="9" fill="url(#gold)"/>
<rect x="8" y="8" width="80" height="80" rx="6" fill="url(#wood)" stroke="${P.plaqueDeep}" stroke-width="2"/>
${rivet(10.5, 10.5, 2)}${rivet(85.5, 10.5, 2)}${rivet(10.5, 85.5, 2)}${rivet(85.5, 85.5, 2)}`);

write('ui', 'ui-hud-brass', 96, 96, `${defs()}
<rect x="3" y="3" width="90" height="90" rx="20" fill="none" stroke="${P.ink}" stroke-width="6"/>
<rect x="6" y="6" width="84" height="84" rx="17" fill="none" stroke="url(#brass)" stroke-width="10"/>
<rect x="12" y="12" width="72" height="72" rx="12" fill="none" stroke="${P.ink}" stroke-width="2.5"/>
<rect x="6" y="6" width="84" height="84" rx="17" fill="none" stroke="#fff" stroke-opacity=".35" stroke-width="1.5"/>
${rivet(11, 11, 2.6)}${rivet(85, 11, 2.6)}${rivet(11, 85, 2.6)}${rivet(85, 85, 2.6)}`);

write('ui', 'ui-hud-wood', 96, 96, `${defs()}
<rect x="2" y="2" width="92" height="92" rx="10" fill="${P.ink}"/>
<rect x="5" y="5" width="86" height="86" rx="8" fill="url(#wood)"/>
<rect x="9" y="9" width="78" height="78" rx="5" fill="none" stroke="${P.plaqueDeep}" stroke-width="2"/>
${rivet(12, 12, 3)}${rivet(84, 12, 3)}${rivet(12, 84, 3)}${rivet(84, 84, 3)}`);

write('ui', 'ui-hud-parchment', 96, 96, `${defs()}
<rect x="4" y="4" width="88" height="88" rx="7" fill="url(#paper)" stroke="${P.mapStain}" stroke-width="3"/>
<rect x="8" y="8" width="80" height="80" rx="5" fill="none" stroke="${P.mapStain}" stroke-opacity=".22" stroke-width="5"/>
<path d="M6 13 Q6 6 13 6" stroke="${P.mapStain}" stroke-opacity=".5" stroke-width="3" fill="none"/>
<path d="M83 90 Q90 90 90 83" stroke="${P.mapStain}" stroke-opacity=".5" stroke-width="3" fill="none"/>`);

write('ui', 'ui-poster', 120, 150, `${defs()}
<path d="M6 6 L114 4 L116 144 L60 147 L4 145 Z" fill="url(#paper)" stroke="${P.ink}" stroke-width="3"/>
<path d="M6 6 L16 6 L6 16Z M114 4 L104 4 L114 14Z" fill="${P.parchmentDark}"/>
<rect x="16" y="16" width="88" height="10" fill="${P.mapStain}" opacity=".85"/>
<rect x="22" y="34" width="76" height="76" fill="${P.parchmentDark}" opacity=".45" stroke="${P.mapStain}" stroke-width="2"/>
<rect x="16" y="118" width="88" height="6" fill="${P.mapStain}" opacity=".7"/><rect x="30" y="130" width="60" height="5" fill="${P.mapStain}" opacity=".5"/>
${rivet(60, 9, 3)}`);

write('ui', 'ui-charm-tag', 72, 28, `${defs()}
<path d="M14 3 H66 Q70 3 70 7 V21 Q70 25 66 25 H14 L3 14 Z" fill="url(#wood)" stroke="${P.ink}" stroke-width="2.5"/>
<circle cx="14" cy="14" r="3.5" fill="${P.ink}"/><path d="M18 7 H67" stroke="${P.gold}" stroke-opacity=".6" stroke-width="1.5"/>`);

write('ui', 'ui-hud-pedestal', 160, 60, `${defs()}
<path d="M20 8 H140 L152 44 H8 Z" fill="url(#brass)" stroke="${P.ink}" stroke-width="3"/>
<rect x="4" y="44" width="152" height="12" rx="4" fill="url(#wood)" stroke="${P.ink}" stroke-width="3"/>
<path d="M22 12 H138" stroke="#fff" stroke-opacity=".5" stroke-width="2"/>`);

// ---- Title art ----------------------------------------------------------------

const marquee = (w, h, inset, step) => {
  const pts = [];
  for (let x = inset; x <= w - inset; x += step) pts.push([x, inset], [x, h - inset]);
  for (let y = inset + step; y < h - inset; y += step) pts.push([inset, y], [w - inset, y]);
  return pts;
};
write('ui', 'ui-title-board', 320, 160, `${defs()}
<rect x="3" y="3" width="314" height="154" rx="18" fill="${P.ink}"/>
<rect x="7" y="7" width="306" height="146" rx="15" fill="url(#gold)"/>
<rect x="17" y="17" width="286" height="126" rx="9" fill="url(#wood)" stroke="${P.ink}" stroke-width="3"/>
<rect x="24" y="24" width="272" height="112" rx="6" fill="none" stroke="${P.pink}" stroke-width="3" opacity=".9"/>
<rect x="24" y="24" width="272" height="112" rx="6" fill="none" stroke="${P.pink}" stroke-width="8" opacity=".35" filter="url(#soft)"/>
${bulbs(marquee(320, 160, 12, 20), 2.6)}`);

write('ui', 'ui-title', 300, 120, `${defs()}
<path d="M10 40 L40 30 L40 90 L10 80 L22 60 Z M290 40 L260 30 L260 90 L290 80 L278 60 Z" fill="${P.plaque}" stroke="${P.ink}" stroke-width="3"/>
<path d="M36 24 Q150 4 264 24 L264 96 Q150 76 36 96 Z" fill="url(#wood)" stroke="${P.ink}" stroke-width="4"/>
<path d="M44 30 Q150 12 256 30" stroke="${P.turquoise}" stroke-width="3" fill="none"/>
<path d="M44 30 Q150 12 256 30" stroke="${P.turquoise}" stroke-width="9" fill="none" opacity=".35" filter="url(#soft)"/>
<path d="M44 90 Q150 72 256 90" stroke="${P.pink}" stroke-width="3" fill="none"/>
<path d="M44 90 Q150 72 256 90" stroke="${P.pink}" stroke-width="9" fill="none" opacity=".35" filter="url(#soft)"/>
${rivet(50, 60, 4)}${rivet(250, 60, 4)}`);

{
  const pts = [];
  for (let i = 0; i <= 14; i++) {
    const a = Math.PI * (1 - i / 14);
    pts.push([180 + Math.cos(a) * 160, 112 - Math.sin(a) * 96]);
  }
  write('ui', 'ui-title-arch', 360, 120, `${defs()}
<path d="M14 116 A166 102 0 0 1 346 116" fill="none" stroke="${P.ink}" stroke-width="22"/>
<path d="M14 116 A166 102 0 0 1 346 116" fill="none" stroke="url(#gold)" stroke-width="16"/>
<path d="M14 116 A166 102 0 0 1 346 116" fill="none" stroke="${P.plaqueDeep}" stroke-width="6"/>
${bulbs(pts.map(([x, y]) => [x.toFixed(1), y.toFixed(1)]), 3)}`);
}

const rays = (cx, cy, n, r0, r1, width) => {
  let d = '';
  for (let i = 0; i < n; i++) {
    const a = (i / n) * 2 * Math.PI, b = a + width;
    d += `M${(cx + Math.cos(a) * r0).toFixed(1)} ${(cy + Math.sin(a) * r0).toFixed(1)} L${(cx + Math.cos(a) * r1).toFixed(1)} ${(cy + Math.sin(a) * r1).toFixed(1)} L${(cx + Math.cos(b) * r1).toFixed(1)} ${(cy + Math.sin(b) * r1).toFixed(1)} Z `;
  }
  return d;
};
write('ui', 'ui-title-halo', 160, 160, `${defs()}<circle cx="80" cy="80" r="78" fill="url(#glow)"/>
<circle cx="80" cy="80" r="54" fill="none" stroke="${P.gold}" stroke-width="3" opacity=".7"/>`);
write('ui', 'ui-title-halo-rays', 200, 200, `${defs(`<radialGradient id="fade"><stop offset=".2" stop-color="${P.gold}" stop-opacity=".8"/><stop offset="1" stop-color="${P.teaseHot}" stop-opacity="0"/></radialGradient>`)}
<path d="${rays(100, 100, 18, 8, 98, 0.14)}" fill="url(#fade)"/>`);
write('ui', 'ui-title-halo-holy', 200, 200, `${defs(`<radialGradient id="holy"><stop offset="0" stop-color="#fff" stop-opacity=".95"/><stop offset=".4" stop-color="${P.frameGold}" stop-opacity=".5"/><stop offset="1" stop-color="${P.frameGold}" stop-opacity="0"/></radialGradient>`)}
<circle cx="100" cy="100" r="98" fill="url(#holy)"/><path d="${rays(100, 100, 12, 30, 96, 0.06)}" fill="#fff" opacity=".45"/>`);
write('ui', 'ui-end-rays', 200, 200, `${defs(`<radialGradient id="fade"><stop offset=".1" stop-color="${P.gold}" stop-opacity=".9"/><stop offset="1" stop-color="${P.gold}" stop-opacity="0"/></radialGradient>`)}
<path d="${rays(100, 100, 24, 0, 100, 0.11)}" fill="url(#fade)"/>`);

// The wide title's flanks: a mesa with a neon sign post and a placed icon.
const flank = (mirror, icon, neon) => `${defs()}
<g transform="${mirror ? 'translate(220 0) scale(-1 1)' : ''}">
<path d="M0 250 L0 180 L40 170 L60 120 L130 118 L150 170 L220 186 L220 320 L0 320 Z" fill="${P.cabinet}" stroke="${P.ink}" stroke-width="3"/>
<path d="M60 120 L130 118 L136 136 L56 138 Z" fill="${P.dusk}" opacity=".5"/>
<rect x="0" y="262" width="220" height="58" fill="${P.plaque}" stroke="${P.ink}" stroke-width="3"/>
<rect x="126" y="60" width="10" height="210" fill="url(#wood)" stroke="${P.ink}" stroke-width="2.5"/>
<rect x="70" y="40" width="120" height="70" rx="10" fill="${P.panelDeep}" stroke="${P.ink}" stroke-width="3"/>
<rect x="78" y="48" width="104" height="54" rx="7" fill="none" stroke="${neon}" stroke-width="3"/>
<rect x="78" y="48" width="104" height="54" rx="7" fill="none" stroke="${neon}" stroke-width="9" opacity=".35" filter="url(#soft)"/>
</g>
<use href="icon:${icon}" x="${mirror ? 58 : 102}" y="50" width="60" height="50"/>
<use href="icon:fluent-emoji-flat:cactus" x="${mirror ? 150 : 14}" y="196" width="60" height="72"/>`;
write('ui', 'ui-title-left', 220, 320, flank(false, 'fluent-emoji-flat:cowboy-hat-face', P.turquoise));
write('ui', 'ui-title-right', 220, 320, flank(true, 'fluent-emoji-flat:slot-machine', P.pink));

// ---- Symbols of our own ---------------------------------------------------------

const disc = (fill) => `<circle cx="48" cy="48" r="40" fill="${P.ink}"/><circle cx="48" cy="48" r="36" fill="${fill}"/><circle cx="48" cy="48" r="30" fill="none" stroke="#fff" stroke-opacity=".35" stroke-width="2"/>`;
const cross = (cx, cy, s, fill) => `<path d="M${cx - s} ${cy - s * 0.7} L${cx - s * 0.7} ${cy - s} L${cx} ${cy - s * 0.3} L${cx + s * 0.7} ${cy - s} L${cx + s} ${cy - s * 0.7} L${cx + s * 0.3} ${cy} L${cx + s} ${cy + s * 0.7} L${cx + s * 0.7} ${cy + s} L${cx} ${cy + s * 0.3} L${cx - s * 0.7} ${cy + s} L${cx - s} ${cy + s * 0.7} L${cx - s * 0.3} ${cy} Z" fill="${fill}" stroke="${P.ink}" stroke-width="3" stroke-linejoin="round"/>`;
write('symbols', 'symbol-multiplier', 96, 96, `${defs()}${disc('url(#gold)')}${cross(48, 48, 20, P.pink)}`);
write('symbols', 'symbol-blast-multiplier', 96, 96, `${defs()}
<path d="M48 2 L58 28 L86 14 L72 40 L94 50 L70 60 L84 86 L56 72 L48 94 L40 72 L12 86 L26 60 L2 50 L24 40 L10 14 L38 28 Z" fill="${P.teaseHot}" stroke="${P.ink}" stroke-width="3" stroke-linejoin="round"/>
<circle cx="48" cy="48" r="24" fill="url(#gold)" stroke="${P.ink}" stroke-width="3"/>
${cross(36, 48, 9, P.red)}<rect x="48" y="36" width="6" height="24" fill="${P.ink}"/><ellipse cx="64" cy="48" rx="6" ry="12" fill="none" stroke="${P.ink}" stroke-width="5"/>`);
write('symbols', 'symbol-lucky-seven', 96, 96, `${defs()}
<path d="M18 14 H80 L82 26 L50 86 H30 L60 32 H30 L26 40 H16 Z" fill="${P.ink}" stroke="${P.ink}" stroke-width="8" stroke-linejoin="round"/>
<path d="M18 14 H80 L82 26 L50 86 H30 L60 32 H30 L26 40 H16 Z" fill="${P.red}" stroke="${P.gold}" stroke-width="3" stroke-linejoin="round"/>
<path d="M24 19 H74" stroke="#fff" stroke-opacity=".6" stroke-width="3"/>`);
write('symbols', 'symbol-bar', 96, 96, `${defs()}
${[22, 42, 62].map((y, i) => `<rect x="${10 + i * 2}" y="${y}" width="${76 - i * 4}" height="16" rx="4" fill="${P.ink}" stroke="${P.gold}" stroke-width="3"/><rect x="${18 + i * 2}" y="${y + 5}" width="${60 - i * 4}" height="6" rx="2" fill="${P.gold}"/>`).join('')}`);
write('symbols', 'symbol-branding-iron', 96, 96, `${defs()}
<path d="M14 86 L54 46" stroke="${P.ink}" stroke-width="12" stroke-linecap="round"/><path d="M14 86 L54 46" stroke="#8a8f98" stroke-width="6" stroke-linecap="round"/>
<rect x="6" y="80" width="20" height="12" rx="4" transform="rotate(-45 16 86)" fill="url(#wood)" stroke="${P.ink}" stroke-width="2.5"/>
<path d="M50 30 A18 18 0 1 0 74 54" fill="none" stroke="${P.ink}" stroke-width="14" stroke-linecap="round"/>
<path d="M50 30 A18 18 0 1 0 74 54" fill="none" stroke="${P.teaseHot}" stroke-width="8" stroke-linecap="round"/>
<path d="M50 30 A18 18 0 1 0 74 54" fill="none" stroke="${P.gold}" stroke-width="14" stroke-linecap="round" opacity=".35" filter="url(#soft)"/>`);

// ---- Medals: a suit's colour and its tile shape ----------------------------------------

const shapePath = (shape, cx, cy, r) => {
  if (shape === 'round') return `M${cx - r} ${cy} A${r} ${r} 0 1 0 ${cx + r} ${cy} A${r} ${r} 0 1 0 ${cx - r} ${cy} Z`;
  if (shape === 'diamond') return `M${cx} ${cy - r} L${cx + r} ${cy} L${cx} ${cy + r} L${cx - r} ${cy} Z`;
  if (shape === 'badge') // a sheriff's shield: flat top, straight sides, a point below
    return `M${cx - r * 0.85} ${cy - r * 0.8} H${cx + r * 0.85} V${cy - r * 0.05} Q${cx + r * 0.8} ${cy + r * 0.7} ${cx} ${cy + r} Q${cx - r * 0.8} ${cy + r * 0.7} ${cx - r * 0.85} ${cy - r * 0.05} Z`;
  // sun: twelve points
  let d = '';
  for (let i = 0; i < 24; i++) {
    const a = (i / 24) * 2 * Math.PI - Math.PI / 2, rr = i % 2 ? r * 0.78 : r;
    d += `${i ? 'L' : 'M'}${(cx + Math.cos(a) * rr).toFixed(1)} ${(cy + Math.sin(a) * rr).toFixed(1)} `;
  }
  return d + 'Z';
};
const star = (cx, cy, r, n = 5) => {
  let d = '';
  for (let i = 0; i < n * 2; i++) {
    const a = (i / (n * 2)) * 2 * Math.PI - Math.PI / 2, rr = i % 2 ? r * 0.45 : r;
    d += `${i ? 'L' : 'M'}${(cx + Math.cos(a) * rr).toFixed(1)} ${(cy + Math.sin(a) * rr).toFixed(1)} `;
  }
  return d + 'Z';
};
for (const [suit, colour, shape] of [['desert', P.suitDesert, 'badge'], ['cowboy', P.medalPink, 'sun'], ['gold', P.medalLime, 'round'],
  ['sin', P.tileSin, 'diamond'], ['wild', P.tileWild, 'star'], ['trophy', P.legendary, 'star']]) {
  const emblem = shape === 'star' ? star(24, 24, 16) : shapePath(shape, 24, 24, 16);
  write('ui', `medal-${suit}`, 48, 48, `${defs()}
<circle cx="24" cy="24" r="22" fill="${P.ink}"/><circle cx="24" cy="24" r="20" fill="url(#gold)"/>
<path d="${emblem}" fill="${colour}" stroke="${P.ink}" stroke-width="2.5" stroke-linejoin="round"/>
<path d="M12 14 Q24 6 36 14" stroke="#fff" stroke-opacity=".55" stroke-width="2" fill="none"/>`);
}

// ---- Machine tiles ---------------------------------------------------------------------

write('tiles', 'tile-socket', 106, 106, `<defs><radialGradient id="s" cx=".5" cy=".4" r=".7"><stop offset=".55" stop-color="${P.reelSocket}"/><stop offset="1" stop-color="${P.reelShade}"/></radialGradient></defs>
<rect x="5" y="5" width="96" height="96" rx="18" fill="url(#s)" stroke="#b89a6a" stroke-width="3"/>
<rect x="8" y="9" width="90" height="90" rx="15" fill="none" stroke="#8a6a3a" stroke-opacity=".35" stroke-width="3"/>`);
write('tiles', 'tile-halo', 106, 106, `<defs><radialGradient id="h"><stop offset=".35" stop-color="#fff" stop-opacity=".9"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient></defs>
<circle cx="53" cy="53" r="52" fill="url(#h)"/>`);
for (const [name, fill, glow] of [['pip', P.gold, false], ['pip-up', P.tierUp, false], ['pip-top', P.tierTop, true], ['pip-empty', 'none', false]])
  write('tiles', `tile-${name}`, 16, 16, `${defs()}${glow ? `<path d="${shapePath('diamond', 8, 8, 8)}" fill="${P.gold}" opacity=".5"/>` : ''}
<path d="${shapePath('diamond', 8, 8, 6.5)}" fill="${fill}" stroke="${P.ink}" stroke-width="1.6"/>`);

const ringStyles = {
  'ring-rare': { colour: P.rare, width: 5 },
  'ring-epic': { colour: P.epic, width: 5, glow: true },
  'ring-top': { colour: P.gold, width: 6, glow: true },
  'ring-trophy': { colour: P.legendary, width: 5, double: true, glow: true },
  'ring-cursed': { colour: P.rimCursed, width: 5, cracked: true },
  'rim-1': { colour: P.tierUp, width: 4 },
  'rim-2': { colour: P.tierTop, width: 7 },
};
// A shape's outline on a w x h tile (the wide forms span two cells).
function outline(shape, w, h, inset) {
  const cx = w / 2, cy = h / 2, r = h / 2 - inset, stretch = (w - h) / 2;
  if (stretch <= 0) return shapePath(shape, cx, cy, r);
  // Wide: the shape's two halves with a straight run between.
  if (shape === 'diamond') return `M${cx - stretch - r} ${cy} L${cx - stretch} ${cy - r} H${cx + stretch} L${cx + stretch + r} ${cy} L${cx + stretch} ${cy + r} H${cx - stretch} Z`;
  if (shape === 'badge') return `M${inset + 4} ${cy - r * 0.8} H${w - inset - 4} V${cy} Q${w - inset - 8} ${cy + r * 0.8} ${cx} ${cy + r} Q${inset + 8} ${cy + r * 0.8} ${inset + 4} ${cy} Z`;
  return `M${cx - stretch} ${cy - r} H${cx + stretch} A${r} ${r} 0 0 1 ${cx + stretch} ${cy + r} H${cx - stretch} A${r} ${r} 0 0 1 ${cx - stretch} ${cy - r} Z`;
}
function ring(shape, style, w, h, inset = 6) {
  const s = ringStyles[style];
  const d = outline(shape, w, h, inset);
  let body = `<defs><filter id="g" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="3"/></filter></defs>`;
  if (s.glow) body += `<path d="${d}" fill="none" stroke="${s.colour}" stroke-width="${s.width + 8}" opacity=".45" filter="url(#g)"/>`;
  body += `<path d="${d}" fill="none" stroke="${P.ink}" stroke-width="${s.width + 4}" stroke-linejoin="round"/>`;
  body += `<path d="${d}" fill="none" stroke="${s.colour}" stroke-width="${s.width}" stroke-linejoin="round"/>`;
  if (s.double) body += `<path d="${outline(shape, w, h, inset + 9)}" fill="none" stroke="${s.colour}" stroke-width="2" stroke-linejoin="round"/>`;
  if (s.cracked) body += `<path d="M${w * 0.2} ${h * 0.18} l8 10 l-4 8 M${w * 0.78} ${h * 0.8} l-7 -9 l5 -7" stroke="${P.ink}" stroke-width="2.5" fill="none"/>`;
  if (!s.cracked) body += `<path d="${d}" fill="none" stroke="#fff" stroke-opacity=".4" stroke-width="1.2" stroke-dasharray="14 40" stroke-linejoin="round"/>`;
  return body;
}
for (const shape of ['round', 'sun', 'badge', 'diamond']) {
  for (const style of Object.keys(ringStyles)) {
    write('tiles', `tile-${shape}-${style}`, 106, 106, ring(shape, style, 106, 106));
    if (style.startsWith('rim-')) write('tiles', `tile-${shape}-${style}-wide`, 212, 106, ring(shape, style, 212, 106));
  }
  write('tiles', `card-${shape}-ring`, 120, 120, `${defs()}<path d="${outline(shape, 120, 120, 10)}" fill="${P.cabinetLow}" fill-opacity=".2"/>${ring(shape, 'ring-top', 120, 120, 8)}`);
}

// ---- Cards ------------------------------------------------------------------------------

write('cards', 'card-face', 150, 210, `${defs()}<rect x="3" y="3" width="144" height="204" rx="14" fill="url(#paper)" stroke="${P.ink}" stroke-width="3"/>
<rect x="10" y="10" width="130" height="190" rx="9" fill="none" stroke="${P.mapStain}" stroke-opacity=".3" stroke-width="2"/>`);
write('cards', 'card-frame', 150, 210, `${defs()}<rect x="4" y="4" width="142" height="202" rx="14" fill="none" stroke="${P.ink}" stroke-width="8"/>
<rect x="4" y="4" width="142" height="202" rx="14" fill="none" stroke="url(#gold)" stroke-width="5"/>
${rivet(14, 14, 3)}${rivet(136, 14, 3)}${rivet(14, 196, 3)}${rivet(136, 196, 3)}`);
write('cards', 'card-shine', 150, 210, `<defs><linearGradient id="sh" x1="0" y1="0" x2="1" y2="1"><stop offset=".3" stop-color="#fff" stop-opacity="0"/><stop offset=".45" stop-color="#fff" stop-opacity=".55"/><stop offset=".6" stop-color="#fff" stop-opacity="0"/></linearGradient></defs>
<rect x="4" y="4" width="142" height="202" rx="14" fill="url(#sh)"/>`);
write('cards', 'card-shade', 150, 210, `<defs><linearGradient id="sd" x1="0" y1="0" x2="0" y2="1"><stop offset=".55" stop-color="${P.ink}" stop-opacity="0"/><stop offset="1" stop-color="${P.ink}" stop-opacity=".65"/></linearGradient></defs>
<rect x="4" y="4" width="142" height="202" rx="14" fill="url(#sd)"/>`);
write('ui', 'ui-card-back', 96, 96, `${defs(`<pattern id="lat" width="10" height="10" patternUnits="userSpaceOnUse" patternTransform="rotate(45)"><rect width="10" height="10" fill="${P.bounty || '#8f1d1d'}"/><path d="M0 0 H10 M0 0 V10" stroke="${P.gold}" stroke-opacity=".5" stroke-width="1.5"/></pattern>`)}
<rect x="12" y="4" width="72" height="88" rx="9" fill="${P.text}" stroke="${P.ink}" stroke-width="3"/>
<rect x="18" y="10" width="60" height="76" rx="5" fill="url(#lat)" stroke="${P.ink}" stroke-width="1.5"/>
<path d="${star(48, 48, 14)}" fill="url(#gold)" stroke="${P.ink}" stroke-width="2"/>`);

// ---- Interface odds and ends --------------------------------------------------------------

write('ui', 'ui-chip', 64, 64, `${defs()}<circle cx="32" cy="32" r="29" fill="${P.ink}"/><circle cx="32" cy="32" r="27" fill="${P.red}"/>
${[0, 1, 2, 3, 4, 5].map((i) => `<rect x="28" y="5" width="8" height="10" fill="${P.text}" transform="rotate(${i * 60} 32 32)"/>`).join('')}
<circle cx="32" cy="32" r="16" fill="${P.text}" stroke="${P.ink}" stroke-width="2"/><path d="${star(32, 32, 10)}" fill="${P.red}"/>`);
write('ui', 'ui-pip', 16, 16, `${defs()}<circle cx="8" cy="8" r="7" fill="${P.bulb}" opacity=".45"/><circle cx="8" cy="8" r="4.5" fill="${P.bulb}" stroke="${P.ink}" stroke-width="1.4"/>`);
// The white flag of surrender: a worn cloth waving from a wooden pole with a brass knob.
write('ui', 'ui-white-flag', 96, 96, `${defs()}
<path d="M24 12 L33 90" stroke="${P.ink}" stroke-width="9" stroke-linecap="round"/>
<path d="M24 12 L33 90" stroke="#9a6230" stroke-width="4.5" stroke-linecap="round"/>
<path d="M23.4 16 L31.6 86" stroke="#c98a4a" stroke-width="1.4" stroke-linecap="round"/>
<path d="M28 19 C40 11 50 24 63 18 C72 14 80 11 91 15 L86 25 L92 32 L85 38 L90 46 C79 43 69 53 56 48 C45 44 38 48 32 54 Z" fill="#fbf6ea" stroke="${P.ink}" stroke-width="3" stroke-linejoin="round"/>
<path d="M44 19 C47 28 45 37 48 45 L54 47 C51 38 53 28 50 21 Z M70 16 C73 25 69 35 73 45 L78 43 C75 34 79 24 76 14 Z" fill="#ddd2ba" opacity=".85"/>
<path d="M31 26 C42 20 52 30 64 25 C73 21 80 19 87 21" fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round" opacity=".8"/>
<circle cx="23.5" cy="10" r="6" fill="url(#gold)" stroke="${P.ink}" stroke-width="2.5"/>
<circle cx="21.8" cy="8.2" r="1.8" fill="#fff" opacity=".7"/>`);
// The iris the fight opens through: a buffalo head, solid, so its outline cuts the hole.
write('ui', 'ui-bison-iris', 96, 96, `<use href="icon:game-icons:buffalo-head" x="0" y="0" width="96" height="96" color="#ffffff"/>`);

// The pinata: a star of paper fringe whose face tells how it fares.
const pinata = (face, broken) => `${defs()}
<g ${broken ? 'transform="rotate(-18 60 60)"' : ''}>
<path d="M60 6 V20" stroke="${P.ink}" stroke-width="3"/>
<path d="${star(60, 64, 52)}" fill="${P.pink}" stroke="${P.ink}" stroke-width="4" stroke-linejoin="round"/>
<path d="${star(60, 64, 34)}" fill="${P.gold}" stroke="${P.ink}" stroke-width="2" stroke-linejoin="round"/>
<circle cx="60" cy="66" r="20" fill="${P.turquoise}" stroke="${P.ink}" stroke-width="3"/>
${face}</g>${broken ? `<path d="M20 96 L100 40" stroke="${P.ink}" stroke-width="5"/><path d="M20 96 L100 40" stroke="${P.text}" stroke-width="2" stroke-dasharray="6 5"/>` : ''}`;
write('ui', 'ui-pinata', 120, 120, pinata(`<circle cx="52" cy="61" r="3.5" fill="${P.ink}"/><circle cx="68" cy="61" r="3.5" fill="${P.ink}"/><path d="M50 71 q10 9 20 0" stroke="${P.ink}" stroke-width="3" fill="none" stroke-linecap="round"/>`, false));
write('ui', 'ui-pinata-ouch', 120, 120, pinata(`<path d="M50 58 l6 4 l-6 4 M70 58 l-6 4 l6 4" stroke="${P.ink}" stroke-width="3" fill="none"/><ellipse cx="60" cy="75" rx="5" ry="4" fill="${P.ink}"/>`, false));
write('ui', 'ui-pinata-woozy', 120, 120, pinata(`<path d="M50 62 m-4 0 a4 4 0 1 1 4 4 a2 2 0 1 1 -2 -2 M72 62 m-4 0 a4 4 0 1 1 4 4 a2 2 0 1 1 -2 -2" stroke="${P.ink}" stroke-width="2" fill="none"/><path d="M52 76 q8 -5 16 0" stroke="${P.ink}" stroke-width="3" fill="none"/>`, false));
write('ui', 'ui-pinata-out', 120, 120, pinata(`<path d="M46 58 l8 8 M54 58 l-8 8 M66 58 l8 8 M74 58 l-8 8" stroke="${P.ink}" stroke-width="3"/><path d="M52 78 q8 -6 16 0" stroke="${P.ink}" stroke-width="3" fill="none"/>`, true));

// ---- Portraits ------------------------------------------------------------------------------

// The folk who talk: a brass medallion on the night's blue, the face, and
// what they carry (the vaquero wears his sombrero).
const folk = {
  'gunslinger-cowboy': ['cowboy-hat-face', ['game-icons:revolver', '#dfe3e8']],
  'gunslinger-scout': ['man-light', ['game-icons:spyglass', '#c98a2a']],
  'gunslinger-trapper': ['man-beard-light', ['fluent-emoji-flat:beaver']],
  'gunslinger-powderman': ['construction-worker-medium-dark', ['game-icons:dynamite', '#ff4a3a']],
  'gunslinger-croupier': ['man-in-tuxedo-medium-light', ['game-icons:poker-hand', '#ff5fa8']],
  'gunslinger-prospector': ['old-man-light', ['fluent-emoji-flat:pick']],
  'gunslinger-sheriff': ['man-medium', ['game-icons:law-star', '#ffcf3a']],
  'gunslinger-rancher': ['farmer-medium', ['fluent-emoji-flat:cow-face']],
  'gunslinger-vaquero': ['man-beard-medium-dark', ['game-icons:lasso', '#c98a2a'], ['game-icons:sombrero', '#c26a00']],
  'madame-sorrel': ['woman-with-headscarf-light', ['fluent-emoji-flat:crystal-ball']],
  blacksmith: ['man-beard-dark', ['fluent-emoji-flat:hammer']],
  preacher: ['person-bald-light', ['fluent-emoji-flat:latin-cross']],
  'rodeo-clown': ['clown-face', ['fluent-emoji-flat:balloon']],
};
const placed = (icon, x, y, w, h) => `<use href="icon:${icon[0]}" x="${x}" y="${y}" width="${w}" height="${h}"${icon[1] ? ` color="${icon[1]}"` : ''}/>`;
for (const [id, [face, prop, hat]] of Object.entries(folk)) {
  write('townsfolk', `townsfolk-${id}`, 96, 96, `${defs(`<radialGradient id="sky" cx=".5" cy=".35"><stop offset="0" stop-color="${P.panel}"/><stop offset="1" stop-color="${P.panelDeep}"/></radialGradient>`)}
<circle cx="48" cy="48" r="45" fill="${P.ink}"/><circle cx="48" cy="48" r="41" fill="url(#sky)" stroke="url(#gold)" stroke-width="4"/>
<use href="icon:fluent-emoji-flat:${face}" x="16" y="${hat ? 26 : 16}" width="60" height="60"/>
${hat ? placed(hat, 10, 2, 72, 40) : ''}
${placed(prop, 58, 56, 34, 34)}`);
}

// The outlaws: each one's face in their sin's colour, with what gives them
// away; the mug is a medallion, the boss's full portrait a wanted poster.
const outlaws = {
  sloth: ['#7a8a5a', [['sloth', 14, 14, 68]], ['fluent-emoji-flat:zzz']],
  gluttony: ['#c8682a', [['pig-face', 14, 14, 68]], ['fluent-emoji-flat:cut-of-meat']],
  greed: ['#36c23a', [['money-mouth-face', 14, 14, 68]], ['fluent-emoji-flat:locomotive']],
  envy: ['#2ee6a0', [['nauseated-face', 6, 20, 52], ['nauseated-face', 38, 12, 52]], ['fluent-emoji-flat:eyes']],
  lust: ['#e03cc8', [['woman-red-hair-light', 14, 14, 68]], ['fluent-emoji-flat:kiss-mark']],
  wrath: ['#ee3a2e', [['face-with-steam-from-nose', 14, 14, 68]], ['fluent-emoji-flat:ox']],
  pride: ['#4b55e8', [['peacock', 14, 14, 68]], ['fluent-emoji-flat:crown']],
  devil: ['#ff3b30', [['smiling-face-with-horns', 14, 14, 68]], ['fluent-emoji-flat:fire']],
  posse: ['#c98a2a', [['cowboy-hat-face', 4, 26, 44], ['cowboy-hat-face', 48, 26, 44], ['cowboy-hat-face', 24, 8, 48]], null],
};
// One outlaw's likeness on a 96 box.
const likeness = ([colour, faces, prop]) => `
${faces.map(([f, x, y, s]) => `<use href="icon:fluent-emoji-flat:${f}" x="${x}" y="${y}" width="${s}" height="${s}"/>`).join('\n')}
${prop ? placed(prop, 60, 58, 32, 32) : ''}`;
for (const [id, o] of Object.entries(outlaws)) {
  const colour = o[0];
  write('outlaws', `outlaw-${id}`, 96, 96, `${defs(`<radialGradient id="bg" cx=".5" cy=".4"><stop offset="0" stop-color="${colour}"/><stop offset="1" stop-color="${P.plaqueDeep}"/></radialGradient>`)}
<circle cx="48" cy="48" r="45" fill="${P.ink}"/><circle cx="48" cy="48" r="41" fill="url(#bg)" stroke="${id === 'devil' ? P.danger : P.edge}" stroke-width="4"/>
${likeness(o)}`);
  if (id === 'posse') continue;
  write('outlaws', `outlaw-${id}-full`, 180, 240, `${defs(`<radialGradient id="bg" cx=".5" cy=".4"><stop offset="0" stop-color="${colour}" stop-opacity=".85"/><stop offset="1" stop-color="${P.plaqueDeep}"/></radialGradient>`)}
<path d="M8 6 L172 4 L175 234 L90 237 L5 235 Z" fill="url(#paper)" stroke="${P.ink}" stroke-width="3"/>
<rect x="18" y="16" width="144" height="14" fill="${P.mapStain}" opacity=".85"/>
<rect x="20" y="40" width="140" height="150" rx="6" fill="url(#bg)" stroke="${id === 'devil' ? P.danger : P.ink}" stroke-width="${id === 'devil' ? 4 : 3}"/>
<path d="${rays(90, 112, 16, 20, 90, 0.1)}" fill="${P.gold}" opacity=".18"/>
<g transform="translate(20 44) scale(1.45)">${likeness(o)}</g>
<rect x="18" y="200" width="144" height="10" fill="${P.mapStain}" opacity=".7"/><rect x="44" y="216" width="92" height="7" fill="${P.mapStain}" opacity=".5"/>
${rivet(90, 10, 3.5)}`);
}

write('townsfolk', 'townsfolk-gunslinger-random', 96, 96, `${defs()}
<circle cx="48" cy="48" r="44" fill="${P.ink}"/><circle cx="48" cy="48" r="40" fill="${P.panel}" stroke="url(#gold)" stroke-width="4"/>
<use href="icon:game-icons:western-hat" x="18" y="10" width="60" height="44" color="${P.plaque}"/>
<use href="icon:game-icons:help" x="30" y="44" width="36" height="40" color="${P.gold}"/>`);

// ---- The fight's street: one painting per layer, cut into pieces -----------------------------

// Far layer: the dusk sky, the sun and the mesas (1590 x 844, horizon at 240).
const W = 1590, H = 844, HZ = 240;
const mesas = (seed, base, height, colour) => {
  let d = `M0 ${base}`, x = 0, s = seed;
  const rnd = () => ((s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32);
  while (x < W) {
    const w = 60 + rnd() * 160, top = base - height * (0.3 + rnd() * 0.7);
    d += ` L${(x + w * 0.2).toFixed(0)} ${top.toFixed(0)} L${(x + w * 0.8).toFixed(0)} ${top.toFixed(0)} L${(x + w).toFixed(0)} ${base}`;
    x += w + rnd() * 60;
  }
  return `<path d="${d} L${W} ${base} L${W} ${H} L0 ${H} Z" fill="${colour}"/>`;
};
const far = `<defs>
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${P.panelDeep}"/><stop offset=".16" stop-color="${P.panel}"/><stop offset=".26" stop-color="#8a3c6a"/><stop offset=".32" stop-color="${P.teaseHot}"/><stop offset=".36" stop-color="${P.gold}"/></linearGradient>
<linearGradient id="ground" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#8a5a3a"/><stop offset="1" stop-color="#4a2a18"/></linearGradient>
<radialGradient id="sun"><stop offset="0" stop-color="#fff6d0"/><stop offset=".35" stop-color="${P.gold}"/><stop offset="1" stop-color="${P.teaseHot}" stop-opacity="0"/></radialGradient>
</defs>
<rect width="${W}" height="${H}" fill="url(#sky)"/>
<circle cx="${W / 2}" cy="${HZ - 20}" r="180" fill="url(#sun)" opacity=".8"/><circle cx="${W / 2}" cy="${HZ - 14}" r="62" fill="#ffe8a0"/>
${[...Array(60)].map((_, i) => `<circle cx="${(i * 977) % W}" cy="${(i * 131) % 150 + 8}" r="${1 + (i % 3) * 0.6}" fill="#fff" opacity="${0.3 + (i % 4) * 0.15}"/>`).join('')}
${mesas(7, HZ + 6, 90, P.dusk)}
${mesas(11, HZ + 16, 60, '#6a3a5a')}
<rect y="${HZ + 16}" width="${W}" height="${H - HZ - 16}" fill="url(#ground)"/>
<path d="M0 ${HZ + 40} Q${W / 2} ${HZ + 30} ${W} ${HZ + 40}" stroke="${P.haze}" stroke-opacity=".35" stroke-width="10" fill="none"/>`;

// Near layer: the street's false-fronted buildings on both sides, a dusty road.
const building = (x, w, h, colour, sign) => {
  const top = HZ + 120 - h;
  return `<g><rect x="${x}" y="${top}" width="${w}" height="${h + 40}" fill="${colour}" stroke="${P.ink}" stroke-width="4"/>
<path d="M${x} ${top} h${w} v-26 h-${w * 0.2} v-12 h-${w * 0.6} v12 h-${w * 0.2} Z" fill="${colour}" stroke="${P.ink}" stroke-width="4"/>
${[...Array(Math.floor(h / 26))].map((_, i) => `<path d="M${x} ${top + 20 + i * 26} h${w}" stroke="${P.ink}" stroke-opacity=".25" stroke-width="2"/>`).join('')}
<rect x="${x + w * 0.15}" y="${top + 14}" width="${w * 0.7}" height="30" rx="4" fill="${P.plaqueDeep}" stroke="${sign}" stroke-width="3"/>
<rect x="${x + w * 0.15}" y="${top + 14}" width="${w * 0.7}" height="30" rx="4" fill="none" stroke="${sign}" stroke-width="10" opacity=".3" filter="url(#soft)"/>
<rect x="${x + w * 0.2}" y="${top + 60}" width="${w * 0.22}" height="40" fill="${P.bulb}" opacity=".75" stroke="${P.ink}" stroke-width="3"/>
<rect x="${x + w * 0.58}" y="${top + 60}" width="${w * 0.22}" height="40" fill="${P.bulb}" opacity=".75" stroke="${P.ink}" stroke-width="3"/>
<rect x="${x + w * 0.38}" y="${top + h - 56}" width="${w * 0.24}" height="96" fill="${P.plaqueDeep}" stroke="${P.ink}" stroke-width="3"/>
<path d="M${x - 6} ${top + h - 70} h${w + 12} l-8 -16 h-${w - 4} Z" fill="${P.plaque}" stroke="${P.ink}" stroke-width="3"/>
${[0.05, 0.5, 0.95].map((f) => `<rect x="${x + w * f - 4}" y="${top + h - 70}" width="8" height="110" fill="${P.plaque}" stroke="${P.ink}" stroke-width="2"/>`).join('')}</g>`;
};
const signs = [P.pink, P.turquoise, P.gold, P.dusk, P.red];
let left = '', right = '';
for (let i = 0, x = 10; x < 560; i++) { const w = 150 + (i * 37) % 60; left += building(x, w, 200 + (i * 53) % 110, i % 2 ? '#7a3d18' : '#8e5a2a', signs[i % 5]); x += w + 14; }
for (let i = 0, x = W - 10; x > W - 560; i++) { const w = 150 + (i * 41) % 60; x -= w; right += building(x, w, 200 + (i * 61) % 110, i % 2 ? '#6a4a2a' : '#8e4a1f', signs[(i + 2) % 5]); x -= 14; }
const near = `${defs(`<linearGradient id="road" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#b07a4a"/><stop offset="1" stop-color="#6a3a1e"/></linearGradient>`)}
<path d="M0 ${HZ + 150} Q${W / 2} ${HZ + 110} ${W} ${HZ + 150} L${W} ${H} L0 ${H} Z" fill="url(#road)"/>
<path d="M${W / 2 - 60} ${HZ + 128} L${W / 2 - 420} ${H} M${W / 2 + 60} ${HZ + 128} L${W / 2 + 420} ${H}" stroke="${P.mapStain}" stroke-opacity=".35" stroke-width="6"/>
${left}${right}
${[...Array(40)].map((_, i) => `<ellipse cx="${(i * 613) % W}" cy="${HZ + 190 + ((i * 97) % (H - HZ - 200))}" rx="${10 + (i % 5) * 6}" ry="${3 + (i % 3)}" fill="${P.mapStain}" opacity=".25"/>`).join('')}
<use href="icon:fluent-emoji-flat:cactus" x="610" y="${HZ + 60}" width="50" height="70"/>
<use href="icon:game-icons:tumbleweed" x="930" y="${HZ + 150}" width="60" height="60" color="${P.parchmentDark}"/>`;
for (const [layer, art] of [['far', far], ['near', near]])
  for (const [col, x, w] of [['left', 0, 600], ['center', 600, 390], ['right', 990, 600]])
    for (const row of [0, 1]) write('scenery', `ui-backdrop-${layer}-${col}-${row}`, w, 422, art, `${x} ${row * 422} ${w} 422`);

// ---- The application's icon and share picture -------------------------------------
// Drawn to PNG files by the build (art/icons.kdl): the slot machine under a
// brass-rimmed marquee at night, the same emblem in every size.

const night = `<radialGradient id="night" cx=".5" cy=".42" r=".7"><stop offset="0" stop-color="${P.cabinet}"/><stop offset="1" stop-color="${P.cabinetLow}"/></radialGradient>
<radialGradient id="fade"><stop offset=".15" stop-color="${P.gold}" stop-opacity=".75"/><stop offset="1" stop-color="${P.teaseHot}" stop-opacity="0"/></radialGradient>`;
const bulbRing = (cx, cy, r, n) => [...Array(n)].map((_, i) => {
  const a = (i / n) * 2 * Math.PI;
  return [(cx + Math.cos(a) * r).toFixed(1), (cy + Math.sin(a) * r).toFixed(1)];
});
// The emblem: rays and a glow behind the machine, centred on (cx, cy), `size` across.
const emblem = (cx, cy, size) => `<path d="${rays(cx, cy, 16, size * 0.12, size * 0.62, 0.16)}" fill="url(#fade)"/>
<circle cx="${cx}" cy="${cy}" r="${size * 0.46}" fill="url(#glow)"/>
<use href="icon:fluent-emoji-flat:slot-machine" x="${cx - size * 0.36}" y="${cy - size * 0.38}" width="${size * 0.72}" height="${size * 0.72}"/>`;

// The icon itself: a rounded badge, brass rim and bulbs.
write('icon', 'app-icon', 512, 512, `${defs(night)}
<rect x="6" y="6" width="500" height="500" rx="108" fill="${P.ink}"/>
<rect x="16" y="16" width="480" height="480" rx="99" fill="url(#brass)"/>
<clipPath id="inside"><rect x="34" y="34" width="444" height="444" rx="82"/></clipPath>
<rect x="34" y="34" width="444" height="444" rx="82" fill="url(#night)" stroke="${P.ink}" stroke-width="5"/>
<g clip-path="url(#inside)">${emblem(256, 262, 440)}</g>
${bulbs(marquee(512, 512, 52, 51), 6)}`);
// Maskable: the night fills the square; the emblem keeps inside the middle
// 80 % circle that every launcher's mask leaves.
write('icon', 'app-icon-full', 512, 512, `${defs(night)}
<rect width="512" height="512" fill="url(#night)"/>
${emblem(256, 262, 330)}
${bulbs(bulbRing(256, 256, 188, 20), 5)}`);
// The share picture: the emblem, the name in the title's faces and the line.
write('icon', 'share-card', 1200, 630, `${defs(night)}
<rect width="1200" height="630" fill="url(#night)"/>
<rect x="14" y="14" width="1172" height="602" rx="34" fill="none" stroke="${P.ink}" stroke-width="12"/>
<rect x="14" y="14" width="1172" height="602" rx="34" fill="none" stroke="url(#brass)" stroke-width="7"/>
<clipPath id="inside"><rect x="18" y="18" width="1164" height="594" rx="30"/></clipPath>
<g clip-path="url(#inside)">${emblem(300, 318, 520)}</g>
<g font-family="Bungee" text-anchor="middle">
<text x="810" y="250" font-size="84" fill="${P.ink}" stroke="${P.ink}" stroke-width="14" stroke-linejoin="round">CINDERWICK</text>
<text x="810" y="250" font-size="84" fill="url(#gold)">CINDERWICK</text>
</g>
<g font-family="Yellowtail" text-anchor="middle" font-size="128">
<text x="810" y="380" fill="none" stroke="${P.pink}" stroke-width="16" opacity=".4" filter="url(#soft)">Jamboree</text>
<text x="810" y="380" fill="${P.pink}" stroke="${P.ink}" stroke-width="3">Jamboree</text>
</g>
<text x="810" y="468" font-family="Barlow Semi Condensed" font-weight="700" font-size="36" text-anchor="middle" fill="${P.text}">Seven sinners. One slot machine.</text>
<text x="810" y="512" font-family="Barlow Semi Condensed" font-weight="500" font-size="30" text-anchor="middle" fill="${P.dim}">Spin, swipe a line, and shoot it out on the neon Strip.</text>
${bulbs(marquee(1200, 630, 40, 40), 5)}`);

console.log(`drew ${count} pictures`);
