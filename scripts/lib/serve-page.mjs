// A static file server for the freeplay page, on 127.0.0.1 only. Serves the files of one folder
// (nothing outside it, no listings), with the types a browser needs for WebAssembly.
//   node scripts/lib/serve-page.mjs FOLDER [PORT]   serves until stopped, printing the address
// Imported, servePage(folder, port) starts it and resolves to { url, close }.
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
};

// The file a request's path names inside the folder, or null when it names none there.
export function fileFor(root, requestPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(requestPath.split('?')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const relative = path.normalize(decoded === '/' || decoded.endsWith('/') ? decoded + 'index.html' : decoded);
  const file = path.join(root, relative);
  return file.startsWith(root + path.sep) ? file : null;
}

export function servePage(folder, port = 0) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    const file = request.method === 'GET' || request.method === 'HEAD' ? fileFor(root, request.url) : null;
    let stat = null;
    try {
      stat = file ? await fs.stat(file) : null;
    } catch {
      stat = null;
    }
    if (!stat || !stat.isFile()) {
      response.writeHead(file ? 404 : 400, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(file ? 'not found\n' : 'bad request\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD') return response.end();
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      resolve({ url: `http://127.0.0.1:${bound}/`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node scripts/lib/serve-page.mjs FOLDER [PORT]');
    process.exit(2);
  }
  try {
    await fs.access(path.join(folder, 'index.html'));
  } catch {
    console.error(`serve-page: ${folder} has no index.html; build the page first (scripts/build-web)`);
    process.exit(1);
  }
  const { url } = await servePage(folder, Number(port || 8080));
  console.log(`The freeplay page is served at ${url} (Ctrl+C stops it)`);
}
