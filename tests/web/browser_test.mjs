// The freeplay page in Debian's Chromium, headless, drawing WebGL 2 on the processor
// (SwiftShader): it loads with no error, plays three pack rounds on the autopilot with the desktop's
// round lines, draws the arrow, turns the car on the keyboard's keys, and keeps the best times and
// the rounds across a reload. Once visited it plays offline (its service worker), and a new
// build's version replaces the old one's cache. The single-file page, opened from file://, plays
// and keeps its rounds across a reload. Prints the pages' load times, their size and the frame
// times (figures to read, not to pass: the machine's load moves them).
//   node tests/web/browser_test.mjs PAGE_FOLDER SINGLE_FILE_PAGE
import { chromium } from 'playwright-core';
import { promises as fs } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { spawnSync } from 'node:child_process';
import { servePage } from '../../scripts/lib/serve-page.mjs';
import { chromiumOptions } from '../../scripts/lib/chromium-options.mjs';

const [folder, singleFile] = process.argv.slice(2);
if (!folder || !singleFile) {
  console.error('usage: node tests/web/browser_test.mjs PAGE_FOLDER SINGLE_FILE_PAGE');
  process.exit(2);
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${!ok && detail ? `\n  ${detail}` : ''}`);
  if (!ok) failures += 1;
}

let server = await servePage(folder);
// The same address serving another folder (or the same again): the origin, and so the page's
// storage and service worker, stay the same.
async function serveAgain(from) {
  const port = Number(new URL(server.url).port);
  await server.close();
  server = await servePage(from, port);
}
const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'quelmara-browser-'));
const browser = await chromium.launchPersistentContext(profile, chromiumOptions());

// Every line the page logs, and its errors (a failed load, an exception, a line on stderr).
const lines = [];
const errors = [];
function watch(page) {
  page.on('console', (message) => {
    const text = message.text();
    lines.push(text);
    if (message.type() === 'error') errors.push(text);
  });
  page.on('pageerror', (failure) => errors.push(String(failure)));
  page.on('requestfailed', (request) => errors.push(`${request.url()}: ${request.failure()?.errorText}`));
}

// Runs console lines in the page and waits until `done` holds for the lines logged since.
async function runLines(page, commands, done, timeoutMs = 60000) {
  const from = lines.length;
  for (const command of commands) await page.evaluate((line) => window.quelmara.run(line), command);
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const since = lines.slice(from);
    if (done(since)) return since;
    await page.waitForTimeout(50);
  }
  return lines.slice(from);
}

async function loadPage(page, url = server.url) {
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.quelmara && window.quelmara.frames === true, null, { timeout: 60000 });
  return Date.now() - started;
}

// The steps the page marked on its way to the first frame (ms after it was asked for).
function pageMarks(page) {
  return page.evaluate(() => performance.getEntriesByType('mark').filter((mark) => mark.name.startsWith('quelmara-'))
    .map((mark) => `${mark.name.slice(9)} ${Math.round(mark.startTime)}`).join(', '));
}

// The yellow and orange pixels of the arrow, counted in the page's screenshot by the page itself.
async function arrowPixels(page) {
  const shot = (await page.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let yellow = 0, orange = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      if (r >= 250 && g >= 250 && b <= 8) yellow += 1;
      if (r >= 250 && (Math.abs(g - 64) <= 4 || Math.abs(g - 128) <= 4) && b <= 8) orange += 1;
    }
    return { yellow, orange };
  }, shot);
}

function carRotation(stateLines) {
  const line = stateLines.find((text) => text.startsWith('car.rotation '));
  return line ? line.split(' ').slice(1).map(Number) : null;
}

const roundLine = /^Round (\d+): (?:pack round \d+, )?([\d.]+) s/;

// Lets the autopilot play until `count` more rounds have ended, then stops it; gives the lines of
// every round that ended meanwhile (one more may end before it stops).
async function playRounds(page, count, timeoutMs = 60000) {
  const from = lines.length;
  await runLines(page, ['QLM_enabled 1', 'quelmara', 'sandbox_autopilot 1'],
    (since) => since.filter((text) => roundLine.test(text)).length >= count, timeoutMs);
  await runLines(page, ['sandbox_autopilot 0', 'sandbox_state'], (since) => carRotation(since) !== null);
  return lines.slice(from).filter((text) => roundLine.test(text));
}

// How many rounds the history holds as the page has stored it in IndexedDB now: the stored files
// copied out and counted by the sqlite3 shell.
async function storedRounds(page) {
  const files = await page.evaluate(() => new Promise((done, fail) => {
    const request = indexedDB.open('/home/web_user');
    request.onerror = () => fail(request.error);
    request.onsuccess = () => {
      const found = {};
      const transaction = request.result.transaction(['FILE_DATA'], 'readonly');
      transaction.objectStore('FILE_DATA').openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        if (/history\.sqlite(-wal|-journal)?$/.test(cursor.key) && cursor.value.contents) {
          let text = '';
          for (const byte of cursor.value.contents) text += String.fromCharCode(byte);
          found[cursor.key.split('/').pop()] = btoa(text);
        }
        cursor.continue();
      };
      transaction.oncomplete = () => { request.result.close(); done(found); };
    };
  }));
  const place = await fs.mkdtemp(path.join(os.tmpdir(), 'quelmara-stored-'));
  try {
    for (const [name, data] of Object.entries(files)) await fs.writeFile(path.join(place, name), Buffer.from(data, 'base64'));
    if (!files['history.sqlite']) return 0;
    const counted = spawnSync('sqlite3', [path.join(place, 'history.sqlite'), 'SELECT count(*) FROM rounds'],
      { encoding: 'utf8' });
    return counted.status === 0 ? Number(counted.stdout.trim()) : -1;
  } finally {
    await fs.rm(place, { recursive: true, force: true });
  }
}

// The stored count once the page's writes have settled (they come within a quarter second).
async function settledRounds(page) {
  await page.waitForTimeout(600);
  return storedRounds(page);
}

// A line longer than the console takes is refused with one line, and the program goes on.
async function checkLongLine(page) {
  const said = await runLines(page, ['x'.repeat(1320000), 'QLM_difficulty'],
    (since) => since.some((t) => t.startsWith('QLM_difficulty ')));
  check(said.includes('Console line of 1320000 bytes refused: a line may hold at most 65536 bytes'),
    'a console line of 1.3 MB is refused with one line', said.slice(0, 4).join('\n  '));
  check(said.some((t) => t.startsWith('QLM_difficulty ')), 'the console still runs lines after it', said.join('\n  '));
}

// A reload at once after a round's line keeps that round: no explicit write is asked for.
async function checkRoundKeptThroughAReloadRightAfterIt(page) {
  const before = await settledRounds(page);
  const from = lines.length;
  await runLines(page, ['QLM_enabled 1', 'quelmara', 'sandbox_autopilot 1'],
    (since) => since.some((text) => roundLine.test(text)));
  await page.reload();
  const played = lines.slice(from).filter((text) => roundLine.test(text)).length;
  await page.waitForFunction(() => window.quelmara && window.quelmara.frames === true, null, { timeout: 60000 });
  const after = await storedRounds(page);
  check(played >= 1 && after === before + played, 'a round is kept by a reload right after it',
    `${before} stored, ${played} played, ${after} stored after the reload`);
}

// Storage the browser refuses: said on the page at once; once it is back, every round is kept.
async function checkRefusedStorage(page) {
  const before = await settledRounds(page);
  const cdp = await page.context().newCDPSession(page);
  const origin = new URL(server.url).origin;
  const usage = await page.evaluate(async () => (await navigator.storage.estimate()).usage);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: usage + 16384 });
  let played = 0, refused = false, seen = false;
  for (let round = 0; round < 30 && !refused; ++round) {
    const ended = (await playRounds(page, 1)).length;
    if (ended === 0) break;
    played += ended;
    await page.waitForTimeout(400);
    refused = await page.evaluate(() => !document.getElementById('notice').hidden);
    if (refused) seen = await shownOnTop(page, 'notice');
  }
  const notice = await page.evaluate(() => document.getElementById('notice').textContent);
  check(refused && seen && notice === 'rounds are not being kept: the browser refused the storage',
    'refused storage is said on the page, over the trainer', `after ${played} rounds: "${notice}", on top: ${seen}`);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  played += (await playRounds(page, 2)).length;
  const cleared = await page.waitForFunction(() => document.getElementById('notice').hidden, null, { timeout: 10000 })
    .then(() => true, () => false);
  check(cleared, 'the notice goes once the storage is back');
  const after = await settledRounds(page);
  check(after === before + played, 'every round played while the storage was refused is kept',
    `${before} stored before, ${played} played, ${after} stored after`);
}

// A second tab waits, saying why, and starts once the first is gone, with the first one's rounds;
// what either records is kept.
async function checkTwoTabs(page) {
  const before = await settledRounds(page);
  const first = (await playRounds(page, 1)).length;
  const second = await browser.newPage();
  watch(second);
  await second.goto(server.url);
  await second.waitForTimeout(1500);
  const waiting = await second.evaluate(() => ({
    frames: window.quelmara.frames, what: document.getElementById('what').textContent }));
  check(!waiting.frames && waiting.what === 'The trainer is open in another tab',
    'a second tab says the trainer is open in another tab and does not start', JSON.stringify(waiting));
  await page.goto('about:blank');
  await second.waitForFunction(() => window.quelmara && window.quelmara.frames === true, null, { timeout: 60000 });
  const then = (await playRounds(second, 1)).length;
  const after = await settledRounds(second);
  check(after === before + first + then, "both tabs' rounds are kept",
    `${before} stored, ${first} played in the first tab, ${then} in the second, ${after} stored`);
  await second.close();
  await loadPage(page);
}

// Whether the page's element is shown and on top where it stands (not under a fullscreen canvas).
function shownOnTop(page, id) {
  return page.evaluate((which) => {
    const element = document.getElementById(which);
    const box = element.getBoundingClientRect();
    const found = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return box.width > 0 && (found === element || element.contains(found));
  }, id);
}

// The page's caches (the service worker's, named by the build's version) as the page sees them.
function cacheNames(page) {
  return page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('quelmara-')));
}

// The version a page folder's build has (its version.js).
async function versionOf(pageFolder) {
  const text = await fs.readFile(path.join(pageFolder, 'version.js'), 'utf8');
  return /quelmaraVersion = '([^']+)'/.exec(text)[1];
}

// Whether the page's service worker has been installed and is active, within a minute.
function workerReady(page) {
  return page.evaluate(() => Promise.race([navigator.serviceWorker.ready.then(() => true),
    new Promise((done) => setTimeout(() => done(false), 60000))]));
}

// After one visit, with the server gone and the browser offline, the page loads and plays.
async function checkOffline(page) {
  if (!(await workerReady(page))) return check(false, 'after one visit the page loads and plays offline', 'no service worker');
  const version = await versionOf(folder);
  check(JSON.stringify(await cacheNames(page)) === JSON.stringify([`quelmara-${version}`]),
    "the service worker keeps the page's files in the cache of the build's version", JSON.stringify(await cacheNames(page)));
  const cdp = await page.context().newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  const { errors: manifestErrors } = await cdp.send('Page.getAppManifest');
  check(installabilityErrors.length === 0 && manifestErrors.length === 0, 'the served page can be installed as an app',
    JSON.stringify({ installabilityErrors, manifestErrors }));
  await cdp.detach();
  await server.close();
  await page.context().setOffline(true);
  try {
    await loadPage(page);
    const played = (await playRounds(page, 1)).length;
    const controlled = await page.evaluate(() => Boolean(navigator.serviceWorker.controller));
    check(controlled && played >= 1, 'after one visit the page loads and plays offline, the server gone',
      `controlled by the worker: ${controlled}, ${played} rounds played`);
  } finally {
    await page.context().setOffline(false);
    server = await servePage(folder, Number(new URL(server.url).port));
  }
}

// A service worker's registration reaching a state (through the DevTools protocol, which sees
// the workers of the profile without being a tab of the page).
async function workerStates(cdp) {
  const states = new Map();
  cdp.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
    for (const version of versions) states.set(version.versionId, version.status);
  });
  await cdp.send('ServiceWorker.enable');
  return async function until(wanted, what) {
    const untilMs = Date.now() + 60000;
    while (Date.now() < untilMs && !wanted([...states.values()])) await new Promise((done) => setTimeout(done, 50));
    if (!wanted([...states.values()])) throw new Error(`the service worker never ${what}: ${JSON.stringify([...states])}`);
  };
}

// A new build (a copy of the page with another version) served at the same address: its worker
// installs beside the old one while the old tab stays; once that tab has gone, the next visit has
// the new build's cache, and the old one is gone. Gives the new visit's tab.
async function checkNewVersionReplacesTheCache(page) {
  const before = await cacheNames(page);
  const next = await fs.mkdtemp(path.join(os.tmpdir(), 'quelmara-next-build-'));
  await fs.cp(folder, next, { recursive: true });
  const version = `${await versionOf(folder)}-next`;
  await fs.writeFile(path.join(next, 'version.js'), `self.quelmaraVersion = '${version}';\n`);
  await serveAgain(next);
  const fresh = await browser.newPage();
  watch(fresh);
  const until = await workerStates(await browser.newCDPSession(fresh));
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await until((states) => states.includes('installed'), 'installed the new build');
  const waiting = await cacheNames(page);
  await page.close();
  await until((states) => states.includes('activated') && states.includes('redundant'), 'took over');
  await loadPage(fresh);
  const after = await cacheNames(fresh);
  check(before.length === 1 && waiting.length === 2 && JSON.stringify(after) === JSON.stringify([`quelmara-${version}`]),
    "a new build's version replaces the old one's cache once the old build's tab has gone",
    `before ${JSON.stringify(before)}, beside the old tab ${JSON.stringify(waiting)}, after ${JSON.stringify(after)}`);
  await serveAgain(folder);
  await fs.rm(next, { recursive: true, force: true });
  return fresh;
}

// The single-file page opened from the disk: it plays, keeps its rounds across a reload, and says
// nothing about its storage (Chromium keeps a file page's IndexedDB).
async function checkSingleFile() {
  const tab = await browser.newPage();
  watch(tab);
  const url = pathToFileURL(path.resolve(singleFile)).href;
  const loadMs = await loadPage(tab, url);
  const size = (await fs.stat(singleFile)).size;
  console.log(`single file: first frame after ${loadMs} ms; ${(size / 1048576).toFixed(2)} MB; ${await pageMarks(tab)}`);
  const played = (await playRounds(tab, 1)).length;
  const stored = await settledRounds(tab);
  await loadPage(tab, url);
  const kept = await storedRounds(tab);
  const replay = await runLines(tab, ['sandbox_replay 1'], (since) => since.some((t) => /^(Replay of round 1|sandbox_replay)/.test(t)),
    30000);
  const notice = await tab.evaluate(() => document.getElementById('notice').hidden);
  check(played >= 1 && stored === played && kept === played && replay.some((t) => t.startsWith('Replay of round 1: ')) && notice,
    'the single file opened from file:// plays and keeps its rounds across a reload',
    `${played} played, ${stored} stored, ${kept} kept after the reload, notice hidden: ${notice}\n  ${replay.join('\n  ')}`);
  await tab.close();
}

// A fault in the program's code ends it with "The trainer stopped" and the reason on the page.
async function checkTrapIsShown(page) {
  await page.evaluate(() => window.dispatchEvent(new ErrorEvent('error', {
    error: new WebAssembly.RuntimeError('memory access out of bounds') })));
  const shown = await page.evaluate(() => ({
    hidden: document.getElementById('loading').hidden,
    what: document.getElementById('what').textContent,
    problem: document.getElementById('problem').textContent }));
  shown.onTop = await shownOnTop(page, 'what');
  check(!shown.hidden && shown.onTop && shown.what === 'The trainer stopped' &&
    /memory access out of bounds/.test(shown.problem),
    'a trap in the program is shown as "The trainer stopped" with its reason', JSON.stringify(shown));
}

try {
  const page = browser.pages()[0] || (await browser.newPage());
  watch(page);

  // Load.
  const loadMs = await loadPage(page);
  const files = await fs.readdir(folder);
  let bytes = 0;
  for (const file of files) bytes += (await fs.stat(path.join(folder, file))).size;
  const renderer = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl ? 'WebGL 2' : 'none';
  });
  console.log(`page: first frame after ${loadMs} ms; files ${(bytes / 1048576).toFixed(2)} MB; renderer ${renderer}`);
  console.log(`  ${await pageMarks(page)}`);
  check(bytes <= 8 * 1048576, "the page's files come to 8 MB at most", `${bytes} bytes`);

  // Three pack rounds on the autopilot, through the page's console.
  const rounds = await runLines(page, ['QLM_training_mode 0', 'QLM_enabled 1', 'quelmara', 'sandbox_autopilot 1'],
    (since) => since.filter((text) => /^Round \d+: pack round \d+, /.test(text)).length >= 3, 120000);
  const roundLines = rounds.filter((text) => /^Round \d+: pack round \d+, /.test(text)).slice(0, 3);
  for (const text of roundLines) console.log(`  ${text}`);
  check(roundLines.length === 3, 'the autopilot plays three pack rounds with the round lines',
    rounds.slice(0, 12).map((t) => JSON.stringify(t)).join('\n  '));
  check(/^Round 1: pack round 1, /.test(roundLines[0] || ''), 'the first is pack round 1', roundLines[0]);

  // The arrow on the screen.
  const arrow = await arrowPixels(page);
  check(arrow.yellow > 20 && arrow.orange > 5, 'the arrow is drawn yellow and orange', JSON.stringify(arrow));

  // Keys: the autopilot off, W held for half a second pitches the car down.
  await runLines(page, ['sandbox_autopilot 0'], () => true);
  const before = carRotation(await runLines(page, ['sandbox_state'], (since) => carRotation(since) !== null));
  await page.keyboard.down('w');
  await page.waitForTimeout(500);
  await page.keyboard.up('w');
  const after = carRotation(await runLines(page, ['sandbox_state'], (since) => carRotation(since) !== null));
  check(before && after && before.some((value, i) => value !== after[i]), 'holding W turns the car',
    `before ${before} after ${after}`);

  // Frame times over 600 frames at 1280x720, the autopilot flying.
  await runLines(page, ['sandbox_autopilot 1', 'sandbox_frame_times reset'], () => true);
  await page.evaluate(() => new Promise((done) => {
    let left = 600;
    const step = () => (--left > 0 ? requestAnimationFrame(step) : done());
    requestAnimationFrame(step);
  }));
  const frames = await runLines(page, ['sandbox_frame_times'], (since) => since.some((t) => t.startsWith('frame ms:')));
  const summary = frames.find((t) => t.startsWith('frame ms:'));
  console.log(`page: ${summary} over 600 frames at 1280x720`);
  check(Boolean(summary), 'the page times its frames', frames.join('\n  '));

  // The best times and the rounds are kept across a reload.
  const best = await runLines(page, ['QLM_best_times'], (since) => since.some((t) => t.startsWith('QLM_best_times')));
  const bestLine = best.find((t) => t.startsWith('QLM_best_times'));
  await loadPage(page);
  const bestAfter = (await runLines(page, ['QLM_best_times'], (since) => since.some((t) => t.startsWith('QLM_best_times'))))
    .find((t) => t.startsWith('QLM_best_times'));
  check(bestLine && bestLine === bestAfter && !/""$/.test(bestLine), 'the best times are kept across a reload',
    `before ${bestLine} after ${bestAfter}`);
  // Round 3 of the history is the third round played, with its time.
  const third = /^Round 3: pack round (\d+), ([\d.]+) s/.exec(roundLines[2] || '');
  const replay = await runLines(page, ['sandbox_replay 3'], (since) => since.some((t) => /^(Replay of round 3|sandbox_replay)/.test(t)),
    30000);
  const replayed = replay.find((t) => /^(Replay of round 3|sandbox_replay)/.test(t)) || '';
  console.log(`  ${replayed}`);
  check(third && replayed === `Replay of round 3: pack round ${third[1]}, ${third[2]} s as recorded`,
    'the rounds are in the history after a reload', replay.join('\n  '));
  await runLines(page, ['sandbox_replay stop'], () => true);

  await checkLongLine(page);
  await checkRoundKeptThroughAReloadRightAfterIt(page);
  // The service worker's cache counts in the storage the next check takes away: filled first.
  check(await workerReady(page), "the page's service worker is installed once it plays");
  await checkRefusedStorage(page);
  await checkTwoTabs(page);
  await checkOffline(page);
  const newest = await checkNewVersionReplacesTheCache(page);
  await checkSingleFile();
  check(errors.length === 0, "the page's console shows no error", errors.join('\n  '));
  await checkTrapIsShown(newest);
} catch (failure) {
  check(false, 'the browser test runs', String(failure && failure.stack ? failure.stack : failure));
} finally {
  await browser.close();
  await server.close();
  await fs.rm(profile, { recursive: true, force: true });
}
console.log(failures === 0 ? 'browser test: all passed' : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
