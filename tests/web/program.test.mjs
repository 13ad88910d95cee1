// A program of its own in the page, as a person uses it: examples/hello from
// the web build (build-web/hello_web), or the folder PROGRAM_WEB_DIR with the
// title PROGRAM_TITLE and the line PROGRAM_LINE (a regular expression). It
// plays at the adapter's rate, its picture moves, a key ends it and its line
// appears as the DOS console shows it; nothing on the page speaks of the show.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import { openBrowser } from './browser.mjs';
import { sourceDir } from './module.mjs';

const folder = process.env.PROGRAM_WEB_DIR || path.join(sourceDir, 'build-web/hello_web');
const title = process.env.PROGRAM_TITLE || 'Hello';
const line = new RegExp(process.env.PROGRAM_LINE || '^Hello from mx: frames shown: \\d+\\.$', 'm');
const kLongWait = { timeout: 120_000 };

describe('a program of its own in the page', { timeout: 300_000 }, () => {
  let session;
  let page;

  before(async () => {
    session = await openBrowser(folder);
    page = await session.browser.newPage();
    await page.setViewport({ width: 800, height: 660 });
    await page.goto(session.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.webPage.state === 'playing', kLongWait);
  });

  after(async () => { await session?.close(); });

  it('is titled by the program, with nothing of the show on it', async () => {
    const words = await page.evaluate(() => ({ title: document.title, text: document.body.innerText }));
    assert.equal(words.title, title);
    assert.doesNotMatch(words.text, /scroller|letters|banner|invit/i);
  });

  it('plays: the picture moves at the adapter\'s rate', async () => {
    await page.waitForFunction(() => window.webPage.refreshesShown > 70, kLongWait);
    const canvas = await page.$('#canvas');
    const first = await canvas.screenshot({ encoding: 'base64' });
    const [count, time] = await page.evaluate(() => [window.webPage.refreshesShown, performance.now()]);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const [laterCount, laterTime] = await page.evaluate(() => [window.webPage.refreshesShown, performance.now()]);
    const second = await canvas.screenshot({ encoding: 'base64' });
    assert.notEqual(first, second, 'the picture stood still');
    const rate = (laterCount - count) / ((laterTime - time) / 1000);
    // 70.086 Hz; the band is wide because this machine is shared.
    assert.ok(rate > 50 && rate < 80, `${rate.toFixed(1)} refreshes a second`);
  });

  it('ends after a key and shows its line', async () => {
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.webPage.state === 'ended', kLongWait);
    const shown = await page.evaluate(() => ({
      console: window.webPage.bannerText,
      visible: !document.getElementById('banner').hidden,
      status: window.webPage.exitStatus,
    }));
    assert.equal(shown.status, 0);
    assert.ok(shown.visible);
    assert.match(shown.console, line);
  });
});
