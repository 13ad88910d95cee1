// The VGA inspector: its snapshot of the adapter under Node (the registers,
// the decoded values, the DAC and video memory against the picture of the
// same refresh) and its event log (the fade's palette writes in vertical
// blanking), and the page's inspector in headless Chromium as a person uses
// it: opened with a key or its button, read, its writes pointed at, stepped a
// refresh or a scan line at a time, on a phone's screen and a desktop's, and
// costing nothing while closed.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { openBrowser } from './browser.mjs';
import { loadScroller, runUnpaced } from './module.mjs';

const kLongWait = { timeout: 120_000 };
const kSplitRow = 136;        // the first picture row of the show's split-screen area
const kPictureWidth = 320;
const kPictureHeight = 200;
const kLineCompare = 0x110;   // the show's split: scan line 272
const dacTo8 = (v) => (v << 2) | (v >> 4);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The snapshot, video memory and picture of the show's refresh at `seconds`.
async function snapshotAt(seconds) {
  let taken = null;
  const module = await loadScroller({
    wantsPicture: (picoseconds) => !taken && picoseconds >= seconds * 1e12,
    takePicture: (rgb, width, height) => {
      const pointer = module._web_inspect_memory();
      taken = {
        snapshot: JSON.parse(module.UTF8ToString(module._web_inspect())),
        memory: module.HEAPU8.slice(pointer, pointer + 4 * 65536),
        picture: { rgb, width, height },
      };
    },
  });
  await runUnpaced(module, { stopAt: seconds + 0.1 });
  assert.ok(taken, `no refresh at ${seconds} s`);
  // No show, no snapshot.
  assert.equal(module.UTF8ToString(module._web_inspect()), '');
  assert.equal(module._web_inspect_memory(), 0);
  return taken;
}

const register = (snapshot, unit, index) =>
  snapshot.units.find((u) => u.unit === unit).registers.find((r) => r.index === index);

describe('the inspector\'s snapshot', { timeout: 300_000 }, () => {
  let taken;
  before(async () => { taken = await snapshotAt(10); });

  it('names every register of every unit with its value and fields', () => {
    const { snapshot } = taken;
    assert.deepEqual(snapshot.units.map((u) => [u.unit, u.registers.length]),
                     [['MISC', 1], ['SEQ', 5], ['CRTC', 25], ['GC', 9], ['AC', 21]]);
    for (const unit of snapshot.units) {
      unit.registers.forEach((reg, i) => {
        assert.equal(reg.index, i);
        assert.ok(reg.name, `${unit.unit} ${i} has no name`);
        assert.ok(reg.value >= 0 && reg.value <= 255);
      });
    }
    assert.equal(register(snapshot, 'CRTC', 0x18).name, 'line compare');
    assert.match(register(snapshot, 'CRTC', 0x07).fields, /line compare bit 8 1/);
    assert.match(register(snapshot, 'SEQ', 0x04).fields, /chain-4 0/);
    assert.equal(register(snapshot, 'AC', 0x0F).fields, `colour ${register(snapshot, 'AC', 0x0F).value}`);
  });

  it('decodes the split, the start address and the raster from those registers', () => {
    const { snapshot } = taken;
    const crtc = (index) => register(snapshot, 'CRTC', index).value;
    const d = snapshot.decoded;
    assert.equal(d.line_compare, kLineCompare);
    assert.equal(d.line_compare, d.line_compare_low | d.line_compare_bit8 << 8 | d.line_compare_bit9 << 9);
    assert.equal(d.line_compare_low, crtc(0x18));
    assert.equal(d.line_compare_bit8, (crtc(0x07) >> 4) & 1);
    assert.equal(d.line_compare_bit9, (crtc(0x09) >> 6) & 1);
    assert.equal(d.start_address, crtc(0x0C) << 8 | crtc(0x0D));
    assert.equal(d.row_advance, 2 * crtc(0x13));
    assert.deepEqual([d.address_mode, d.chain4, d.eight_bit_colour, d.row_scan_lines], ['byte', 0, 1, 2]);
    const r = snapshot.raster;
    assert.deepEqual([r.line_dots, r.total_lines, r.display_dots, r.display_lines, r.pixels], [800, 449, 640, 400, 320]);
    // Handed over at the start of the vertical retrace that ended the refresh.
    assert.equal(snapshot.beam.line, r.vretrace_start);
    assert.equal(snapshot.beam.vertical_retrace, true);
    assert.equal(snapshot.beam.frame, snapshot.refresh.number);
  });

  it('holds the DAC and video memory that the refresh was drawn from', () => {
    const { snapshot, memory, picture } = taken;
    assert.equal(snapshot.dac.length, 768);
    assert.equal(picture.width, kPictureWidth);
    assert.equal(picture.height, kPictureHeight);
    // The split area is drawn from address 0 on, unpanned: each of its
    // pixels is the DAC's colour of its byte, four planes an address.
    const advance = snapshot.decoded.row_advance;
    let checked = 0;
    for (let row = 0; row < kPictureHeight - kSplitRow; row++) {
      for (let x = 0; x < kPictureWidth; x++) {
        const byte = memory[(row * advance + (x >> 2)) * 4 + (x & 3)];
        const at = ((kSplitRow + row) * kPictureWidth + x) * 3;
        const want = [0, 1, 2].map((c) => dacTo8(snapshot.dac[byte * 3 + c]));
        assert.deepEqual(Array.from(picture.rgb.subarray(at, at + 3)), want, `row ${kSplitRow + row}, x ${x}`);
        checked++;
      }
    }
    assert.equal(checked, (kPictureHeight - kSplitRow) * kPictureWidth);
  });
});

const kColumns = 5;  // web/inspector_json.h's kEventColumns
const kDacUnit = 6;  // emu::Unit::kDac

// The log's header, table and each write in words, of the last whole refresh.
function readEvents(module) {
  const text = module.UTF8ToString(module._web_inspect_events(0));
  if (!text) return null;
  const header = JSON.parse(text);
  const pointer = module._web_inspect_event_table();
  const table = new Int32Array(module.HEAPU8.buffer.slice(pointer, pointer + header.count * kColumns * 4));
  const rows = [];
  for (let i = 0; i < header.count; i++) {
    const [kind, unit, line, dot, bytes] = table.subarray(i * kColumns, (i + 1) * kColumns);
    rows.push({ kind, unit, line, dot, bytes, ...JSON.parse(module.UTF8ToString(module._web_inspect_event(i))) });
  }
  assert.equal(module.UTF8ToString(module._web_inspect_event(header.count)), '');
  return { header, rows };
}

describe('the event log for the page', { timeout: 300_000 }, () => {
  // The writes of the refresh before the one handed over at `seconds`.
  async function eventsAt(seconds, logging) {
    let got;
    const module = await loadScroller({
      wantsPicture: (picoseconds) => {
        if (got === undefined && picoseconds >= seconds * 1e12) got = readEvents(module);
        return false;
      },
    });
    module._web_inspect_log(logging ? 1 : 0);
    await runUnpaced(module, { stopAt: seconds + 0.1 });
    return got;
  }

  it('places the fade\'s palette writes in vertical blanking, each told in words', async () => {
    const { header, rows } = await eventsAt(1, true);
    assert.deepEqual(header.raster, { display_dots: 640, display_lines: 400, line_dots: 800, total_lines: 449 });
    assert.equal(header.dropped, 0);
    assert.equal(header.count, rows.length);
    const dac = rows.filter((r) => r.unit === kDacUnit);
    assert.ok(dac.length >= 3, `${dac.length} DAC writes at 1 s, in the fade-in`);
    for (const r of rows) {
      assert.ok(r.line >= 0 && r.line < 449 && r.dot >= 0 && r.dot < 800, JSON.stringify(r));
    }
    for (const r of dac) {
      assert.ok(r.line >= header.raster.display_lines, `a palette write on displayed line ${r.line}`);
      assert.match(r.label, /^DAC /);
      assert.match(r.details, /^out 3C[89]h, [0-9A-F]{2}h/);
    }
    // In the order made, all in the refresh that was asked for.
    for (let i = 1; i < rows.length; i++) assert.ok(rows[i].seconds >= rows[i - 1].seconds, `write ${i} is earlier`);
    for (const r of rows.slice(0, 3)) assert.ok(r.seconds * 70.086 > header.frame - 1 && r.seconds * 70.086 < header.frame + 2);
  });

  it('keeps nothing while the inspector is closed', async () => {
    assert.equal(await eventsAt(1, false), null);
  });
});

describe('the inspector in the page', { timeout: 600_000 }, () => {
  let session;

  before(async () => { session = await openBrowser(); });
  after(async () => { await session?.close(); });

  async function playingPage(viewport) {
    const page = await session.browser.newPage();
    await page.setViewport(viewport);
    await page.goto(session.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.webPage.state === 'playing' &&
                               window.webPage.refreshesShown > 0 && !document.getElementById('inspect').disabled,
                               kLongWait);
    return page;
  }

  async function altKey(page, code) {
    await page.keyboard.down('Alt');
    await page.keyboard.press(code);
    await page.keyboard.up('Alt');
  }

  const shownRefresh = (page) => page.evaluate(() => window.webPage.inspector.snapshot?.refresh.number);

  it('opens on Alt+I and shows the registers, the decoded split and the DAC', async () => {
    const page = await playingPage({ width: 1280, height: 720 });
    try {
      await altKey(page, 'KeyI');
      await page.waitForFunction(() => window.webPage.inspector.updates > 0, kLongWait);
      const shown = await page.evaluate(() => ({
        expanded: document.getElementById('inspect').getAttribute('aria-expanded'),
        visible: document.getElementById('inspector').getBoundingClientRect().height > 0,
        lineCompare: document.querySelector('#decoded [data-field="line_compare"]').textContent,
        crtc18: document.querySelector('table[data-unit="CRTC"] tr[data-index="24"] .value').textContent,
        overflow: document.querySelector('table[data-unit="CRTC"] tr[data-index="7"] .fields').textContent,
        tables: [...document.querySelectorAll('#inspector table[data-unit]')].map((t) => t.dataset.unit),
        swatches: document.querySelectorAll('#dac-swatches .swatch').length,
        palette: document.querySelectorAll('table[data-unit="AC"] .value .swatch').length,
        keys: window.webPage.keysPressed,
      }));
      assert.equal(shown.expanded, 'true');
      assert.ok(shown.visible);
      assert.match(shown.lineCompare, /^110h = 272: bits 0-7 10h \(CRTC 18h\), bit 8 1 \(07h bit 4\), bit 9 0/);
      assert.equal(shown.crtc18, '10h');
      assert.match(shown.overflow, /line compare bit 8 1/);
      assert.deepEqual(shown.tables, ['MISC', 'SEQ', 'CRTC', 'GC', 'AC']);
      assert.equal(shown.swatches, 256);
      assert.equal(shown.palette, 16);
      assert.equal(shown.keys, 0, 'Alt+I went to the show');

      // The DAC's grid by keyboard: an arrow moves to the next entry.
      await page.focus('#dac-swatches');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowRight');
      assert.match(await page.$eval('#dac-entry', (e) => e.textContent), /^Entry 17 \(11h\): red \d+, green \d+, blue \d+$/);
      assert.equal(await page.evaluate(() => window.webPage.keysPressed), 0, 'the arrows went to the show');

      // Alt+I again closes it, and a closed inspector reads nothing.
      await altKey(page, 'KeyI');
      const updates = await page.evaluate(() => window.webPage.inspector.updates);
      await sleep(1000);
      assert.equal(await page.evaluate(() => window.webPage.inspector.updates), updates);
      assert.equal(await page.evaluate(() => document.getElementById('inspector').hidden), true);
    } finally {
      await page.close();
    }
  });

  it('steps one refresh at a time, by keyboard only', async () => {
    const page = await playingPage({ width: 1280, height: 720 });
    try {
      // Tab to Inspector (after Machine, Pause, Full screen, Screenshot), Enter opens it.
      for (let i = 0; i < 5; i++) await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'inspect');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.webPage.inspector.updates > 0, kLongWait);
      // A step on a playing show pauses it at its next refresh.
      await altKey(page, 'KeyR');
      await page.waitForFunction(() => window.webPage.paused, kLongWait);
      await sleep(500);
      const first = await shownRefresh(page);
      const shownAtFirst = await page.evaluate(() => window.webPage.refreshesShown);
      await sleep(500);
      assert.equal(await shownRefresh(page), first, 'the paused show went on');
      // Then each step, by key or by the button, plays exactly one, also
      // two in quick succession.
      await altKey(page, 'KeyR');
      await page.waitForFunction((n) => window.webPage.inspector.snapshot.refresh.number === n, kLongWait, first + 1);
      await altKey(page, 'KeyR');
      await altKey(page, 'KeyR');
      await page.waitForFunction((n) => window.webPage.inspector.snapshot.refresh.number === n, kLongWait, first + 3);
      await page.focus('#step-refresh');
      await page.keyboard.press('Enter');
      await page.waitForFunction((n) => window.webPage.inspector.snapshot.refresh.number === n, kLongWait, first + 4);
      await sleep(500);
      assert.equal(await shownRefresh(page), first + 4);
      // Each refresh stepped to was drawn, and no other.
      assert.equal(await page.evaluate(() => window.webPage.refreshesShown), shownAtFirst + 4);
      assert.equal(await page.evaluate(() => window.webPage.keysPressed), 0);
      assert.match(await page.$eval('#inspector-where', (e) => e.textContent), new RegExp(`^Refresh ${first + 4} at `));
    } finally {
      await page.close();
    }
  });

  it('plots the last refresh\'s writes and tells one on pointing, on a tap and by the keys', async () => {
    const page = await playingPage({ width: 1280, height: 900, hasTouch: true });
    try {
      await page.click('#inspect');
      await page.waitForFunction(() => window.webPage.inspector.events.count > 0, kLongWait);
      await page.click('#pause');
      await page.waitForFunction(() => window.webPage.paused && window.webPage.inspector.updates > 2, kLongWait);
      await sleep(300);
      const legend = await page.$$eval('#events-legend li', (items) => items.map((li) => li.textContent));
      assert.deepEqual(legend.map((t) => t.replace(/ \d+$/, '')),
                       ['MISC', 'SEQ', 'CRTC', 'GC', 'AC', 'DAC', 'other ports', 'video memory']);
      const total = legend.reduce((sum, t) => sum + Number(t.match(/(\d+)$/)[1]), 0);
      assert.equal(total, await page.evaluate(() => window.webPage.inspector.events.count));

      // The keys: Home is the first write, an arrow the next.
      await page.focus('#events');
      await page.keyboard.press('Home');
      await page.keyboard.press('ArrowRight');
      const second = await page.$eval('#event-detail', (e) => e.textContent);
      assert.match(second, /^Write 2 of \d+ at \d+\.\d{6} s, line \d+, dot \d+: /);
      assert.equal(await page.evaluate(() => window.webPage.keysPressed), 0, 'the keys went to the show');

      // Pointing at that write's mark tells it again; a tap on another tells that one.
      const [, line, dot] = second.match(/line (\d+), dot (\d+)/).map(Number);
      const at = await page.$eval('#events', (canvas, place) => {
        const box = canvas.getBoundingClientRect();
        return { x: box.left + (place.dot + 0.5) * box.width / 800, y: box.top + (place.line + 0.5) * box.height / 449 };
      }, { line, dot });
      await page.keyboard.press('End');
      await page.mouse.move(at.x, at.y);
      assert.match(await page.$eval('#event-detail', (e) => e.textContent), new RegExp(`line ${line}, dot ${dot}: `));
      await page.keyboard.press('End');
      const last = await page.$eval('#event-detail', (e) => e.textContent);
      await page.touchscreen.tap(at.x, at.y);
      const tapped = await page.$eval('#event-detail', (e) => e.textContent);
      assert.notEqual(tapped, last);
      assert.match(tapped, new RegExp(`line ${line}, dot ${dot}: `));
    } finally {
      await page.close();
    }
  });

  it('steps one scan line at a time and plays on from there', async () => {
    const page = await playingPage({ width: 1280, height: 720 });
    try {
      await page.click('#inspect');
      await page.click('#step-refresh');
      await page.waitForFunction(() => window.webPage.paused, kLongWait);
      await sleep(500);
      const held = () => page.evaluate(() => window.webPage.heldAtLine);
      await altKey(page, 'KeyN');
      await page.waitForFunction(() => window.webPage.heldAtLine, kLongWait);
      const first = await held();
      for (let step = 1; step <= 3; step++) {
        await (step === 2 ? page.click('#step-line') : altKey(page, 'KeyN'));
        await page.waitForFunction((n) => window.webPage.lineSteps === n, kLongWait, step + 1);
        const now = await held();
        assert.deepEqual(now, first.line + step < 449 ? { frame: first.frame, line: first.line + step }
                                                      : { frame: first.frame + 1, line: first.line + step - 449 });
      }
      await sleep(300);
      assert.match(await page.$eval('#status', (e) => e.textContent), /^Paused after scan line \d+ of refresh \d+$/);
      assert.match(await page.$eval('#inspector-where', (e) => e.textContent), /^Held after scan line /);
      // Held, the show makes no refresh; played on, it does.
      const shown = await page.evaluate(() => window.webPage.refreshesShown);
      await sleep(500);
      assert.equal(await page.evaluate(() => window.webPage.refreshesShown), shown);
      await page.click('#pause');
      await page.waitForFunction((n) => window.webPage.refreshesShown > n + 20, kLongWait, shown);
      assert.equal(await held(), null);
    } finally {
      await page.close();
    }
  });

  for (const { name, viewport, beside } of [
    { name: 'a phone', viewport: { width: 390, height: 844, isMobile: true, hasTouch: true }, beside: false },
    { name: 'a desktop', viewport: { width: 1280, height: 720 }, beside: true },
  ]) {
    it(`fits ${name}: ${beside ? 'beside' : 'below'} the picture, nothing wider than the screen`, async () => {
      const page = await playingPage(viewport);
      try {
        await page.click('#inspect');
        await page.waitForFunction(() => window.webPage.inspector.updates > 0, kLongWait);
        const layout = await page.evaluate(() => {
          const box = (id) => document.getElementById(id).getBoundingClientRect();
          return { stage: box('stage').toJSON(), controls: box('controls').toJSON(), inspector: box('inspector').toJSON(),
                   width: document.documentElement.scrollWidth, memory: box('memory').toJSON() };
        });
        assert.ok(layout.width <= viewport.width, `the page is ${layout.width} pixels wide`);
        if (beside) {
          assert.ok(layout.inspector.left >= layout.stage.right - 1, JSON.stringify(layout));
        } else {
          assert.ok(layout.inspector.top >= layout.controls.bottom - 1, JSON.stringify(layout));
          assert.ok(layout.inspector.right <= viewport.width + 1, JSON.stringify(layout));
        }
        assert.ok(layout.memory.width > 100 && layout.memory.right <= viewport.width + 1, JSON.stringify(layout));
      } finally {
        await page.close();
      }
    });
  }
});
