// The page around a program built with mx: loads its WebAssembly module (the
// script named by this script's data-module, and its .wasm, beside this file),
// draws its refreshes into the canvas, passes keys and taps to the emulated
// PC, and offers a pause, full screen, a screenshot, the choice of machine
// profile and the VGA inspector (inspector.js) with steps of one refresh or
// one scan line.
// What a test reads is on window.webPage.
'use strict';

(function () {
  const byId = (id) => document.getElementById(id);
  const canvas = byId('canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const banner = byId('banner');
  const message = byId('message');
  const notice = byId('notice');
  const machineSelect = byId('machine');
  const machineNote = byId('machine-note');
  const pauseButton = byId('pause');
  const resumeButton = byId('resume');
  const fullscreenButton = byId('fullscreen');
  const leaveFullscreenButton = byId('leave-fullscreen');
  const screenshotButton = byId('screenshot');
  const againButton = byId('again');
  const inspectButton = byId('inspect');
  const inspectorSection = byId('inspector');
  const stepRefreshButton = byId('step-refresh');
  const stepLineButton = byId('step-line');
  const inspectorCloseButton = byId('inspector-close');
  const status = byId('status');
  const rate = byId('rate');
  const stage = byId('stage');
  const moduleName = document.currentScript.dataset.module;

  // Modifier bits of web_key.
  const SHIFT = 1, CTRL = 2, ALT = 4, CAPS_LOCK = 8;
  const RATE_WINDOW_MS = 5000;  // the refresh rate shown is over this long
  const MAX_SHOWN_VALUE = 40;   // characters of a wrong ?machine= value repeated in the notice

  const page = {
    state: 'loading',     // loading, playing, ended, unsupported, failed
    paused: false,        // the visitor's pause (a hidden page also waits)
    refreshesShown: 0,    // refreshes drawn at their time, since the page loaded
    keysPressed: 0,       // keys and taps that went to the program
    bannerBytes: [],      // what the program wrote to standard output, byte for byte
    bannerText: '',       // the same as the DOS console shows it
    exitStatus: null,
    profile: '',
    screenshotNames: [],  // the files saved, in order
    stepsTaken: 0,        // refreshes played one at a time
    heldAtLine: null,     // {frame, line}: the scan line a line step stopped after
    lineSteps: 0,         // holds after a scan line
    get inspector() { return inspector; },
    get virtualSeconds() { return module ? module._web_virtual_seconds() : 0; },
    get refreshRate() { return refreshRate(); },  // as the status shows it
  };
  window.webPage = page;

  let module = null;
  let inspector = null;
  let stepsWanted = 0;  // refreshes the paused show may still play
  let lineStepWanted = false;  // hold after the next scan line that ends
  let lineHook = false;        // the module tells each line's end (only while stepping: it costs)
  let shownAt = [];  // performance.now() of the refreshes in the last RATE_WINDOW_MS
  let pictureShown = false;

  // --- Words for the visitor ------------------------------------------------

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
  }

  // The state, read out by screen readers when it changes; the rate beside
  // it changes every second and is not.
  function setStatus(text, rateText = '') {
    if (status.textContent !== text) status.textContent = text;
    rate.textContent = rateText;
  }

  function refreshRate() {
    const now = performance.now();
    while (shownAt.length && shownAt[0] < now - RATE_WINDOW_MS) shownAt.shift();
    if (shownAt.length < 2) return 0;
    return (shownAt.length - 1) / ((shownAt[shownAt.length - 1] - shownAt[0]) / 1000);
  }

  function showStatus() {
    if (page.state !== 'playing') return;
    if (page.paused) {
      const held = page.heldAtLine;
      setStatus(held ? `Paused after scan line ${held.line} of refresh ${held.frame}`
                     : page.refreshesShown ? 'Paused' : 'Paused before the start: press Play');
    } else {
      setStatus('Playing', shownAt.length >= 2 ? `${refreshRate().toFixed(1)} refreshes a second` : '');
    }
  }

  // The rate is counted afresh after any time the show stood still (a pause,
  // a hidden page, the end before Play again), so no idle gap is counted.
  function restartRate() { shownAt = []; }

  // Controls that cannot work now are disabled.
  function updateControls() {
    const live = page.state === 'playing';
    const usable = page.state !== 'failed' && page.state !== 'unsupported';
    machineSelect.disabled = !module || !usable;
    pauseButton.disabled = !live;
    pauseButton.textContent = page.paused ? 'Play' : 'Pause';
    // The inspector beside a paused picture wants the picture uncovered.
    resumeButton.hidden = !(live && page.paused) || !!inspector?.open;
    inspectButton.disabled = !inspector || !usable;
    inspectButton.setAttribute('aria-expanded', String(!!inspector?.open));
    stepRefreshButton.disabled = !live;
    stepLineButton.disabled = !live;
    screenshotButton.disabled = !pictureShown || !usable;
    fullscreenButton.disabled = !document.fullscreenEnabled || !usable;
    againButton.hidden = page.state !== 'ended';
  }

  // --- The module's hooks ---------------------------------------------------

  function onPicture(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    if (!pictureShown) {
      pictureShown = true;
      updateControls();
    }
  }

  function onRefreshShown() {
    page.refreshesShown++;
    shownAt.push(performance.now());
    inspector?.refreshShown();
  }

  // The banner fits the picture's width as the DOS console's 80 columns, or on
  // a narrow picture its own longest line, whichever reads larger (page.css).
  function onConsole(text, bytes) {
    page.bannerText = text;
    page.bannerBytes = Array.from(bytes);
    const longest = Math.max(1, ...text.split('\n').map((line) => line.trimEnd().length));
    banner.style.setProperty('--banner-columns', String(longest + 2));
    banner.textContent = text;
    banner.hidden = false;
  }

  // --- Machine profiles -----------------------------------------------------

  function profileNames() {
    const names = [];
    for (let i = 0; i < module._web_profile_count(); i++) {
      names.push(module.UTF8ToString(module._web_profile_name(i)));
    }
    return names;
  }

  // A value from the address as the notice may repeat it: at most
  // MAX_SHOWN_VALUE characters (whole code points), quoted.
  function shortened(value) {
    const characters = Array.from(value);
    const cut = characters.length > MAX_SHOWN_VALUE;
    return `\u201c${characters.slice(0, MAX_SHOWN_VALUE).join('')}${cut ? '\u2026' : ''}\u201d`;
  }

  function listOf(names) {
    return names.length < 2 ? names.join('') : `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
  }

  // The profile asked for in the address (?machine=NAME, in any case), else
  // the default, with a notice naming what was not understood; the address is
  // corrected to what plays.
  function chooseProfile(names) {
    const params = new URLSearchParams(location.search);
    const fallback = module._web_default_profile();
    if (!params.has('machine')) return fallback;
    const asked = params.get('machine');
    const found = names.findIndex((name) => name.toLowerCase() === asked.trim().toLowerCase());
    const url = new URL(location.href);
    if (found >= 0) {
      url.searchParams.set('machine', names[found]);
    } else {
      url.searchParams.delete('machine');
      const what = asked.trim() === '' ? 'The address names no machine (machine= is empty)'
                                        : `There is no machine ${shortened(asked)} (named in the address)`;
      notice.textContent = `${what}: playing on ${names[fallback]}, the default. ` +
                           `The machines are ${listOf(names)}.`;
      notice.hidden = false;
    }
    if (url.href !== location.href) history.replaceState(history.state, '', url);
    return found >= 0 ? found : fallback;
  }

  function fillProfiles() {
    const names = profileNames();
    const chosen = chooseProfile(names);
    machineSelect.textContent = '';
    names.forEach((name, i) => {
      const option = document.createElement('option');
      option.value = String(i);
      option.textContent = name;
      machineSelect.appendChild(option);
    });
    machineSelect.value = String(chosen);
    showProfile();
  }

  // The chosen machine's explanation beside the list: the page's own words
  // for it when the text around the picture has them (an element with
  // data-machine="NAME" followed by its description), else the profile's.
  function showProfile() {
    const index = Number(machineSelect.value);
    page.profile = machineSelect.selectedOptions[0].textContent;
    let explanation = module.UTF8ToString(module._web_profile_description(index));
    for (const term of document.querySelectorAll('[data-machine]')) {
      const chosen = term.dataset.machine === page.profile;
      term.classList.toggle('chosen', chosen);
      term.nextElementSibling?.classList.toggle('chosen', chosen);
      if (chosen && term.nextElementSibling) explanation = term.nextElementSibling.textContent;
    }
    machineNote.textContent = `${page.profile}: ${explanation.replace(/\s+/g, ' ').trim()}`;
  }

  machineSelect.addEventListener('change', () => {
    module._web_set_profile(Number(machineSelect.value));
    showProfile();
    notice.hidden = true;
    const url = new URL(location.href);
    url.searchParams.set('machine', page.profile);
    history.replaceState(history.state, '', url);
  });

  // --- Pause ----------------------------------------------------------------

  // The program waits inside its refresh while the page is paused (the
  // module asks isPaused), and goes on from where it was.
  function setPaused(paused) {
    if (paused === page.paused) return;
    page.paused = paused;
    if (!paused) {
      restartRate();
      lineStepWanted = false;
      page.heldAtLine = null;
      setLineHook(false);
    }
    updateControls();
    showStatus();
  }

  // The paused show asks this between refreshes: a step lets one through, and
  // a step of a line goes on to that line.
  function holdsShow() {
    if (!page.paused || lineStepWanted) return false;
    if (stepsWanted > 0) {
      stepsWanted--;
      return false;
    }
    return true;
  }

  // One refresh more, then paused; a playing show pauses at its next refresh.
  function stepRefresh() {
    if (page.state !== 'playing') return;
    lineStepWanted = false;
    if (!page.paused) {
      setPaused(true);
      return;
    }
    if (page.heldAtLine) {
      page.heldAtLine = null;  // on to the refresh's end
      setTimeout(showStatus, 0);
    } else {
      stepsWanted++;
    }
    page.stepsTaken++;
  }

  // The module asks after each scan line while the line hook is on.
  function onLineEnd(frame, line) {
    if (!page.paused || !lineStepWanted) return false;
    lineStepWanted = false;
    page.heldAtLine = { frame, line };
    page.lineSteps++;
    inspector?.refreshShown({ line: true });
    setTimeout(showStatus, 0);
    return true;
  }

  function setLineHook(on) {
    if (on === lineHook || !module) return;
    lineHook = on;
    module._web_line_hook(on ? 1 : 0);
  }

  // One scan line more, then held (paused), from a refresh's end, a line or
  // a playing show.
  function stepLine() {
    if (page.state !== 'playing') return;
    setLineHook(true);
    lineStepWanted = true;
    // Held at a refresh's end, the show goes on by itself (holdsShow).
    if (!page.paused) setPaused(true);
    page.heldAtLine = null;
  }

  pauseButton.addEventListener('click', () => setPaused(!page.paused));
  resumeButton.addEventListener('click', () => {
    setPaused(false);
    pauseButton.focus({ preventScroll: true });
  });
  document.addEventListener('visibilitychange', () => { if (!document.hidden) restartRate(); });

  // --- The inspector --------------------------------------------------------

  function setInspectorOpen(open) {
    if (!inspector || inspectButton.disabled) return;
    inspector.setOpen(open);
    updateControls();
  }

  inspectButton.addEventListener('click', () => setInspectorOpen(!inspector.open));
  inspectorCloseButton.addEventListener('click', () => {
    setInspectorOpen(false);
    inspectButton.focus({ preventScroll: true });
  });
  stepRefreshButton.addEventListener('click', stepRefresh);
  stepLineButton.addEventListener('click', stepLine);

  // --- Full screen and screenshots -------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (!fullscreenButton.disabled) {
      stage.requestFullscreen().catch(() => {
        setStatus('This browser did not allow full screen here.');
      });
    }
  }

  let lastStamp = '';
  let sameStampCount = 0;

  // A file name of its own for each screenshot: the date and time to the
  // millisecond, and a count should two fall in the same one.
  function screenshotName() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    const stamp = `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
                  `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}-` +
                  `${String(d.getMilliseconds()).padStart(3, '0')}`;
    sameStampCount = stamp === lastStamp ? sameStampCount + 1 : 0;
    lastStamp = stamp;
    return `${moduleName}-${stamp}${sameStampCount ? `-${sameStampCount + 1}` : ''}.png`;
  }

  // The picture as the program drew it, one canvas pixel per pixel.
  function screenshot() {
    if (screenshotButton.disabled) return;
    const name = screenshotName();
    page.screenshotNames.push(name);
    canvas.toBlob((blob) => {
      if (!blob) {
        setStatus('The screenshot could not be made.');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  fullscreenButton.addEventListener('click', toggleFullscreen);
  leaveFullscreenButton.addEventListener('click', () => document.exitFullscreen().catch(() => {}));
  screenshotButton.addEventListener('click', screenshot);

  // --- Keys and taps --------------------------------------------------------

  // Keys the browser keeps: its own shortcuts (Ctrl, Cmd), reload, its full
  // screen and developer tools, Escape (which leaves full screen) and Tab
  // (which moves through the controls).
  function browserKey(event) {
    return event.ctrlKey || event.metaKey || ['F5', 'F11', 'F12', 'Escape', 'Tab'].includes(event.code);
  }

  // Keys that the focused control acts on itself; every other key goes to the
  // program, also while a control has the focus.
  const kButtonKeys = ['Enter', 'NumpadEnter', 'Space'];
  const kListKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown',
                     'Enter', 'NumpadEnter', 'Space'];
  function controlKey(event) {
    const target = event.target;
    if (target instanceof HTMLSelectElement) return kListKeys.includes(event.code);
    if (target instanceof HTMLButtonElement) return kButtonKeys.includes(event.code);
    return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
  }

  // The key into the emulated PC's keyboard buffer; true when it went in.
  function pressKey(code, character, modifiers) {
    module.stringToUTF8(code, module._web_key_code_buffer(), module._web_key_code_size());
    const taken = module._web_key(character, modifiers) === 1;
    if (taken) page.keysPressed++;
    return taken;
  }

  function takesKeys() { return page.state === 'playing' && !page.paused && module; }

  document.addEventListener('keydown', (event) => {
    if (event.altKey && event.code === 'Enter') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.altKey && event.code === 'KeyP') {
      event.preventDefault();
      if (!event.repeat) screenshot();
      return;
    }
    if (event.altKey && event.code === 'KeyI') {
      event.preventDefault();
      if (!event.repeat && inspector) setInspectorOpen(!inspector.open);
      return;
    }
    // The window's inspector steps a line on N too; its F for a refresh is
    // the browser's File menu with Alt, so R.
    if (event.altKey && event.code === 'KeyR') {
      event.preventDefault();
      stepRefresh();
      return;
    }
    if (event.altKey && event.code === 'KeyN') {
      event.preventDefault();
      stepLine();
      return;
    }
    if (!takesKeys() || browserKey(event) || controlKey(event)) return;
    const character = event.key.length === 1 && event.key.charCodeAt(0) < 0x80 ? event.key.charCodeAt(0) : 0;
    const modifiers = (event.shiftKey ? SHIFT : 0) | (event.altKey ? ALT : 0) |
                      (event.getModifierState('CapsLock') ? CAPS_LOCK : 0);
    // A held key repeats: the BIOS would see more keys, but the show takes one
    // press as one key. The page still keeps the browser from acting on it.
    if (event.repeat) {
      if (!['ShiftLeft', 'ShiftRight', 'AltLeft', 'AltRight', 'CapsLock'].includes(event.code)) {
        event.preventDefault();
      }
      return;
    }
    if (pressKey(event.code, character, modifiers)) event.preventDefault();
  });

  // Only the primary button (a left click, a tap, a pen's touch) is a key;
  // other buttons keep their use (the context menu saves the picture).
  canvas.addEventListener('pointerdown', (event) => {
    if (!takesKeys() || !event.isPrimary || event.button !== 0) return;
    event.preventDefault();
    pressKey('Space', 0x20, 0);
  });

  againButton.addEventListener('click', () => {
    play();
    pauseButton.focus({ preventScroll: true });
  });

  // --- The show ---------------------------------------------------------------

  async function play() {
    page.state = 'playing';
    page.exitStatus = null;
    banner.hidden = true;
    restartRate();
    updateControls();
    showStatus();
    const status = await module.ccall('web_run', 'number', ['number', 'number', 'number', 'number'],
                                      [Number(machineSelect.value), 1, -1, -1], { async: true });
    if (page.state === 'failed') return;
    page.exitStatus = status;
    page.state = 'ended';
    page.paused = false;
    stepsWanted = 0;
    lineStepWanted = false;
    page.heldAtLine = null;
    lineHook = false;  // the module turns it off with the show
    updateControls();
    setStatus(status === 0 ? 'The show has ended' : `The show ended with status ${status}`);
  }

  // What went wrong, for people: what failed and what to try. The details
  // go to the console for developers.
  function describeFailure(error, file) {
    const text = String(error && error.message ? error.message : error);
    const wasm = `${moduleName}.wasm`;
    if (/fetch|NetworkError|network|404|Failed to load|no binary/i.test(text)) {
      return `The page could not download its program (${file || wasm}). Check the connection and reload the ` +
             'page; if this keeps happening, the file is missing from the site.';
    }
    if ((typeof WebAssembly === 'object' && (error instanceof WebAssembly.CompileError ||
                                             error instanceof WebAssembly.LinkError)) ||
        /CompileError|LinkError|magic|invalid|expected|section|validat/i.test(text)) {
      return `The page's program (${wasm}) is damaged or does not belong to this page, so the browser ` +
             'cannot run it. Reload the page; if this keeps happening, the site needs its files rebuilt.';
    }
    if (/memory|allocat/i.test(text)) {
      return 'The browser ran out of memory for the program. Close other tabs or windows and reload the page.';
    }
    return 'The program stopped because of an internal error. Reload the page to start it again; ' +
           'if this keeps happening, try another browser.';
  }

  function fail(error, file) {
    if (page.state === 'failed') return;
    console.error('The page\'s program failed:', error);
    page.state = 'failed';
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    showMessage(describeFailure(error, file));
    updateControls();
    setStatus('Stopped');
  }

  function start() {
    updateControls();
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      page.state = 'unsupported';
      updateControls();
      showMessage('This browser cannot play the show: it needs WebAssembly, which this browser ' +
                  'does not offer or has turned off. A current Firefox, Chrome, Edge or Safari plays it.');
      setStatus('WebAssembly unavailable');
      return;
    }
    // With reduced motion asked for, nothing moves until the visitor says so.
    if (window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches) {
      page.paused = true;
    }
    const script = document.createElement('script');
    script.src = `${moduleName}.js`;
    script.onerror = () => fail(new Error(`Failed to load ${moduleName}.js`), `${moduleName}.js`);
    script.onload = () => {
      createProgram({ onPicture, onRefreshShown, onConsole, onAbort: (why) => fail(why), isPaused: holdsShow,
                      onLineEnd, lineHeld: () => !!page.heldAtLine })
        .then((loaded) => {
          module = loaded;
          inspector = window.mxInspector.create({ module, root: inspectorSection, isPaused: () => page.paused,
                                                   heldAtLine: () => page.heldAtLine });
          fillProfiles();
          setInterval(showStatus, 1000);
          return play();
        })
        .catch((error) => fail(error));
    };
    document.head.appendChild(script);
  }

  start();
})();
