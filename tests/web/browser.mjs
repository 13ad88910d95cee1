// Debian's Chromium, headless, driven by puppeteer-core, on the page served
// from the web build's folder.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../../tools/serve-web.mjs';
import { pageDir } from './module.mjs';

const kChromium = process.env.CHROMIUM || '/usr/bin/chromium';

export async function openBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'scroller-chromium-'));
  const { server, url } = await serve(pageDir);
  const browser = await puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    userDataDir: profile,
    protocolTimeout: 120_000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--force-color-profile=srgb', '--hide-scrollbars'],
  });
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
