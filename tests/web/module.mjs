// Loads the web build's module (build-web/page/scroller.js, or the folder named
// by SCROLLER_WEB_DIR) in Node and runs the show on it.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.SCROLLER_WEB_DIR || path.join(sourceDir, 'build-web/page');

export async function loadScroller(hooks = {}) {
  const require = createRequire(import.meta.url);
  const createScroller = require(path.join(pageDir, 'scroller.js'));
  return createScroller(hooks);
}

// Plays the show unpaced on profile `profile` (an index); returns the exit status.
export async function runUnpaced(module, { profile = module._web_default_profile(), keyAt = -1, stopAt = -1 } = {}) {
  return module.ccall('web_run', 'number', ['number', 'number', 'number', 'number'],
                      [profile, 0, keyAt, stopAt], { async: true });
}
