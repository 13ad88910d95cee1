// The page as visitors use it, in headless Chromium: keyboard users move
// through the controls without ending the show, only a primary click or tap
// is a key, failures are told in plain words with the controls that cannot
// work disabled, a wrong ?machine= is named and corrected, a visitor can
// pause (and one who asks for reduced motion starts paused), and screenshots
// wait for a picture and never share a name.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { openBrowser, usesFirefox } from './browser.mjs';

const kLongWait = { timeout: 120_000 };
const kControls = ['machine', 'pause', 'fullscreen', 'screenshot'];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('the page for visitors', { timeout: 600_000 }, () => {
  let session;

  before(async () => { session = await openBrowser(); });
  after(async () => { await session?.close(); });

  // A page at `query`, once the show is under way and its first picture drawn.
  async function playingPage(query = '', { touch = false } = {}) {
    const page = await session.browser.newPage();
    await page.setViewport({ width: 800, height: 660, hasTouch: touch });
    await page.goto(session.url + query, { waitUntil: 'load' });
    await page.waitForFunction(() => window.webPage.state === 'playing' &&
                               window.webPage.refreshesShown > 0, kLongWait);
    return page;
  }

  const keysPressed = (page) => page.evaluate(() => window.webPage.keysPressed);
  const focused = (page) => page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    return { id: element.id, visible: element.matches(':focus-visible') && style.outlineStyle !== 'none' &&
             parseFloat(style.outlineWidth) >= 2 };
  });

  it('moves through the controls with Tab and Shift+Tab, focus shown, without ending the show', async () => {
    const page = await playingPage();
    try {
      const forward = [];
      for (let i = 0; i < kControls.length; i++) {
        await page.keyboard.press('Tab');
        forward.push(await focused(page));
      }
      assert.deepEqual(forward.map((f) => f.id), kControls);
      assert.ok(forward.every((f) => f.visible), `focus not shown: ${JSON.stringify(forward)}`);
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.deepEqual(await focused(page), { id: 'fullscreen', visible: true });
      await page.keyboard.press('Escape');
      assert.equal(await keysPressed(page), 0, 'Tab, Shift+Tab or Escape went to the show');
      assert.equal(await page.evaluate(() => window.webPage.state), 'playing');
    } finally {
      await page.close();
    }
  });

  it('leaves the keys a control uses to it and passes every other key to the show', async () => {
    const page = await playingPage();
    try {
      // The Machine list: arrows choose, a dismissed list gives other keys back.
      await page.focus('#machine');
      await page.keyboard.press('ArrowDown');
      assert.equal(await page.evaluate(() => window.webPage.profile), '486');
      await page.keyboard.press('Escape');
      assert.equal(await keysPressed(page), 0, 'the list\'s keys went to the show');
      await page.keyboard.press('KeyA');
      assert.equal(await keysPressed(page), 1, 'a key with the list focused did not reach the show');
      // A button: Space presses it; a letter goes to the show.
      await page.focus('#pause');
      await page.keyboard.press(' ');
      assert.equal(await page.evaluate(() => window.webPage.paused), true);
      await page.keyboard.press(' ');
      assert.equal(await page.evaluate(() => window.webPage.paused), false);
      assert.equal(await keysPressed(page), 1);
      await page.keyboard.press('KeyB');
      assert.equal(await keysPressed(page), 2);
    } finally {
      await page.close();
    }
  });

  it('takes only a primary click or tap on the picture as a key', async () => {
    const page = await playingPage('', { touch: true });
    try {
      const box = await (await page.$('#canvas')).boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      await page.mouse.click(x, y, { button: 'right' });
      await page.keyboard.press('Escape');  // the context menu, if any
      await page.mouse.click(x, y, { button: 'middle' });
      assert.equal(await keysPressed(page), 0, 'a right or middle click went to the show');
      await page.mouse.click(x, y);
      assert.equal(await keysPressed(page), 1, 'a left click did not reach the show');
      await page.touchscreen.tap(x, y);
      assert.equal(await keysPressed(page), 2, 'a tap did not reach the show');
    } finally {
      await page.close();
    }
  });

  it('offers a way out of full screen on the picture itself', async () => {
    const page = await playingPage();
    try {
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement?.id === 'stage', kLongWait);
      const way = await page.$eval('#leave-fullscreen', (b) => b.getBoundingClientRect().height);
      assert.ok(way > 0, 'no visible way out of full screen');
      await page.click('#leave-fullscreen');
      await page.waitForFunction(() => !document.fullscreenElement, kLongWait);
      assert.equal(await page.$eval('#leave-fullscreen', (b) => b.getBoundingClientRect().height), 0);
      assert.equal(await keysPressed(page), 0);
    } finally {
      await page.close();
    }
  });

  describe('when the program cannot load', () => {
    // The page with `file` answered by `respond` (puppeteer's request.respond).
    async function failingPage(file, respond) {
      const page = await session.browser.newPage();
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (new URL(request.url()).pathname === `/${file}`) request.respond(respond);
        else request.continue();
      });
      await page.goto(session.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.webPage.state === 'failed', kLongWait);
      return page;
    }

    const cases = [
      ['a missing program file', 'scroller.wasm', { status: 404, body: 'not found' },
       /could not download its program \(scroller\.wasm\)\. Check the connection and reload/],
      ['a damaged program file', 'scroller.wasm',
       { status: 200, contentType: 'application/wasm', body: 'this is not a program' },
       /\(scroller\.wasm\) is damaged.*Reload the page/],
      ['a missing script', 'scroller.js', { status: 404, body: 'not found' },
       /could not download its program \(scroller\.js\)/],
    ];
    for (const [what, file, respond, words] of cases) {
      it(`says what failed and what to try, controls disabled: ${what}`, async () => {
        const page = await failingPage(file, respond);
        try {
          const shown = await page.evaluate((controls) => ({
            message: document.getElementById('message').textContent,
            visible: !document.getElementById('message').hidden,
            enabled: controls.filter((id) => !document.getElementById(id).disabled),
          }), kControls);
          assert.ok(shown.visible);
          assert.match(shown.message, words);
          assert.doesNotMatch(shown.message, /Error|Aborted|ASSERTIONS|-s /);
          assert.deepEqual(shown.enabled, []);
        } finally {
          await page.close();
        }
      });
    }
  });

  describe('the machine in the address', () => {
    const long = 'x'.repeat(5000);
    const html = '<img src=x onerror="window.injected=1">';
    // query, the machine played, the address after, what the notice says (null: none)
    const cases = [
      ['?machine=FAST', 'fast', '?machine=fast', null],
      ['?machine=486', '486', '?machine=486', null],
      ['?machine=%20386SX%20', '386sx', '?machine=386sx', null],
      ['?machine=bogus', '386', '', /^There is no machine “bogus” \(named in the address\): playing on 386, the default\. The machines are 386sx, 386, 486 and fast\.$/],
      ['?machine=bogus&other=1', '386', '?other=1', /“bogus”/],
      ['?machine=', '386', '', /names no machine \(machine= is empty\): playing on 386/],
      [`?machine=${long}`, '386', '', new RegExp(`“${'x'.repeat(40)}…”`)],
      [`?machine=${encodeURIComponent(html)}`, '386', '', /“<img src=x onerror="window\.injected=1">”/],
    ];
    for (const [query, profile, search, words] of cases) {
      it(`${query.slice(0, 40)} plays ${profile}`, async () => {
        const page = await session.browser.newPage();
        try {
          await page.goto(session.url + query, { waitUntil: 'load' });
          await page.waitForFunction(() => window.webPage.state === 'playing', kLongWait);
          const shown = await page.evaluate(() => {
            const notice = document.getElementById('notice');
            return {
              profile: window.webPage.profile,
              chosen: document.getElementById('machine').selectedOptions[0].textContent,
              search: location.search,
              notice: notice.hidden ? null : notice.textContent,
              noticeVisible: notice.getBoundingClientRect().height > 0,
              elements: notice.childElementCount,
              injected: window.injected,
            };
          });
          assert.equal(shown.profile, profile);
          assert.equal(shown.chosen, profile);
          assert.equal(shown.search, search);
          if (words === null) {
            assert.equal(shown.notice, null);
          } else {
            assert.match(shown.notice, words);
            assert.ok(shown.noticeVisible);
            assert.ok(shown.notice.length < 300, `${shown.notice.length} characters`);
            assert.equal(shown.elements, 0);
            assert.equal(shown.injected, undefined);
          }
        } finally {
          await page.close();
        }
      });
    }
  });

  // Firefox takes reduced motion from a setting at its start only.
  it('starts paused with a Play button when reduced motion is asked for, and pauses on request',
     { skip: usesFirefox && 'media features are emulated in Chromium only' }, async () => {
    const page = await session.browser.newPage();
    try {
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      await page.goto(session.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.webPage.state === 'playing', kLongWait);
      await sleep(1000);
      const before = await page.evaluate(() => ({
        paused: window.webPage.paused,
        refreshes: window.webPage.refreshesShown,
        button: document.getElementById('pause').textContent,
        play: !document.getElementById('resume').hidden,
      }));
      assert.deepEqual(before, { paused: true, refreshes: 0, button: 'Play', play: true });
      await page.click('#resume');
      await page.waitForFunction(() => window.webPage.refreshesShown > 35, kLongWait);
      assert.equal(await page.$eval('#pause', (b) => b.textContent), 'Pause');
      await page.click('#pause');
      await sleep(300);
      const held = await page.evaluate(() => window.webPage.refreshesShown);
      await sleep(2000);
      assert.equal(await page.evaluate(() => window.webPage.refreshesShown), held, 'the show went on paused');
      // Played again, the rate shown counts from then, not across the pause
      // (which would make it about half).
      await page.click('#pause');
      await page.waitForFunction((from) => window.webPage.refreshesShown > from + 70, kLongWait, held);
      const rate = await page.evaluate(() => window.webPage.refreshRate);
      assert.ok(rate > 50 && rate < 80, `${rate.toFixed(1)} refreshes a second shown after the pause`);
    } finally {
      await page.close();
    }
  });

  it('keeps Screenshot disabled until the first picture and names each file anew', async () => {
    const page = await session.browser.newPage();
    try {
      // The program held back until the button has been looked at.
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      await page.setRequestInterception(true);
      page.on('request', async (request) => {
        if (request.url().endsWith('/scroller.wasm')) await held;
        request.continue();
      });
      await page.evaluateOnNewDocument(() => {
        window.downloads = [];
        HTMLAnchorElement.prototype.click = function () { window.downloads.push(this.download); };
      });
      await page.goto(session.url, { waitUntil: 'load' });
      assert.equal(await page.$eval('#screenshot', (b) => b.disabled), true);
      await page.keyboard.down('Alt');
      await page.keyboard.press('KeyP');
      await page.keyboard.up('Alt');
      release();
      await page.waitForFunction(() => window.webPage.refreshesShown > 0, kLongWait);
      assert.equal(await page.$eval('#screenshot', (b) => b.disabled), false);
      await page.evaluate(() => {
        for (let i = 0; i < 3; i++) document.getElementById('screenshot').click();
      });
      await page.waitForFunction(() => window.downloads.length === 3, kLongWait);
      const names = await page.evaluate(() => window.downloads);
      assert.equal(new Set(names).size, 3, `names repeat: ${names}`);
      for (const name of names) assert.match(name, /^scroller-\d{8}-\d{6}-\d{3}(-\d+)?\.png$/);
    } finally {
      await page.close();
    }
  });
});
