// The page around the show: loads the WebAssembly module (scroller.js and
// scroller.wasm beside this file), draws its refreshes into the canvas, passes
// keys and taps to the emulated PC, and offers full screen, a screenshot and
// the choice of machine profile. What a test reads is on window.scrollerPage.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const banner = document.getElementById('banner');
  const message = document.getElementById('message');
  const machineSelect = document.getElementById('machine');
  const fullscreenButton = document.getElementById('fullscreen');
  const screenshotButton = document.getElementById('screenshot');
  const againButton = document.getElementById('again');
  const status = document.getElementById('status');
  const stage = document.getElementById('stage');

  // Modifier bits of scroller_key.
  const SHIFT = 1, CTRL = 2, ALT = 4, CAPS_LOCK = 8;
  const RATE_WINDOW_MS = 5000;  // the refresh rate shown is over this long

  const page = {
    state: 'loading',     // loading, playing, ended, unsupported, failed
    refreshesShown: 0,    // refreshes drawn at their time, since the page loaded
    bannerBytes: [],      // what the program wrote to standard output, byte for byte
    bannerText: '',       // the same as the DOS console shows it
    exitStatus: null,
    profile: '',
    get virtualSeconds() { return module ? module._scroller_virtual_seconds() : 0; },
  };
  window.scrollerPage = page;

  let module = null;
  const shownAt = [];  // performance.now() of the refreshes in the last RATE_WINDOW_MS

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function setStatus(text) { status.textContent = text; }

  function refreshRate() {
    const now = performance.now();
    while (shownAt.length && shownAt[0] < now - RATE_WINDOW_MS) shownAt.shift();
    if (shownAt.length < 2) return 0;
    return (shownAt.length - 1) / ((shownAt[shownAt.length - 1] - shownAt[0]) / 1000);
  }

  function showStatus() {
    if (page.state !== 'playing') return;
    const hint = 'any key or a tap ends the show after its script';
    setStatus(`${refreshRate().toFixed(1)} refreshes/s \u00b7 ${hint}`);
  }

  // --- The module's hooks ---------------------------------------------------

  function onPicture(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
  }

  function onRefreshShown() {
    page.refreshesShown++;
    shownAt.push(performance.now());
  }

  function onConsole(text, bytes) {
    page.bannerText = text;
    page.bannerBytes = Array.from(bytes);
    banner.textContent = text;
    banner.hidden = false;
  }

  // --- Machine profiles -----------------------------------------------------

  function profileNames() {
    const names = [];
    for (let i = 0; i < module._scroller_profile_count(); i++) {
      names.push(module.UTF8ToString(module._scroller_profile_name(i)));
    }
    return names;
  }

  // The profile asked for in the address (?machine=NAME), else the default.
  function fillProfiles() {
    const names = profileNames();
    const asked = new URLSearchParams(location.search).get('machine');
    let chosen = names.indexOf(asked);
    if (chosen < 0) chosen = module._scroller_default_profile();
    machineSelect.textContent = '';
    names.forEach((name, i) => {
      const option = document.createElement('option');
      option.value = String(i);
      option.textContent = name;
      option.title = module.UTF8ToString(module._scroller_profile_description(i));
      machineSelect.appendChild(option);
    });
    machineSelect.value = String(chosen);
    machineSelect.disabled = false;
    page.profile = names[chosen];
  }

  machineSelect.addEventListener('change', () => {
    const index = Number(machineSelect.value);
    page.profile = machineSelect.selectedOptions[0].textContent;
    module._scroller_set_profile(index);
    const url = new URL(location.href);
    url.searchParams.set('machine', page.profile);
    history.replaceState(null, '', url);
    machineSelect.blur();  // keys go to the show again
  });

  // --- Keys and taps --------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  function timestamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
           `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }

  // The picture as the program drew it, one canvas pixel per pixel.
  function screenshot() {
    canvas.toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `scroller-${timestamp()}.png`;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // Keys the browser keeps: its own shortcuts (Ctrl, Cmd), reload, its full
  // screen and its developer tools.
  function browserKey(event) {
    return event.ctrlKey || event.metaKey || ['F5', 'F11', 'F12'].includes(event.code);
  }

  function isFormControl(target) {
    return target instanceof HTMLSelectElement || target instanceof HTMLButtonElement ||
           target instanceof HTMLInputElement;
  }

  // The key into the emulated PC's keyboard buffer; true when it went in.
  function pressKey(code, character, modifiers) {
    module.stringToUTF8(code, module._scroller_key_code_buffer(), module._scroller_key_code_size());
    return module._scroller_key(character, modifiers) === 1;
  }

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
    if (page.state !== 'playing' || !module || isFormControl(event.target) || browserKey(event)) return;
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

  canvas.addEventListener('pointerdown', (event) => {
    if (page.state !== 'playing' || !module) return;
    event.preventDefault();
    pressKey('Space', 0x20, 0);
  });

  fullscreenButton.addEventListener('click', () => { toggleFullscreen(); fullscreenButton.blur(); });
  screenshotButton.addEventListener('click', () => { screenshot(); screenshotButton.blur(); });
  againButton.addEventListener('click', () => { againButton.blur(); play(); });

  // --- The show ---------------------------------------------------------------

  async function play() {
    page.state = 'playing';
    page.exitStatus = null;
    banner.hidden = true;
    againButton.hidden = true;
    setStatus('Playing');
    const status = await module.ccall('scroller_run', 'number', ['number', 'number', 'number', 'number'],
                                      [Number(machineSelect.value), 1, -1, -1], { async: true });
    page.exitStatus = status;
    page.state = 'ended';
    againButton.hidden = false;
    setStatus(status === 0 ? 'The show has ended' : `The show ended with status ${status}`);
  }

  function fail(text) {
    page.state = 'failed';
    showMessage(text);
    setStatus('');
  }

  function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      page.state = 'unsupported';
      showMessage('This browser cannot play the show: it needs WebAssembly, which this browser ' +
                  'does not offer or has turned off.');
      setStatus('WebAssembly unavailable');
      return;
    }
    const script = document.createElement('script');
    script.src = 'scroller.js';
    script.onerror = () => fail('The show could not be loaded (scroller.js is missing beside this page).');
    script.onload = () => {
      createScroller({ onPicture, onRefreshShown, onConsole, onAbort: (why) => fail(`The show stopped: ${why}`) })
        .then((loaded) => {
          module = loaded;
          fillProfiles();
          setInterval(showStatus, 1000);
          return play();
        })
        .catch((error) => fail(`The show could not start: ${error && error.message ? error.message : error}`));
    };
    document.head.appendChild(script);
  }

  start();
})();
