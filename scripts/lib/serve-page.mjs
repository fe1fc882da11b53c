// A static file server for the freeplay page, on 127.0.0.1 only. Serves the files of one folder
// (nothing outside it, followed links included; no listings), with the types a browser needs for
// WebAssembly. Answers GET and HEAD only; a file it cannot read is a 403, a client that goes
// mid-download takes its file's descriptor with it.
//   node scripts/lib/serve-page.mjs FOLDER [PORT]   serves until stopped, printing the address;
//                                                  PORT is decimal, 8080 when not given, 0 any free one
// Imported, servePage(folder, port) starts it and resolves to { url, close }; close ends every
// connection at once.
import { createServer } from 'node:http';
import { constants, promises as fs } from 'node:fs';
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
  '.webmanifest': 'application/manifest+json',
  '.gz': 'application/gzip',
};

const texts = {
  400: 'bad request\n',
  403: 'forbidden\n',
  404: 'not found\n',
  405: 'method not allowed\n',
  500: 'server error\n',
};

// Opening never waits for a writer (a named pipe in the folder) and never follows a link put in
// place of a file after its real path was looked up. (Both are 0 where the platform lacks them.)
const openFlags = constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW;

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

// The port a command line names: decimal digits from 0 to 65535, or null.
export function portFrom(text) {
  return /^[0-9]{1,5}$/.test(text) && Number(text) <= 65535 ? Number(text) : null;
}

function statusOf(error) {
  if (error.code === 'EACCES' || error.code === 'EPERM') return 403;
  if (['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG'].includes(error.code)) return 404;
  return 500;
}

function answer(response, status, headers = {}) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
  response.end(texts[status]);
}

// The open file a request names, once its real path is known to lie inside the folder (whose real
// path is `root`): { file, handle, size }, or { status } to answer instead.
async function openInside(root, requestPath) {
  const file = fileFor(root, requestPath);
  if (!file) return { status: 400 };
  let handle = null;
  try {
    const real = await fs.realpath(file);
    if (!real.startsWith(root + path.sep)) return { status: 404 };
    handle = await fs.open(real, openFlags);
    const stat = await handle.stat();
    if (stat.isFile()) return { file, handle, size: stat.size };
    await handle.close();
    return { status: 404 };
  } catch (error) {
    await handle?.close().catch(() => {});
    return { status: statusOf(error) };
  }
}

// Sends the open file. The descriptor is closed when the file is sent, when it fails to read and
// when the client goes; a file cut short while it is sent ends the connection, not the response,
// so the client knows it is incomplete.
function sendFile(response, handle, size) {
  const stream = handle.createReadStream({ start: 0, end: size - 1 });
  stream.on('error', () => response.destroy());
  stream.on('end', () => (stream.bytesRead === size ? response.end() : response.destroy()));
  response.once('close', () => stream.destroy());
  stream.pipe(response, { end: false });
}

async function respond(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    return answer(response, 405, { Allow: 'GET, HEAD' });
  }
  const { file, handle, size, status } = await openInside(root, request.url);
  if (!handle) return answer(response, status);
  response.writeHead(200, {
    'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Content-Length': size,
    'Cache-Control': 'no-cache',
  });
  if (request.method === 'GET' && size > 0 && !response.destroyed) return sendFile(response, handle, size);
  await handle.close();
  response.end();
}

export async function servePage(folder, port = 0) {
  const root = await fs.realpath(path.resolve(folder));
  const server = createServer((request, response) => {
    respond(root, request, response).catch(() => {
      if (!response.headersSent) answer(response, 500);
      else response.destroy();
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      resolve();
    });
  });
  // Out of descriptors, node may fail to take a connection; it says so here, and the server goes on.
  server.on('error', (error) => console.error(`serve-page: ${error.message}`));
  const { port: bound } = server.address();
  // Closing ends the connections a browser keeps open as well, at once, instead of when it lets go of them.
  const close = () => new Promise((done) => {
    server.close(done);
    server.closeAllConnections();
  });
  return { url: `http://127.0.0.1:${bound}/`, close };
}

function listenFailure(error, port) {
  if (error.code === 'EADDRINUSE') return `port ${port} is in use by another program; give another one`;
  if (error.code === 'EACCES') return `port ${port} is for the administrator only; give one above 1023`;
  return `cannot serve on 127.0.0.1:${port}: ${error.message}`;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [folder, portText = '8080'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node scripts/lib/serve-page.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const port = portFrom(portText);
  if (port === null) {
    console.error(`serve-page: ${portText} is not a port: give a decimal number from 0 to 65535`);
    process.exit(2);
  }
  try {
    await fs.access(path.join(folder, 'index.html'));
  } catch {
    console.error(`serve-page: ${folder} has no index.html; build the page first (scripts/build-web)`);
    process.exit(1);
  }
  try {
    const { url } = await servePage(folder, port);
    console.log(`The freeplay page is served at ${url} (Ctrl+C stops it)`);
  } catch (error) {
    console.error(`serve-page: ${listenFailure(error, port)}`);
    process.exit(2);
  }
}
