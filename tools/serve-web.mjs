#!/usr/bin/env node
// Serves a folder of static files (the web page, build-web/page) on
// 127.0.0.1 and prints its address. Usage: serve-web.mjs FOLDER [PORT]
// (PORT 0 or none: a free one). Also imported by the page's tests.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// The file a request's path names inside `root` (index.html for a folder),
// or the status that answers it: 400 for a path that does not decode, 403 for
// one that leads outside the folder (by "..", encoded or not, a NUL byte, or
// a link inside the folder that points out of it).
async function fileFor(root, requestUrl) {
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(requestUrl, 'http://localhost').pathname);
  } catch {
    return { status: 400 };
  }
  if (pathname.includes('\0')) return { status: 400 };
  let file = path.join(root, pathname);
  if (file !== root && !file.startsWith(root + path.sep)) return { status: 403 };
  if (pathname.endsWith('/')) file = path.join(file, 'index.html');
  let real;
  try {
    real = await fs.promises.realpath(file);
  } catch {
    return { status: 404 };
  }
  if (!real.startsWith(root + path.sep)) return { status: 403 };
  return { file: real };
}

const kReasons = { 400: 'bad request', 403: 'forbidden', 404: 'not found', 405: 'method not allowed',
                   500: 'server error' };

function answer(response, status, head) {
  if (response.headersSent) {
    response.destroy();
    return;
  }
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...(status === 405 ? { Allow: 'GET, HEAD' } : {}) });
  response.end(head ? undefined : `${kReasons[status]}\n`);
}

async function handle(root, request, response) {
  const head = request.method === 'HEAD';
  if (request.method !== 'GET' && !head) return answer(response, 405, head);
  const { file, status } = await fileFor(root, request.url);
  if (status) return answer(response, status, head);
  let data;
  try {
    data = await fs.promises.readFile(file);
  } catch {
    return answer(response, 404, head);
  }
  response.writeHead(200, {
    'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
    'Content-Length': data.length,
    'Cache-Control': 'no-cache',
  });
  response.end(head ? undefined : data);
}

// Resolves with { server, url } once listening. Whatever a request holds,
// the server answers it with a status and goes on serving.
export function serve(folder, port = 0) {
  const root = fs.realpathSync(path.resolve(folder));
  const server = http.createServer((request, response) => {
    handle(root, request, response).catch((error) => {
      console.error(`serve-web: ${request.method} ${request.url}: ${error.message}`);
      answer(response, 500, false);
    });
  });
  // A request that is not even HTTP gets 400 and its connection closed.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.destroyed) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const [folder, port] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve-web: no page in ${folder || '(no folder given)'}; build it with make web`);
    process.exit(2);
  }
  serve(folder, Number(port || 0)).then(({ url }) => {
    console.log(`${folder} is served at ${url} (Ctrl+C stops the server)`);
  }, (error) => {
    console.error(`serve-web: ${error.message}`);
    process.exit(1);
  });
}
