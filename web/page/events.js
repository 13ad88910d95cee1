// The inspector's event view: one refresh's port writes and video-memory
// writes plotted on its whole raster (every dot of every line, the blanking
// and the retrace included) where the beam was when each was made, coloured
// by the unit it reached, with a legend. Pointing at a mark (a mouse, a tap)
// or moving through the writes with the arrow keys tells the write's time,
// place and what it did. The module keeps the writes (its event log) and
// hands over a table of places and one write's details at a time.
'use strict';

window.mxEventView = (function () {
  // The table's columns, as web/inspector_json.cpp writes them.
  const COLUMNS = 5;
  const KIND = 0, UNIT = 1, LINE = 2, DOT = 3;
  const VRAM = 1;
  const VRAM_UNIT = 7;  // after the VGA's units
  const UNITS = [
    { id: 1, name: 'MISC', colour: '#d7f' },
    { id: 2, name: 'SEQ', colour: '#5e5' },
    { id: 3, name: 'CRTC', colour: '#fb3' },
    { id: 4, name: 'GC', colour: '#59f' },
    { id: 5, name: 'AC', colour: '#f55' },
    { id: 6, name: 'DAC', colour: '#fff' },
    { id: 0, name: 'other ports', colour: '#999' },
    { id: VRAM_UNIT, name: 'video memory', colour: '#2cc' },
  ];
  const AREA = { display: '#000', hblank: '#1c2733', vblank: '#2e2238', retrace: '#5a3c12' };
  const SCALE = 2;           // canvas pixels a dot, for crisp marks
  const POINT_RADIUS = 10;   // CSS pixels within which pointing finds a mark

  const colourOf = new Map(UNITS.map((u) => [u.id, u.colour]));

  // An element with its attributes ('text': its text) and children; the
  // inspector's panels (inspector.js) build with it too.
  function make(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (name === 'text') node.textContent = value;
      else if (name === 'className') node.className = value;
      else node.setAttribute(name, value);
    }
    for (const child of children) node.append(child);
    return node;
  }

  function create({ module, picture }) {
    const which = make('select', { id: 'events-refresh' },
                       make('option', { value: '0', text: 'the last whole refresh' }),
                       make('option', { value: '1', text: 'the refresh under way, to the beam' }));
    const canvas = make('canvas', { id: 'events', width: '2', height: '2', tabindex: '0', role: 'img',
                                    'aria-describedby': 'event-detail' });
    const summary = make('p', { id: 'events-summary', className: 'note' });
    const detail = make('p', { id: 'event-detail', className: 'event-detail', 'aria-live': 'polite' });
    const legend = make('ul', { className: 'legend', id: 'events-legend' });
    const areas = make('ul', { className: 'legend' },
      ...[['display', 'displayed'], ['hblank', 'horizontal blanking'], ['vblank', 'vertical blanking'],
          ['retrace', 'vertical retrace']].map(([key, words]) =>
        make('li', {}, make('span', { className: 'key', style: `background:${AREA[key]};border-color:#555` }), words)));
    const panel = make('section', { className: 'panel wide', 'aria-labelledby': 'events-title' },
      make('h3', { id: 'events-title', text: 'Writes on the raster' }),
      make('label', { className: 'choice' }, 'Of ', which),
      legend, areas,
      make('div', { className: 'scroll-box events-box' }, canvas),
      summary, detail);

    let data = null;      // {header, table}
    let selected = -1;
    let raster = null;    // the snapshot's, for the blanking
    let beam = null;
    let held = null;      // {frame, line}: the scan line the program is held after

    function read() {
      const text = module.UTF8ToString(module._web_inspect_events(Number(which.value)));
      if (!text) return null;
      const header = JSON.parse(text);
      const pointer = module._web_inspect_event_table();
      const table = pointer ? new Int32Array(module.HEAPU8.buffer.slice(pointer, pointer + header.count * COLUMNS * 4))
                            : new Int32Array(0);
      return { header, table };
    }

    function unitOf(i) {
      const t = data.table;
      return t[i * COLUMNS + KIND] === VRAM ? VRAM_UNIT : t[i * COLUMNS + UNIT];
    }

    // Lines two screen pixels wide, marks three, however much the canvas is shrunk.
    function screenPixels() {
      return canvas.clientWidth ? canvas.width / canvas.clientWidth : 1;
    }

    function drawAreas(context, r) {
      const s = SCALE;
      context.fillStyle = AREA.hblank;
      context.fillRect(0, 0, r.line_dots * s, r.total_lines * s);
      context.fillStyle = AREA.vblank;
      context.fillRect(0, r.display_lines * s, r.line_dots * s, (r.total_lines - r.display_lines) * s);
      if (raster) {
        context.fillStyle = AREA.retrace;
        context.fillRect(0, raster.vretrace_start * s, r.line_dots * s,
                         (raster.vretrace_end - raster.vretrace_start) * s);
      }
      // The displayed area shows the picture, dimmed, so a write lines up
      // with what it changed.
      context.fillStyle = AREA.display;
      context.fillRect(0, 0, r.display_dots * s, r.display_lines * s);
      if (picture && picture.width > 2) {
        context.globalAlpha = 0.4;
        context.imageSmoothingEnabled = false;
        context.drawImage(picture, 0, 0, r.display_dots * s, r.display_lines * s);
        context.globalAlpha = 1;
      }
    }

    function draw() {
      if (!data) return;
      const r = data.header.raster;
      if (canvas.width !== r.line_dots * SCALE || canvas.height !== r.total_lines * SCALE) {
        canvas.width = r.line_dots * SCALE;
        canvas.height = r.total_lines * SCALE;
      }
      const context = canvas.getContext('2d');
      drawAreas(context, r);
      const size = Math.max(3, Math.round(3 * screenPixels()));
      const t = data.table;
      for (let i = 0; i < data.header.count; i++) {
        context.fillStyle = colourOf.get(unitOf(i)) ?? '#999';
        context.fillRect(t[i * COLUMNS + DOT] * SCALE - size / 2, t[i * COLUMNS + LINE] * SCALE - size / 2, size, size);
      }
      const line = Math.max(2, 2 * screenPixels());
      // Under way: where the beam has got to (the end of the line held after).
      const reached = held && held.frame === data.header.frame ? held.line + 1
                    : beam && beam.frame === data.header.frame ? beam.line : null;
      if (reached !== null && Number(which.value) === 1) {
        context.strokeStyle = '#fff';
        context.setLineDash([4 * line, 3 * line]);
        context.lineWidth = line / 2;
        context.beginPath();
        context.moveTo(0, reached * SCALE);
        context.lineTo(r.line_dots * SCALE, reached * SCALE);
        context.stroke();
        context.setLineDash([]);
      }
      if (selected >= 0) {
        const x = t[selected * COLUMNS + DOT] * SCALE;
        const y = t[selected * COLUMNS + LINE] * SCALE;
        context.strokeStyle = '#fff';
        context.lineWidth = line;
        context.beginPath();
        context.arc(x, y, size * 2.5, 0, 2 * Math.PI);
        context.stroke();
      }
    }

    function fillLegend() {
      const counts = new Map();
      for (let i = 0; i < data.header.count; i++) counts.set(unitOf(i), (counts.get(unitOf(i)) ?? 0) + 1);
      legend.textContent = '';
      for (const unit of UNITS) {
        legend.append(make('li', { 'data-unit': unit.name },
                           make('span', { className: 'mark', style: `background:${unit.colour}` }),
                           `${unit.name} ${counts.get(unit.id) ?? 0}`));
      }
      const h = data.header;
      const r = h.raster;
      const text = `Refresh ${h.frame}: ${h.count} writes${h.dropped ? ` (and ${h.dropped} more not kept)` : ''} ` +
                   `on a raster of ${r.line_dots} dots by ${r.total_lines} lines, ${r.display_dots} by ` +
                   `${r.display_lines} displayed. Point at a mark, or focus the view and use the arrow keys.`;
      summary.textContent = text;
      canvas.setAttribute('aria-label', `The writes of refresh ${h.frame} on the raster: ${h.count} marks`);
    }

    function describe(i) {
      const e = JSON.parse(module.UTF8ToString(module._web_inspect_event(i)));
      const where = `${e.seconds.toFixed(6)} s, line ${e.line}, dot ${e.dot}`;
      return `Write ${i + 1} of ${data.header.count} at ${where}: ${e.label}; ${e.details}`;
    }

    function select(i) {
      if (!data || !data.header.count) {
        selected = -1;
        detail.textContent = '';
        return;
      }
      selected = Math.max(0, Math.min(data.header.count - 1, i));
      detail.textContent = describe(selected);
      draw();
    }

    // The mark nearest to a point of the canvas, within POINT_RADIUS.
    function markAt(event) {
      if (!data) return -1;
      const box = canvas.getBoundingClientRect();
      const dot = (event.clientX - box.left) * (canvas.width / box.width) / SCALE;
      const line = (event.clientY - box.top) * (canvas.height / box.height) / SCALE;
      const reach = POINT_RADIUS * (canvas.width / box.width) / SCALE;
      let best = -1;
      let bestDistance = reach * reach;
      const t = data.table;
      for (let i = 0; i < data.header.count; i++) {
        const dx = t[i * COLUMNS + DOT] - dot;
        const dy = t[i * COLUMNS + LINE] - line;
        const distance = dx * dx + dy * dy;
        if (distance <= bestDistance) {  // the later of two at one place: the one that counts
          best = i;
          bestDistance = distance;
        }
      }
      return best;
    }

    function point(event) {
      const i = markAt(event);
      if (i >= 0 && i !== selected) select(i);
    }
    canvas.addEventListener('pointermove', point);
    canvas.addEventListener('pointerdown', point);
    canvas.addEventListener('keydown', (event) => {
      if (!data || event.altKey || event.ctrlKey || event.metaKey) return;
      const count = data.header.count;
      const moves = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1, PageDown: 50, PageUp: -50 };
      let to = null;
      if (event.key in moves) to = (selected < 0 ? 0 : selected + moves[event.key]);
      else if (event.key === 'Home') to = 0;
      else if (event.key === 'End') to = count - 1;
      if (to === null) return;
      event.preventDefault();
      event.stopPropagation();
      select(to);
    });
    which.addEventListener('change', () => update());

    function update(snapshot, heldAt = null) {
      if (snapshot) {
        raster = snapshot.raster;
        beam = snapshot.beam;
        held = heldAt;
      }
      data = read();
      if (!data) return;
      const keep = selected >= 0 && selected < data.header.count;
      fillLegend();
      if (keep) select(selected);
      else {
        selected = -1;
        detail.textContent = '';
        draw();
      }
    }

    return {
      panel,
      update,
      showRefreshUnderWay(underWay) { which.value = underWay ? '1' : '0'; },
      get count() { return data ? data.header.count : 0; },
    };
  }

  return { create, make };
})();
