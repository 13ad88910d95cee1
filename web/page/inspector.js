// The VGA inspector on the page: every register of every unit of the
// emulated adapter by name with its fields, the decoded values that shape the
// picture, the DAC's 256 colours, the beam's place, and video memory as the
// picture its bytes make (or as its four planes) with the visible window, the
// split-screen area and the pages outlined, and the writes of a refresh on
// its raster (events.js). It reads the module's snapshot (web_inspect,
// JSON), memory (web_inspect_memory) and event log only while it is
// open: the show pays nothing for it otherwise. page.js creates it.
'use strict';

window.mxInspector = (function () {
  const MEMORY_BYTES = 4 * 65536;
  const PLAYING_UPDATE_MS = 200;    // panels while the show plays
  const PLAYING_MEMORY_MS = 500;    // video memory while the show plays
  const DAC_COLUMNS = 16;
  const VIEW_SCALE = 2;             // the memory canvas: two canvas pixels a pixel, for crisp outlines
  const OUTLINE = { window: '#fc3', split: '#3cf', page: '#e6e' };

  const hex = (value, digits = 2) => `${value.toString(16).toUpperCase().padStart(digits, '0')}h`;
  const binary = (value, digits) => `${value.toString(2).padStart(digits, '0')}b`;
  const dacTo8 = (v) => (v << 2) | (v >> 4);

  const make = window.mxEventView.make;  // events.js, loaded before

  // The six-bit DAC entry as CSS.
  function dacColour(dac, entry) {
    const at = entry * 3;
    return `rgb(${dacTo8(dac[at])} ${dacTo8(dac[at + 1])} ${dacTo8(dac[at + 2])})`;
  }

  function planeList(mask) {
    const planes = [0, 1, 2, 3].filter((p) => mask & (1 << p));
    if (!planes.length) return 'no plane';
    return `${planes.length === 1 ? 'plane' : 'planes'} ${planes.join(', ')}`;
  }

  // The decoded values, in words: [field, term, description].
  function decodedRows(s) {
    const d = s.decoded;
    const r = s.raster;
    const b = s.beam;
    const where = b.vertical_retrace ? ' (vertical retrace)'
                : b.line >= r.display_lines ? ' (vertical blanking)'
                : (b.input_status & 1) ? ' (horizontal blanking)' : '';
    return [
      ['refresh', 'Refresh', `${s.refresh.number} at ${s.refresh.seconds.toFixed(6)} s, ${s.refresh.hz.toFixed(3)} Hz`],
      ['beam', 'Beam', `frame ${b.frame}, line ${b.line}, dot ${b.dot}${where}; input status ${hex(b.input_status)}`],
      ['start_address', 'Start address', `${hex(d.start_address, 4)} = ${d.start_address} (CRTC 0Ch, 0Dh)`],
      ['offset', 'Offset', `${hex(d.offset)}: rows ${d.row_advance} addresses apart, ${d.address_mode} addressing (CRTC 13h)`],
      ['line_compare', 'Line compare',
       `${hex(d.line_compare, 3)} = ${d.line_compare}: bits 0-7 ${hex(d.line_compare_low)} (CRTC 18h), ` +
       `bit 8 ${d.line_compare_bit8} (07h bit 4), bit 9 ${d.line_compare_bit9} (09h bit 6)`],
      ['max_scan_line', 'Maximum scan line',
       `${d.max_scan_line}, double scan ${d.double_scan ? 1 : 0}: ${d.row_scan_lines} scan lines a row (CRTC 09h)`],
      ['preset_row_scan', 'Preset row scan', `${d.preset_row_scan}, byte panning ${d.byte_panning} (CRTC 08h)`],
      ['pel_panning', 'Pel panning',
       `${d.pel_panning} (AC 13h), panning compatibility ${d.panning_compatibility} (AC 10h bit 5: ` +
       `${d.panning_compatibility ? 'the split area does not pan' : 'the split area pans too'})`],
      ['chain4', 'Chain-4', `${d.chain4}, odd/even off ${d.odd_even_off} (sequencer 04h)`],
      ['map_mask', 'Map mask', `${binary(d.map_mask, 4)}: writes reach ${planeList(d.map_mask)} (sequencer 02h)`],
      ['read_map', 'Read map', `${d.read_map}: reads come from plane ${d.read_map} (GC 04h)`],
      ['write_mode', 'Write mode', `${d.write_mode}, read mode ${d.read_mode}, 256-colour shift ${d.shift_256} (GC 05h)`],
      ['clock', 'Clock',
       `${(d.dot_clock_hz / 1e6).toFixed(3)} MHz, ${d.char_dots}-dot characters${d.dot_clock_half ? ', halved' : ''}` +
       `${d.screen_off ? ', screen off' : ''} (misc output, sequencer 01h)`],
      ['raster', 'Raster',
       `${r.line_dots} dots by ${r.total_lines} lines, ${r.display_dots} by ${r.display_lines} displayed, ` +
       `vertical retrace on lines ${r.vretrace_start}-${r.vretrace_end - 1}`],
      ['colour', 'Colour', !d.graphics ? `text, ${r.pixels} dots a line`
                         : d.eight_bit_colour ? `256 colours, ${r.pixels} pixels a line` : `16 colours, ${r.pixels} dots a line`],
      ['bios_mode', 'BIOS mode', hex(d.bios_mode)],
    ];
  }

  function create({ module, root, isPaused, heldAtLine = () => null }) {
    const byId = (id) => document.getElementById(id);
    const where = byId('inspector-where');
    const panels = byId('inspector-panels');
    let open = false;
    let snapshot = null;
    let previous = null;     // the snapshot before, to mark what changed
    let lastPanels = 0;
    let lastMemory = 0;
    let pending = false;
    let selectedEntry = 0;

    // --- The panels, built once and filled by each snapshot --------------------

    const decodedList = make('dl', { className: 'decoded', id: 'decoded' });
    const decodedPanel = make('section', { className: 'panel', 'aria-labelledby': 'decoded-title' },
                              make('h3', { id: 'decoded-title', text: 'Picture and access' }), decodedList);

    const memorySelect = make('select', { id: 'memory-view' },
                              make('option', { value: 'picture', text: 'picture (256 colours)' }),
                              make('option', { value: 'planes', text: 'four planes (grey bytes)' }));
    const memoryCanvas = make('canvas', { id: 'memory', width: '2', height: '2', role: 'img',
                                          'aria-describedby': 'memory-note' });
    const memoryNote = make('p', { id: 'memory-note', className: 'note' });
    const memoryPanel = make('section', { className: 'panel wide', 'aria-labelledby': 'memory-title' },
      make('h3', { id: 'memory-title', text: 'Video memory' }),
      make('label', { className: 'choice' }, 'Shown as ', memorySelect),
      make('ul', { className: 'legend' },
           make('li', {}, make('span', { className: 'key', style: `border-color:${OUTLINE.window}` }), 'visible window'),
           make('li', {}, make('span', { className: 'key', style: `border-color:${OUTLINE.split}` }), 'split-screen area'),
           make('li', {}, make('span', { className: 'key dashed', style: `border-color:${OUTLINE.page}` }),
                'screen-sized pages from address 0')),
      make('div', { className: 'scroll-box' }, memoryCanvas), memoryNote);

    const dacGrid = make('div', { id: 'dac-swatches', className: 'swatches', tabindex: '0', role: 'grid',
                                  'aria-label': 'The DAC\'s 256 colours: arrow keys choose an entry',
                                  'aria-describedby': 'dac-entry' });
    const dacEntry = make('p', { id: 'dac-entry', className: 'note', 'aria-live': 'polite' });
    const dacTableBody = make('tbody');
    const dacTable = make('details', { className: 'dac-values' },
      make('summary', { text: 'The 256 values as a table' }),
      make('table', { className: 'values' },
           make('thead', {}, make('tr', {}, ...['Entry', 'Red', 'Green', 'Blue', ''].map((t) => make('th', { text: t })))),
           dacTableBody));
    const dacPanel = make('section', { className: 'panel', 'aria-labelledby': 'dac-title' },
                          make('h3', { id: 'dac-title', text: 'DAC: 256 colours, six bits each' }),
                          dacGrid, dacEntry, dacTable);
    for (let entry = 0; entry < 256; entry++) {
      dacGrid.append(make('span', { className: 'swatch', 'data-entry': String(entry) }));
      const row = make('tr', {}, make('td', { text: `${entry} (${hex(entry)})` }), make('td'), make('td'), make('td'),
                       make('td', {}, make('span', { className: 'swatch' })));
      dacTableBody.append(row);
    }

    const registerPanels = [];  // [{unit, table body rows by index}]
    const registerContainer = make('div', { className: 'registers' });

    // The event view, where the module keeps an event log.
    const events = module._web_inspect_events && window.mxEventView
      ? window.mxEventView.create({ module, picture: document.getElementById('canvas') }) : null;
    if (module._web_line_hook) {
      byId('step-line').hidden = false;
      byId('step-line-key').hidden = false;
    }

    panels.append(...(events ? [events.panel] : []), decodedPanel, registerContainer, dacPanel, memoryPanel);

    function buildRegisterTables(units) {
      for (const unit of units) {
        const rows = [];
        const body = make('tbody');
        for (const reg of unit.registers) {
          const value = make('td', { className: 'value' });
          const row = make('tr', { 'data-index': String(reg.index) },
                           make('th', { scope: 'row', text: hex(reg.index) }), make('td', { text: reg.name }),
                           value, make('td', { className: 'fields' }));
          rows[reg.index] = row;
          body.append(row);
        }
        const id = `registers-${unit.unit.toLowerCase()}`;
        const table = make('table', { className: 'values', 'data-unit': unit.unit },
          make('thead', {}, make('tr', {}, ...['Index', 'Register', 'Value', 'Fields'].map((t) => make('th', { scope: 'col', text: t })))),
          body);
        registerContainer.append(make('section', { className: 'panel', 'aria-labelledby': id },
                                      make('h3', { id, text: `${unit.title} (${unit.unit}, ${unit.ports})` }), table));
        registerPanels.push({ unit: unit.unit, rows });
      }
    }

    // --- Filling them ------------------------------------------------------------

    function setText(node, text) { if (node.textContent !== text) node.textContent = text; }

    function fillDecoded(s) {
      const rows = decodedRows(s);
      if (decodedList.childElementCount !== rows.length * 2) {
        decodedList.textContent = '';
        for (const [field, term] of rows) {
          decodedList.append(make('dt', { text: term }), make('dd', { 'data-field': field }));
        }
      }
      for (const [field, , text] of rows) setText(decodedList.querySelector(`[data-field="${field}"]`), text);
    }

    function fillRegisters(s) {
      if (!registerPanels.length) buildRegisterTables(s.units);
      s.units.forEach((unit, u) => {
        const before = previous?.units[u];
        for (const reg of unit.registers) {
          const row = registerPanels[u].rows[reg.index];
          const value = row.children[2];
          setText(value, hex(reg.value));
          if (unit.unit === 'AC' && reg.index < 16) {
            let swatch = value.querySelector('.swatch');
            if (!swatch) {
              swatch = make('span', { className: 'swatch', 'aria-hidden': 'true' });
              value.append(swatch);
            }
            swatch.style.background = dacColour(s.dac, reg.value);
          }
          setText(row.children[3], reg.fields);
          row.classList.toggle('changed', !!before && before.registers[reg.index].value !== reg.value);
        }
      });
    }

    function describeEntry(dac, entry) {
      const at = entry * 3;
      return `Entry ${entry} (${hex(entry)}): red ${dac[at]}, green ${dac[at + 1]}, blue ${dac[at + 2]}`;
    }

    function fillDac(s) {
      const swatches = dacGrid.children;
      for (let entry = 0; entry < 256; entry++) {
        const colour = dacColour(s.dac, entry);
        const swatch = swatches[entry];
        if (swatch.style.background !== colour) swatch.style.background = colour;
        swatch.title = describeEntry(s.dac, entry);
        swatch.classList.toggle('selected', entry === selectedEntry);
      }
      setText(dacEntry, describeEntry(s.dac, selectedEntry));
      if (!dacTable.open) return;
      for (let entry = 0; entry < 256; entry++) {
        const cells = dacTableBody.children[entry].children;
        for (let c = 0; c < 3; c++) setText(cells[c + 1], String(s.dac[entry * 3 + c]));
        cells[4].firstChild.style.background = dacColour(s.dac, entry);
      }
    }

    function selectEntry(entry) {
      selectedEntry = Math.max(0, Math.min(255, entry));
      if (snapshot) fillDac(snapshot);
    }

    dacGrid.addEventListener('click', (event) => {
      const entry = event.target.dataset?.entry;
      if (entry !== undefined) selectEntry(Number(entry));
    });
    dacGrid.addEventListener('keydown', (event) => {
      const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -DAC_COLUMNS, ArrowDown: DAC_COLUMNS,
                      Home: -selectedEntry, End: 255 - selectedEntry };
      if (!(event.key in moves) || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      event.stopPropagation();
      selectEntry(selectedEntry + moves[event.key]);
    });
    dacTable.addEventListener('toggle', () => { if (snapshot) fillDac(snapshot); });

    // --- Video memory --------------------------------------------------------------

    // Address counter -> memory address, as the CRT controller puts it out.
    function addressOf(mode, counter) {
      if (mode === 'doubleword') return ((counter << 2) | ((counter >> 14) & 3)) & 0xFFFF;
      if (mode === 'byte') return counter & 0xFFFF;
      return ((counter << 1) | ((counter >> 13) & 1)) & 0xFFFF;
    }

    // The shape of memory as the CRT controller scans it: rows of `advance`
    // counter steps, each step an address of four plane bytes.
    function memoryShape(d) {
      const advance = d.row_advance || 80;
      const counters = d.address_mode === 'byte' ? 65536 : d.address_mode === 'word' ? 32768 : 16384;
      return { advance, rows: Math.floor(counters / advance), mode: d.address_mode };
    }

    function drawMemory(s) {
      const pointer = module._web_inspect_memory();
      if (!pointer) return;
      const memory = module.HEAPU8.subarray(pointer, pointer + MEMORY_BYTES);
      const d = s.decoded;
      const shape = memoryShape(d);
      if (!memoryChosen) memorySelect.value = d.eight_bit_colour && d.graphics ? 'picture' : 'planes';
      const planes = memorySelect.value === 'planes';
      const width = shape.advance * 4;
      const image = new ImageData(width, shape.rows);
      const pixels = new Uint32Array(image.data.buffer);
      const palette = new Uint32Array(256);
      const grey = new Uint32Array(256);
      for (let i = 0; i < 256; i++) {
        const [r, g, b] = [0, 1, 2].map((c) => dacTo8(s.dac[i * 3 + c]));
        palette[i] = 0xFF000000 | (b << 16) | (g << 8) | r;
        grey[i] = 0xFF000000 | (i << 16) | (i << 8) | i;
      }
      for (let row = 0; row < shape.rows; row++) {
        for (let step = 0; step < shape.advance; step++) {
          const address = addressOf(shape.mode, row * shape.advance + step);
          for (let plane = 0; plane < 4; plane++) {
            const byte = memory[address * 4 + plane];
            // Planes side by side, each a column of its own, or each address's
            // four bytes as four pixels in a row.
            const x = planes ? plane * shape.advance + step : step * 4 + plane;
            pixels[row * width + x] = planes ? grey[byte] : palette[byte];
          }
        }
      }
      memoryCanvas.width = width * VIEW_SCALE;
      memoryCanvas.height = shape.rows * VIEW_SCALE;
      const context = memoryCanvas.getContext('2d');
      const scratch = offscreen(width, shape.rows);
      scratch.getContext('2d').putImageData(image, 0, 0);
      context.imageSmoothingEnabled = false;
      context.drawImage(scratch, 0, 0, memoryCanvas.width, memoryCanvas.height);
      outlineMemory(context, s, shape, planes);
    }

    // A canvas to draw off screen, in browsers with and without OffscreenCanvas.
    function offscreen(width, height) {
      if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(width, height);
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      return canvas;
    }

    // The visible window, the split area and the pages, in memory rows and
    // counter steps; in the planes view repeated over each plane.
    function outlineMemory(context, s, shape, planes) {
      const d = s.decoded;
      const r = s.raster;
      const rowsShown = Math.ceil(r.display_lines / d.row_scan_lines);
      const splitLine = d.line_compare + 1;  // the first scan line of the split area
      const topRows = Math.min(rowsShown, Math.ceil(Math.min(splitLine, r.display_lines) / d.row_scan_lines));
      const steps = Math.ceil(r.pixels / 4);
      const panPixels = d.eight_bit_colour ? d.pel_panning >> 1 : d.pel_panning;
      const boxes = [];
      const start = d.start_address;
      boxes.push({ colour: OUTLINE.window, step: start % shape.advance, row: Math.floor(start / shape.advance),
                   steps, rows: topRows, pan: panPixels });
      if (topRows < rowsShown) {
        boxes.push({ colour: OUTLINE.split, step: 0, row: 0, steps, rows: rowsShown - topRows,
                     pan: d.panning_compatibility ? 0 : panPixels });
      }
      // Lines two screen pixels wide however much the canvas is shrunk.
      const shrink = memoryCanvas.clientWidth ? memoryCanvas.width / memoryCanvas.clientWidth : 1;
      const line = Math.max(VIEW_SCALE, 2 * shrink);
      context.lineWidth = line;
      const copies = planes ? [0, 1, 2, 3] : [0];
      const unit = planes ? 1 : 4;  // canvas pixels a counter step, before the scale
      for (const copy of copies) {
        const left = copy * shape.advance * unit;
        // Pages: the screen's size over and over from address 0.
        context.strokeStyle = OUTLINE.page;
        context.setLineDash([3 * line, 2 * line]);
        for (let row = rowsShown; row < shape.rows; row += rowsShown) {
          context.beginPath();
          context.moveTo(left * VIEW_SCALE, row * VIEW_SCALE);
          context.lineTo((left + shape.advance * unit) * VIEW_SCALE, row * VIEW_SCALE);
          context.stroke();
        }
        context.setLineDash([]);
        for (const box of boxes) {
          context.strokeStyle = box.colour;
          const x = left + box.step * unit + (planes ? 0 : box.pan);
          context.strokeRect(x * VIEW_SCALE + line / 2, box.row * VIEW_SCALE + line / 2,
                             box.steps * unit * VIEW_SCALE - line, box.rows * VIEW_SCALE - line);
        }
      }
      memoryCanvas.setAttribute('aria-label',
        `Video memory, ${planes ? 'its four planes side by side' : 'as 256-colour pixels'}, ` +
        `${shape.advance} addresses a row, ${shape.rows} rows`);
      setText(memoryNote,
        `Rows of ${shape.advance} addresses (the CRTC offset, ${d.address_mode} addressing), ${shape.rows} rows. ` +
        `The window starts at ${hex(start, 4)} (row ${Math.floor(start / shape.advance)}), ${topRows} rows high` +
        (topRows < rowsShown ? `; the split area from address 0, ${rowsShown - topRows} rows.` : '; no split area.'));
    }

    // The view follows the mode (the picture in 256 colours, else the planes)
    // until the visitor chooses one.
    let memoryChosen = false;
    memorySelect.addEventListener('change', () => {
      memoryChosen = true;
      if (snapshot) drawMemory(snapshot);
    });

    // --- Snapshots -------------------------------------------------------------------

    function read() {
      const text = module.UTF8ToString(module._web_inspect());
      return text ? JSON.parse(text) : null;
    }

    function update({ memory = true } = {}) {
      pending = false;
      if (!open) return;
      const s = read();
      if (!s) {
        setText(where, 'No program is running.');
        return;
      }
      previous = snapshot;
      snapshot = s;
      const held = heldAtLine();
      setText(where, held
        ? `Held after scan line ${held.line} of refresh ${held.frame}; the access under way has the beam at ` +
          `line ${s.beam.line}, dot ${s.beam.dot} of refresh ${s.beam.frame}`
        : `Refresh ${s.refresh.number} at ${s.refresh.seconds.toFixed(3)} s; beam at line ${s.beam.line}, dot ${s.beam.dot}`);
      fillDecoded(s);
      events?.update(s, held);
      fillRegisters(s);
      fillDac(s);
      lastPanels = performance.now();
      if (memory) {
        drawMemory(s);
        lastMemory = lastPanels;
      }
      inspector.updates++;
    }

    // After each refresh shown: at once when paused (a step), else now and
    // then. Deferred until the show waits, outside the module's own call.
    function refreshShown({ line = false } = {}) {
      if (!open) return;
      // Held after a scan line: the writes so far of the refresh under way.
      if (line) events?.showRefreshUnderWay(true);
      if (pending) return;
      const now = performance.now();
      const paused = isPaused();
      if (!paused && now - lastPanels < PLAYING_UPDATE_MS) return;
      pending = true;
      setTimeout(() => update({ memory: paused || performance.now() - lastMemory >= PLAYING_MEMORY_MS }), 0);
    }

    function setOpen(wanted) {
      open = wanted;
      module._web_inspect_log?.(open ? 1 : 0);
      root.hidden = !open;
      document.body.classList.toggle('inspecting', open);
      if (open) update();
    }

    const inspector = {
      updates: 0,
      get open() { return open; },
      get snapshot() { return snapshot; },
      get events() { return events; },
      setOpen,
      update,
      refreshShown,
    };
    return inspector;
  }

  return { create };
})();
