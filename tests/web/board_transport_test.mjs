// The browser build's board transport in Debian's Chromium, headless, against the Linux build's
// board server: the server serves the check page (tests/web/board_transport/) from a folder of its
// own (--site), so the page's origin is the board's address. A Python process holds two ports for
// the test's length: one bound and never listened on, which refuses connections, and one listened
// on and never accepted from, which takes them and never answers. Passes when the page prints its
// last line with no failure and no error.
//   node tests/web/board_transport_test.mjs QUELMARA_BOARD CHECK_PROGRAM_FOLDER SCRATCH
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumOptions } from '../../scripts/lib/chromium-options.mjs';

const [board, programFolder, scratch] = process.argv.slice(2);
if (!board || !programFolder || !scratch) {
  console.error('usage: node tests/web/board_transport_test.mjs QUELMARA_BOARD CHECK_PROGRAM_FOLDER SCRATCH');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const lastLine = 'board transport page: ';
const boundMs = 120000;

// The first match of `pattern` in what `child` prints, or a failure once it ends or the bound passes.
function firstMatch(child, pattern, what) {
  return new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`${what}: nothing within ${boundMs} ms:\n${output}`)), boundMs);
    child.stdout.on('data', (data) => {
      output += data;
      const found = output.match(pattern);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    child.on('exit', () => reject(new Error(`${what} ended:\n${output}`)));
  });
}

const site = path.join(scratch, 'site');
await fs.rm(scratch, { recursive: true, force: true });
await fs.mkdir(site, { recursive: true });
await fs.copyFile(path.join(here, 'board_transport/board_transport_check.html'),
  path.join(site, 'board_transport_check.html'));
for (const file of ['board_transport_check.js', 'board_transport_check.wasm']) {
  await fs.copyFile(path.join(programFolder, file), path.join(site, file));
}

const holder = spawn('python3', ['-c', 'import socket, sys\nr, s = socket.socket(), socket.socket()\n' +
  'r.bind(("127.0.0.1", 0))\ns.bind(("127.0.0.1", 0))\ns.listen(8)\n' +
  'print(r.getsockname()[1], s.getsockname()[1], flush=True)\nsys.stdin.read()'], { stdio: ['pipe', 'pipe', 'inherit'] });
const server = spawn(board, ['--listen', '127.0.0.1', '--port', '0', '--workers', '1',
  '--db', `sqlite:${path.join(scratch, 'board.db')}`, '--site', site], { stdio: ['ignore', 'pipe', 'inherit'] });
// Watched from the start, so that neither can end unseen.
const heldPorts = firstMatch(holder, /^(\d+ \d+)\n/, 'the port holder');
const boardOrigin = firstMatch(server, /listening on (http:\/\/127\.0\.0\.1:\d+)\//, 'the board server');
const lines = [];
const errors = [];
let browser;
try {
  const [ports, origin] = await Promise.all([heldPorts, boardOrigin]);
  const [refused, silent] = ports.split(' ');
  browser = await chromium.launchPersistentContext(path.join(scratch, 'profile'), chromiumOptions());
  const page = await browser.newPage();
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (failure) => errors.push(String(failure)));
  await page.goto(`${origin}/board_transport_check.html?refused=${refused}&silent=${silent}`);
  const until = Date.now() + boundMs;
  while (!lines.some((line) => line.startsWith(lastLine)) && Date.now() < until) await page.waitForTimeout(50);
} finally {
  await browser?.close();
  server.kill('SIGTERM');
  holder.stdin.end();
}

for (const line of lines) console.log(line);
for (const error of errors) console.log(`page error: ${error}`);
const ended = lines.find((line) => line.startsWith(lastLine));
const passed = ended === `${lastLine}0 failed` && errors.length === 0 && !lines.some((l) => l.startsWith('FAILED'));
console.log(passed ? 'board transport page passed' : `board transport page FAILED${ended ? '' : ': no last line'}`);
process.exit(passed ? 0 : 1);
