// Debian's Chromium, headless, driven by puppeteer-core, on the page served
// from the web build's folder (the show's, or the one given). SCROLLER_BROWSER=firefox takes Debian's
// Firefox ESR instead (through WebDriver BiDi), for trying the page by hand
// or with the visitor tests.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../../tools/serve-web.mjs';
import { pageDir } from './module.mjs';

const kChromium = process.env.CHROMIUM || '/usr/bin/chromium';
const kFirefox = '/usr/bin/firefox-esr';
export const usesFirefox = process.env.SCROLLER_BROWSER === 'firefox';

function launch(profile) {
  if (usesFirefox) {
    return puppeteer.launch({ browser: 'firefox', executablePath: kFirefox, headless: true, userDataDir: profile,
                              protocolTimeout: 120_000 });
  }
  return puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    userDataDir: profile,
    protocolTimeout: 120_000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--force-color-profile=srgb', '--hide-scrollbars'],
  });
}

export async function openBrowser(folder = pageDir) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'scroller-chromium-'));
  const { server, url } = await serve(folder);
  const browser = await launch(profile);
  return {
    browser,
    url,
    async close() {
      await browser.close();
      server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
