// The page in headless Chromium, as a person uses it: the show plays in the
// canvas at the adapter's rate, a key ends it and the banner appears, and a
// browser without WebAssembly gets a message rather than a blank canvas.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { openBrowser } from './browser.mjs';
import { loadScroller, runUnpaced, sourceDir } from './module.mjs';

const kSplitRow = 136;        // the first picture row of the split-screen area
const kPictureHeight = 200;
const kPictureWidth = 320;
const kLongWait = { timeout: 120_000 };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The split-screen area (rows 136-199) as the module draws it once the
// backdrop has faded in, RGB: it stays the same while the letters scroll.
async function backdropRows() {
  let picture = null;
  const module = await loadScroller({
    wantsPicture: (picoseconds) => !picture && picoseconds >= 10e12,
    takePicture: (rgb) => { picture = rgb; },
  });
  await runUnpaced(module, { stopAt: 10.1 });
  return Array.from(picture.subarray(kSplitRow * kPictureWidth * 3));
}

// The banner's bytes as the Linux program writes them.
function nativeBanner() {
  const binary = process.env.SCROLLER_BINARY || path.join(sourceDir, 'build/scroller');
  assert.ok(fs.existsSync(binary), `${binary} is missing: build the Linux program first (make build)`);
  return Array.from(execFileSync(binary, ['--headless', '--key-at', '1'], { timeout: 300_000 }));
}

describe('the show in the page', { timeout: 300_000 }, () => {
  let session;
  let page;

  before(async () => {
    session = await openBrowser();
    page = await session.browser.newPage();
    await page.setViewport({ width: 800, height: 660 });
    await page.goto(session.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.webPage.state === 'playing', kLongWait);
  });

  after(async () => { await session?.close(); });

  it('shows the split screen from its own row', async () => {
    const expected = await backdropRows();
    // Four seconds in, past the fade-in.
    await page.waitForFunction(() => window.webPage.refreshesShown > 280, kLongWait);
    const canvas = await page.$('#canvas');
    const shot = await canvas.screenshot({ encoding: 'base64' });
    // For each shift of the picture's rows, how many pixels of the split
    // area differ from the backdrop: the best must be no shift at all.
    const misses = await page.evaluate(async (png, backdrop, { width, height, splitRow }) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
      const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = scratch.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const shown = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const sample = (x, y) => {
        const sx = Math.floor((x + 0.5) * bitmap.width / width);
        const sy = Math.floor((y + 0.5) * bitmap.height / height);
        return (sy * bitmap.width + sx) * 4;
      };
      const result = {};
      for (let shift = -6; shift <= 6; shift++) {
        let miss = 0;
        for (let row = 0; row < height - splitRow; row++) {
          const y = splitRow + row + shift;
          for (let x = 0; x < width; x++) {
            const at = sample(x, Math.min(Math.max(y, 0), height - 1));
            const want = (row * width + x) * 3;
            for (let c = 0; c < 3; c++) {
              if (Math.abs(shown[at + c] - backdrop[want + c]) > 8) { miss++; break; }
            }
          }
        }
        result[shift] = miss;
      }
      return result;
    }, shot, expected, { width: kPictureWidth, height: kPictureHeight, splitRow: kSplitRow });
    const pixels = (kPictureHeight - kSplitRow) * kPictureWidth;
    assert.ok(misses[0] < pixels * 0.01, `the split area differs from the backdrop: ${JSON.stringify(misses)}`);
    for (const [shift, miss] of Object.entries(misses)) {
      if (Number(shift) !== 0) assert.ok(miss > misses[0], `shifted by ${shift} rows fits as well: ${JSON.stringify(misses)}`);
    }
  });

  it('shows about 70 refreshes a second', async () => {
    const count = () => page.evaluate(() => [window.webPage.refreshesShown, performance.now()]);
    const [firstCount, firstTime] = await count();
    await sleep(5000);
    const [lastCount, lastTime] = await count();
    const rate = (lastCount - firstCount) / ((lastTime - firstTime) / 1000);
    // 70.086 Hz; the band is wide because this machine is shared.
    assert.ok(rate > 50 && rate < 80, `${rate.toFixed(1)} refreshes a second`);
  });

  it('pauses while hidden and goes on from where it was when shown again', async () => {
    const progress = () => page.evaluate(() => [window.webPage.refreshesShown, window.webPage.virtualSeconds]);
    await page.evaluate(() => Object.defineProperty(document, 'hidden', { configurable: true, get: () => true }));
    await sleep(500);
    const hidden = await progress();
    await sleep(2000);
    assert.deepEqual(await progress(), hidden, 'the show went on while hidden');
    await page.evaluate(() => { delete document.hidden; });
    await sleep(1000);
    const [refreshes, seconds] = await progress();
    // About one second's worth, not the two and a half it was away for.
    assert.ok(refreshes - hidden[0] > 30 && refreshes - hidden[0] < 90, `${refreshes - hidden[0]} refreshes`);
    assert.ok(seconds - hidden[1] > 0.4 && seconds - hidden[1] < 1.3, `${seconds - hidden[1]} s`);
  });

  it('ends after a key and shows the banner byte for byte', async () => {
    const banner = nativeBanner();
    await page.evaluate(() => {
      window.spaceKept = null;
      window.addEventListener('keydown', (event) => { window.spaceKept = event.defaultPrevented; });
    });
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.webPage.state === 'ended', kLongWait);
    const shown = await page.evaluate(() => ({
      bytes: window.webPage.bannerBytes,
      console: window.webPage.bannerText,
      text: document.getElementById('banner').textContent,
      visible: !document.getElementById('banner').hidden,
      spaceKept: window.spaceKept,
      status: window.webPage.exitStatus,
    }));
    assert.equal(shown.spaceKept, true, 'the browser acted on the space bar too');
    assert.equal(shown.status, 0);
    assert.deepEqual(shown.bytes, banner);
    assert.ok(shown.visible);
    assert.equal(shown.text, shown.console);
    // As the DOS console shows it: each line feed written as carriage return
    // and line feed, the backspace at column 0 moving nowhere.
    assert.equal(shown.text, [
      'ZEVAZ invite you to the first RIDEDUR PC party',
      '',
      '**************** ZOREZEZI RUZUZ ORID *************************',
      '',
      '          See you in ZIZORAVU, 24-26th March!',
    ].join('\n'));
  });
});

describe('a browser without WebAssembly', { timeout: 120_000 }, () => {
  it('gets a message instead of a blank canvas', async () => {
    const session = await openBrowser();
    try {
      const page = await session.browser.newPage();
      await page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
      await page.goto(session.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.webPage.state === 'unsupported', kLongWait);
      const message = await page.$eval('#message', (element) => ({
        text: element.textContent,
        visible: !element.hidden && element.getBoundingClientRect().height > 0,
      }));
      assert.ok(message.visible);
      assert.match(message.text, /needs WebAssembly/);
    } finally {
      await session.close();
    }
  });
});
