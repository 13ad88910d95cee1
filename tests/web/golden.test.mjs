// The web build draws the same refreshes as the native build: the pictures at
// the times that the native golden test takes them have the same hashes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { loadScroller, runUnpaced, sourceDir } from './module.mjs';

const kPicosecondsPerSecond = 1e12;

// The refreshes and their times as the native golden test takes them (its
// table kGoldens), with their hashes from tests/golden/refreshes.txt.
function readGoldens() {
  const table = fs.readFileSync(path.join(sourceDir, 'tests/host_golden_test.cpp'), 'utf8')
    .match(/kGoldens\[\]\s*=\s*\{([^;]*)\};/);
  assert.ok(table, 'no kGoldens table in tests/host_golden_test.cpp');
  const hashes = new Map(fs.readFileSync(path.join(sourceDir, 'tests/golden/refreshes.txt'), 'utf8')
    .split('\n')
    .filter((line) => line.trim() && !line.startsWith('#'))
    .map((line) => line.trim().split(/\s+/)));
  return [...table[1].matchAll(/\{\s*"([^"]+)"\s*,\s*([0-9.]+)\s*\}/g)].map(([, name, seconds]) => {
    assert.ok(hashes.has(name), `no hash for ${name} in tests/golden/refreshes.txt`);
    return { name, picoseconds: Math.trunc(Number(seconds) * kPicosecondsPerSecond), hash: hashes.get(name) };
  });
}

// FNV-1a 64 of the width and height (32-bit little-endian) and the RGB bytes,
// as the native golden test hashes a picture.
function fnv1a(width, height, rgb) {
  const prime = 0x100000001b3n;
  const mask = (1n << 64n) - 1n;
  let hash = 0xcbf29ce484222325n;
  const mix = (byte) => { hash = ((hash ^ BigInt(byte)) * prime) & mask; };
  for (const v of [width, height]) for (let shift = 0; shift < 32; shift += 8) mix((v >> shift) & 0xff);
  for (const byte of rgb) mix(byte);
  return hash.toString(16).padStart(16, '0');
}

test('the web build draws the golden refreshes of the native build', { timeout: 600_000 }, async () => {
  const goldens = readGoldens();
  assert.ok(goldens.length > 0, 'no golden refreshes listed');
  const got = [];
  const module = await loadScroller({
    wantsPicture: (picoseconds) => got.length < goldens.length && picoseconds >= goldens[got.length].picoseconds,
    takePicture: (rgb, width, height) => got.push({ width, height, hash: fnv1a(width, height, rgb) }),
  });
  const last = goldens[goldens.length - 1].picoseconds / kPicosecondsPerSecond;
  await runUnpaced(module, { stopAt: last + 0.1 });
  assert.equal(got.length, goldens.length, 'not every golden refresh was drawn');
  goldens.forEach((golden, i) => {
    assert.deepEqual({ name: golden.name, width: got[i].width, height: got[i].height, hash: got[i].hash },
                     { name: golden.name, width: 320, height: 200, hash: golden.hash });
  });
});
