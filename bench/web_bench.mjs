// The web build's speed against the native build's, in one run: the whole
// show played unpaced with every refresh scanned out, on the native
// show_bench and on the WebAssembly module under Node. Speed is virtual
// seconds per second of processor time; the ratio wasm/native is the figure
// (goal: at least 0.6). Usage: node --no-experimental-fetch bench/web_bench.mjs
// (from the source folder, after make build and make web).
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { loadScroller, runUnpaced } from '../tests/web/module.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const showBench = process.env.SHOW_BENCH || path.join(sourceDir, 'build/bench/show_bench');
// As show_bench plays it: a key at 235 s, during the script's last page.
const kKeyAt = 235;
const kStopAt = kKeyAt + 60;
const kRounds = 3;

function nativeSpeed() {
  const out = execFileSync(showBench, ['--benchmark_filter=BM_WholeShow/1/', '--benchmark_format=json'],
                           { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  const run = JSON.parse(out).benchmarks[0];
  return { speed: run['virtual/cpu'], refreshes: run.refreshes };
}

async function wasmSpeed() {
  let refreshes = 0;
  // Every refresh reaches the page's side, as on the page; none is converted.
  const module = await loadScroller({ wantsPicture: () => { refreshes++; return false; } });
  const start = process.cpuUsage();
  await runUnpaced(module, { keyAt: kKeyAt, stopAt: kStopAt });
  const used = process.cpuUsage(start);
  const cpuSeconds = (used.user + used.system) / 1e6;
  return { speed: module._web_virtual_seconds() / cpuSeconds, refreshes };
}

let bestNative = null;
let bestWasm = null;
for (let round = 1; round <= kRounds; round++) {
  const native = nativeSpeed();
  const wasm = await wasmSpeed();
  console.log(`round ${round}: native ${native.speed.toFixed(1)}x, wasm ${wasm.speed.toFixed(1)}x ` +
              `(virtual seconds per processor second; ${native.refreshes} and ${wasm.refreshes} refreshes)`);
  if (!bestNative || native.speed > bestNative.speed) bestNative = native;
  if (!bestWasm || wasm.speed > bestWasm.speed) bestWasm = wasm;
}
const ratio = bestWasm.speed / bestNative.speed;
console.log(`web_bench: wasm/native speed ratio ${ratio.toFixed(2)} (goal: at least 0.60), ` +
            `best of ${kRounds}: native ${bestNative.speed.toFixed(1)}x, wasm ${bestWasm.speed.toFixed(1)}x`);
