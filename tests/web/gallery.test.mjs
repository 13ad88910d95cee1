// The examples gallery (build-web/gallery/, made by make web) in headless
// Chromium: the index shows every example and the show with its picture, and
// each example's page plays it, ends it on a key with its line, and shows its
// coloured source and the commands that build it, and the VGA inspector.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { openBrowser } from './browser.mjs';
import { sourceDir } from './module.mjs';

const galleryDir = process.env.MX_GALLERY_DIR || path.join(sourceDir, 'build-web/gallery');
const list = JSON.parse(fs.readFileSync(path.join(sourceDir, 'examples/gallery.json'), 'utf8'));
const kLongWait = { timeout: 120_000 };

// The first words of each example's line in text mode.
const lineStart = (name) => (name === 'hello' ? 'Hello from mx: ' : `${name}: `);

describe('the examples gallery', { timeout: 900_000 }, () => {
  let session;

  before(async () => {
    assert.ok(fs.existsSync(path.join(galleryDir, 'index.html')), `${galleryDir} is missing: run make web`);
    session = await openBrowser(galleryDir);
  });

  after(async () => { await session?.close(); });

  it('lists every example and the show, each with its picture', async () => {
    const page = await session.browser.newPage();
    await page.goto(session.url, { waitUntil: 'load' });
    const cards = await page.$$eval('.cards a', (links) => links.map((a) => {
      const img = a.querySelector('img');
      return { href: a.getAttribute('href'), title: a.querySelector('h2').textContent,
               loaded: img.complete && img.naturalWidth >= 320 && img.naturalHeight >= 200 };
    }));
    const expected = [{ href: 'show/', title: list.show.title },
                      ...list.examples.map((e) => ({ href: `${e.name}/`, title: e.title }))];
    assert.deepEqual(cards.map(({ href, title }) => ({ href, title })), expected);
    for (const card of cards) assert.ok(card.loaded, `the picture of ${card.href} did not load`);
    await page.close();
  });

  it('offers the VGA inspector on an example\'s page', async () => {
    const example = list.examples.find((e) => e.name === 'sprites') ?? list.examples[0];
    const page = await session.browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(`${session.url}${example.name}/`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.webPage.state === 'playing' &&
                                      window.webPage.refreshesShown > 70, kLongWait);
    await page.click('#inspect');
    await page.click('#pause');
    await page.waitForFunction(() => window.webPage.inspector.updates > 1, kLongWait);
    const shown = await page.evaluate(() => {
      const value = (unit, index) =>
        parseInt(document.querySelector(`table[data-unit="${unit}"] tr[data-index="${index}"] .value`).textContent, 16);
      return {
        start: document.querySelector('#decoded [data-field="start_address"]').textContent,
        high: value('CRTC', 12),
        low: value('CRTC', 13),
        swatches: document.querySelectorAll('#dac-swatches .swatch').length,
        inspectorLeft: document.getElementById('inspector').getBoundingClientRect().left,
        stageRight: document.getElementById('stage').getBoundingClientRect().right,
      };
    });
    const start = (shown.high << 8) | shown.low;
    assert.ok(shown.start.startsWith(`${start.toString(16).toUpperCase().padStart(4, '0')}h = ${start} `), shown.start);
    assert.equal(shown.swatches, 256);
    assert.ok(shown.inspectorLeft >= shown.stageRight - 1, 'the inspector is not beside the picture');
    await page.close();
  });

  for (const example of list.examples) {
    it(`plays ${example.name} beside its source, and a key ends it with its line`, async () => {
      const page = await session.browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(`${session.url}${example.name}/`, { waitUntil: 'load' });
      await page.waitForFunction(() => window.webPage.state === 'playing' &&
                                        window.webPage.refreshesShown > 140, kLongWait);
      // A picture with colours in it, not a blank or one-colour canvas.
      const colours = await page.$eval('#canvas', (canvas) => {
        const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        const seen = new Set();
        for (let i = 0; i < data.length; i += 4) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        return seen.size;
      });
      assert.ok(colours >= 8, `only ${colours} colours on the canvas`);

      const source = await page.evaluate(() => ({
        files: [...document.querySelectorAll('details.source summary')].map((s) => s.textContent),
        keywords: document.querySelectorAll('details.source .hljs-keyword').length,
        commands: document.querySelector('pre.commands')?.textContent ?? '',
        back: document.querySelector('a.back')?.getAttribute('href'),
      }));
      assert.equal(source.files[0], `examples/${example.name}/${example.name}.cpp`);
      assert.ok(source.keywords > 10, 'the source is not coloured');
      for (const target of [example.name, `${example.name}_dos`, `${example.name}_web`]) {
        assert.match(source.commands, new RegExp(`--target ${target}\\b`));
      }
      assert.equal(source.back, '../');

      await page.focus('#canvas');
      await page.keyboard.press('KeyA');
      await page.waitForFunction(() => window.webPage.state === 'ended', kLongWait);
      const banner = await page.evaluate(() => window.webPage.bannerText);
      assert.ok(banner.startsWith(lineStart(example.name)), `the line was ${JSON.stringify(banner)}`);
      await page.close();
    });
  }
});
