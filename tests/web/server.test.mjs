// The page's server (make run-web): it serves the files of its folder and
// nothing outside it, answers whatever a request holds with a status, and
// keeps serving after a bad one.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { serve } from '../../tools/serve-web.mjs';

const kSecret = 'the file beside the served folder\n';
const kPage = '<!doctype html><title>page</title>\n';

// The request exactly as written (no client tidies its path), and the
// status and body of the answer.
function rawRequest(port, target, method = 'GET') {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let text = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => { text += chunk; });
    socket.on('end', () => {
      const [head, ...body] = text.split('\r\n\r\n');
      resolve({ status: Number(head.split(' ')[1]), body: body.join('\r\n\r\n') });
    });
    socket.on('error', reject);
    socket.write(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
  });
}

describe('the page server', () => {
  let folder;
  let served;
  let port;

  // folder/page/ is served: index.html, sub/file.txt and a link to the secret
  // file in folder/, which must stay out of reach.
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-web-'));
    const root = path.join(folder, 'page');
    fs.mkdirSync(path.join(root, 'sub'), { recursive: true });
    fs.writeFileSync(path.join(root, 'index.html'), kPage);
    fs.writeFileSync(path.join(root, 'sub', 'file.txt'), 'inside\n');
    fs.writeFileSync(path.join(folder, 'secret.txt'), kSecret);
    fs.symlinkSync(path.join(folder, 'secret.txt'), path.join(root, 'link.txt'));
    served = await serve(root);
    port = served.server.address().port;
  });

  after(() => {
    served?.server.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  it('serves the files of its folder, the page for a folder, 404 for what is missing', async () => {
    const cases = [
      ['/', 200, kPage],
      ['/index.html', 200, kPage],
      ['/sub/file.txt', 200, 'inside\n'],
      ['/sub/%66ile.txt', 200, 'inside\n'],
      ['/missing.js', 404, null],
      ['/sub', 404, null],
    ];
    for (const [target, status, body] of cases) {
      const answer = await rawRequest(port, target);
      assert.equal(answer.status, status, target);
      if (body !== null) assert.equal(answer.body, body, target);
    }
  });

  it('answers a malformed address with 400 and serves the next request', async () => {
    for (const target of ['/%zz', '/%', '/%E0%A4%A', '/index.html%00', '/%00']) {
      assert.equal((await rawRequest(port, target)).status, 400, target);
      assert.equal((await rawRequest(port, '/')).status, 200, `after ${target}`);
    }
  });

  it('serves nothing outside its folder, however the way out is written', async () => {
    const targets = [
      '/../secret.txt',
      '/sub/../../secret.txt',
      '/%2e%2e/secret.txt',
      '/..%2fsecret.txt',
      '/%2e%2e%2fsecret.txt',
      '/sub/..%2f..%2fsecret.txt',
      '/%2E%2E%2F%2E%2E%2Fsecret.txt',
      '/..%5csecret.txt',
      '//../secret.txt',
      `/..%2f..%2f..%2f..%2f..%2f..%2f..%2f..%2f${folder.slice(1)}/secret.txt`,
      '/link.txt',
    ];
    for (const target of targets) {
      const answer = await rawRequest(port, target);
      assert.ok([400, 403, 404].includes(answer.status), `${target}: status ${answer.status}`);
      assert.ok(!answer.body.includes(kSecret.trim()), `${target} gave the file outside the folder`);
    }
    assert.equal((await rawRequest(port, '/')).status, 200);
  });

  it('answers HEAD without a body, other methods and broken requests with a status', async () => {
    const head = await rawRequest(port, '/index.html', 'HEAD');
    assert.equal(head.status, 200);
    assert.equal(head.body, '');
    assert.equal((await rawRequest(port, '/', 'POST')).status, 405);
    assert.equal((await rawRequest(port, '/', 'DELETE')).status, 405);
    // Not HTTP at all: 400 from the server, which goes on serving.
    const broken = await new Promise((resolve, reject) => {
      const socket = net.connect(port, '127.0.0.1');
      let text = '';
      socket.setEncoding('latin1');
      socket.on('data', (chunk) => { text += chunk; });
      socket.on('end', () => resolve(text));
      socket.on('error', reject);
      socket.write('this is not a request\r\n\r\n');
    });
    assert.match(broken, /^HTTP\/1\.1 400/);
    assert.equal((await rawRequest(port, '/')).status, 200);
  });
});
