// The page server (scripts/lib/serve-page.mjs) as its own process on 127.0.0.1, on a port of its
// own, over a temporary folder: what each kind of request is answered, files it may not read or
// that change while they are sent, clients that go mid-download while it has few descriptors, and
// the ports its command line refuses. Run as root, the server runs as nobody, so that a file only
// root may read is one it cannot.
//   node --test tests/web/serve_page_test.mjs
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { promises as fs, readdirSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const serverScript = path.join(repo, 'scripts/lib/serve-page.mjs');
const asRoot = process.getuid?.() === 0;
// Far more than the sockets' buffers hold, so that the server is still sending it when a client goes.
const bigSize = 64 * 1024 * 1024;
const bigFile = Buffer.alloc(bigSize, 'wasm');

const files = {
  'index.html': '<!doctype html><title>freeplay</title>\n',
  'page.js': 'console.log("page");\n',
  'empty.json': '',
  'sub/index.html': '<p>sub</p>\n',
  'locked.txt': 'only its owner reads this\n',
};

// A temporary folder holding the served one ("page"), a folder beside it with a file that must not
// be served ("outside") and, when the server runs as nobody, its own copy of the server script.
async function makeFolders() {
  const base = await fs.mkdtemp(path.join(os.tmpdir(), 'quelmara-serve-'));
  const page = path.join(base, 'page');
  await fs.mkdir(path.join(page, 'sub'), { recursive: true });
  await fs.mkdir(path.join(base, 'outside'));
  for (const [name, text] of Object.entries(files)) await fs.writeFile(path.join(page, name), text);
  await fs.writeFile(path.join(page, 'freeplay.wasm'), bigFile);
  await fs.writeFile(path.join(base, 'outside/secret.txt'), 'outside the page\n');
  await fs.symlink('page.js', path.join(page, 'inside-link.js'));
  await fs.symlink(path.join(base, 'outside'), path.join(page, 'outside-link'));
  await fs.symlink('/etc', path.join(page, 'etc-link'));
  await new Promise((resolve, reject) => {
    const mkfifo = spawn('mkfifo', [path.join(page, 'pipe')], { stdio: 'inherit' });
    mkfifo.on('error', reject);
    mkfifo.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`mkfifo ended with ${code}`))));
  });
  for (const folder of [base, page, path.join(page, 'sub'), path.join(base, 'outside')]) await fs.chmod(folder, 0o755);
  let script = serverScript;
  if (asRoot) {
    script = path.join(base, 'serve-page.mjs');
    await fs.copyFile(serverScript, script);
    await fs.chmod(script, 0o644);
  }
  await fs.chmod(path.join(page, 'locked.txt'), asRoot ? 0o600 : 0o000);
  return { base, page, script };
}

// Starts `command` (the server) and resolves, once it printed its address, to its port and process.
function startServer(command, args, ms = 15000) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error(`the server printed no address in ${ms} ms: ${stderr}`));
    }, ms);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`the server ended (${code ?? signal}) before it served: ${stderr}`));
    });
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const address = /^The freeplay page is served at http:\/\/127\.0\.0\.1:(\d+)\/ /m.exec(stdout);
      if (!address) return;
      clearTimeout(timer);
      resolve({ child, port: Number(address[1]), stderr: () => stderr });
    });
  });
}

function assertAlive(server) {
  assert.equal(server.child.exitCode, null, `the server ended: ${server.stderr()}`);
  assert.equal(server.child.signalCode, null, `the server was killed: ${server.stderr()}`);
}

// One request on a connection of its own: { status, headers, body }; rejects when the connection
// ends before the whole body came, and after `ms` without a byte.
function request(port, target, { method = 'GET', ms = 10000 } = {}) {
  return new Promise((resolve, reject) => {
    const outgoing = http.request({ host: '127.0.0.1', port, path: target, method, agent: false, timeout: ms });
    outgoing.on('timeout', () => outgoing.destroy(new Error(`${method} ${target}: no answer in ${ms} ms`)));
    outgoing.on('error', reject);
    outgoing.on('response', (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('error', reject);
      response.on('close', () => {
        if (!response.complete) return reject(new Error(`${method} ${target}: the body was cut off`));
        resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) });
      });
    });
    outgoing.end();
  });
}

// A client that asks for the big file and goes at its first bytes. Resolves to whether any byte
// came, once its connection is closed; `mustAnswer` makes a connection that closes without one an
// error.
function abortedDownload(port, mustAnswer, ms = 10000) {
  return new Promise((resolve, reject) => {
    let answered = false;
    const socket = net.connect(port, '127.0.0.1', () => socket.write('GET /freeplay.wasm HTTP/1.1\r\nHost: x\r\n\r\n'));
    socket.setTimeout(ms, () => socket.destroy(new Error(`no byte of the big file in ${ms} ms`)));
    socket.once('data', () => {
      answered = true;
      socket.destroy();
    });
    socket.on('error', (error) => (mustAnswer ? reject(error) : undefined));
    socket.on('close', () => {
      if (mustAnswer && !answered) reject(new Error('the connection closed with no answer'));
      else resolve(answered);
    });
  });
}

const descriptors = (pid) => readdirSync(`/proc/${pid}/fd`).length;

// Polls, every 20 ms for at most `ms`, until `done()` holds; returns whether it did.
async function eventually(done, ms) {
  for (const until = Date.now() + ms; Date.now() < until; ) {
    if (done()) return true;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return done();
}

// Runs a command to its end, killed after `ms`: { code, stdout, stderr } (code null when killed).
function run(command, args, ms = 10000) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill(), ms);
    child.on('error', reject);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, stdout, stderr });
    });
  });
}

describe('the page server over its folder', () => {
  let folders;
  let server;
  before(async () => {
    folders = await makeFolders();
    const [command, ...args] = asRoot
      ? ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups', process.execPath]
      : [process.execPath];
    server = await startServer(command, [...args, folders.script, folders.page, '0']);
  });
  after(async () => {
    server?.child.kill();
    if (folders) await fs.rm(folders.base, { recursive: true, force: true });
  });

  test('answers each request with its status, and serves nothing outside the folder', { timeout: 20000 }, async () => {
    const text = (name) => Buffer.from(files[name]);
    const [html, js] = ['text/html; charset=utf-8', 'text/javascript; charset=utf-8'];
    const cases = [
      { method: 'GET', target: '/', status: 200, type: html, body: text('index.html') },
      { method: 'GET', target: '/sub/', status: 200, type: html, body: text('sub/index.html') },
      { method: 'GET', target: '/page.js?v=1', status: 200, type: js, body: text('page.js') },
      { method: 'GET', target: '/inside-link.js', status: 200, type: js, body: text('page.js') },
      { method: 'GET', target: '/empty.json', status: 200, type: 'application/json', body: Buffer.alloc(0) },
      { method: 'HEAD', target: '/freeplay.wasm', status: 200, type: 'application/wasm', length: bigSize },
      { method: 'GET', target: '/missing.js', status: 404 },
      { method: 'GET', target: '/sub', status: 404 },
      { method: 'GET', target: '/pipe', status: 404 },
      { method: 'GET', target: '/outside-link/secret.txt', status: 404 },
      { method: 'GET', target: '/etc-link/passwd', status: 404 },
      { method: 'GET', target: '/%2e%2e/outside/secret.txt', status: 404 },
      { method: 'GET', target: '/locked.txt', status: 403 },
      { method: 'GET', target: '/bad%zz', status: 400 },
      { method: 'POST', target: '/', status: 405, allow: 'GET, HEAD' },
      { method: 'PUT', target: '/index.html', status: 405, allow: 'GET, HEAD' },
      { method: 'DELETE', target: '/index.html', status: 405, allow: 'GET, HEAD' },
    ];
    for (const expected of cases) {
      const what = `${expected.method} ${expected.target}`;
      const answer = await request(server.port, expected.target, { method: expected.method });
      assert.equal(answer.status, expected.status, what);
      if (expected.type) assert.equal(answer.headers['content-type'], expected.type, what);
      if (expected.body) assert.deepEqual(answer.body, expected.body, what);
      if (expected.length) assert.equal(Number(answer.headers['content-length']), expected.length, what);
      if (expected.allow) assert.equal(answer.headers.allow, expected.allow, what);
      if (expected.status !== 200) assert.doesNotMatch(answer.body.toString(), /secret|root:|only its owner/, what);
    }
    assertAlive(server);
    assert.equal((await request(server.port, '/')).status, 200);
  });

  test('a file replaced or removed while it is asked for is sent whole or not found', { timeout: 20000 }, async () => {
    const versions = [Buffer.alloc(1000, 'a'), Buffer.alloc(300000, 'b')];
    const target = path.join(folders.page, 'changing.js');
    let requests = 0;
    const total = 300;
    const changes = (async () => {
      for (let i = 0; requests < total; i += 1) {
        await fs.writeFile(`${target}.new`, versions[i % 2]);
        await fs.rename(`${target}.new`, target);
        if (i % 3 === 2) await fs.unlink(target);
      }
    })();
    try {
      for (; requests < total; requests += 1) {
        const answer = await request(server.port, '/changing.js').catch((error) => {
          assert.fail(`request ${requests}: ${error.message}`);
        });
        if (answer.status === 404) continue;
        assert.equal(answer.status, 200);
        assert.equal(Number(answer.headers['content-length']), answer.body.length);
        assert.ok(versions.some((version) => version.equals(answer.body)), `a body of ${answer.body.length} bytes`);
      }
    } finally {
      requests = total;
      await changes;
    }
    assertAlive(server);
  });

  test('a file cut short while it is sent ends its connection', { timeout: 20000 }, async () => {
    const cut = path.join(folders.page, 'cut.bin');
    await fs.writeFile(cut, bigFile);
    const socket = net.connect(server.port, '127.0.0.1');
    socket.write('GET /cut.bin HTTP/1.1\r\nHost: x\r\n\r\n');
    let received = 0;
    let text = '';
    let answers = 0;
    let failure = null;
    const closed = new Promise((resolve) => {
      socket.setTimeout(10000, () => socket.destroy(new Error('the connection stayed open for 10 s')));
      socket.on('error', (error) => (failure = error));
      socket.on('close', resolve);
    });
    await new Promise((resolve) => socket.once('data', resolve));
    socket.pause();
    await fs.truncate(cut, 1000);
    // Once the bytes stop coming, a next request on the connection: a server that took the short
    // body for a whole one answers it, on a connection whose client still waits for the rest.
    let quiet = null;
    const askAgainWhenQuiet = () => {
      clearTimeout(quiet);
      if (quiet === 'asked') return;
      quiet = setTimeout(() => {
        quiet = 'asked';
        if (socket.writable) socket.write('GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n');
      }, 300);
    };
    socket.on('data', (chunk) => {
      received += chunk.length;
      const seen = text + chunk.toString('latin1');
      const answered = /HTTP\/1\.1 200/.test(seen);
      if (answered) answers += 1;
      text = answered ? '' : seen.slice(-16);
      askAgainWhenQuiet();
    });
    askAgainWhenQuiet();
    socket.resume();
    await closed;
    clearTimeout(quiet);
    assert.notEqual(failure?.message, 'the connection stayed open for 10 s');
    assert.ok(received < bigSize, `${received} bytes came of a file cut short`);
    assert.equal(answers, 0, 'a next request on the connection was answered');
    assertAlive(server);
  });
});

describe('the page server with 100 descriptors', () => {
  let folders;
  let server;
  before(async () => {
    folders = await makeFolders();
    server = await startServer('bash', [
      '-c', 'ulimit -n 100 && exec "$0" "$@"', process.execPath, serverScript, folders.page, '0',
    ]);
  });
  after(async () => {
    server?.child.kill();
    if (folders) await fs.rm(folders.base, { recursive: true, force: true });
  });

  test('closes the file of each client that goes mid-download, and outlives a crowd', { timeout: 25000 }, async () => {
    assert.equal((await request(server.port, '/')).status, 200);
    const before = descriptors(server.child.pid);
    for (let round = 0; round < 30; round += 1) {
      await Promise.all(Array.from({ length: 4 }, () => abortedDownload(server.port, true))).catch((error) => {
        assert.fail(`aborted download ${round * 4}: ${error.message}; the server said: ${server.stderr()}`);
      });
    }
    const settled = () => descriptors(server.child.pid) <= before + 4;
    assert.ok(await eventually(settled, 5000), `${descriptors(server.child.pid)} descriptors open, ${before} before`);
    // More clients at once than it has descriptors for: some go unanswered, none ends the server.
    const answered = await Promise.all(Array.from({ length: 150 }, () => abortedDownload(server.port, false)));
    assertAlive(server);
    assert.ok(answered.includes(true), 'none of the crowd was answered');
    assert.ok(await eventually(settled, 5000), `${descriptors(server.child.pid)} descriptors open, ${before} before`);
    const whole = await request(server.port, '/freeplay.wasm');
    assert.equal(whole.status, 200);
    assert.ok(whole.body.equals(bigFile), `${whole.body.length} bytes of ${bigSize}`);
    assertAlive(server);
  });
});

describe('the page server command line', () => {
  let folders;
  let busy;
  before(async () => {
    folders = await makeFolders();
    busy = net.createServer();
    await new Promise((resolve) => busy.listen(0, '127.0.0.1', resolve));
  });
  after(async () => {
    busy?.close();
    if (folders) await fs.rm(folders.base, { recursive: true, force: true });
  });

  test('refuses a port that is not one, or is taken, in one line', { timeout: 20000 }, async () => {
    const busyPort = String(busy.address().port);
    const cases = [
      ['abc'], ['99999'], ['-1'], ['0x50'], ['80.5'], ['1e3'], [busyPort],
    ].map(([port]) => ({ command: process.execPath, args: [serverScript, folders.page, port], port }));
    cases.push({ command: path.join(repo, 'scripts/serve-web'), args: ['abc'], port: 'abc' });
    for (const { command, args, port } of cases) {
      const what = `${path.basename(command)} ${args.at(-1)}`;
      const { code, stdout, stderr } = await run(command, args);
      assert.equal(code, 2, `${what}: ${stdout}${stderr}`);
      assert.equal(stdout, '', what);
      assert.match(stderr, /^serve-page: [^\n]+\n$/, what);
      assert.ok(stderr.includes(port), `${what}: ${stderr}`);
    }
  });
});
