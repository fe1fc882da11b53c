// The freeplay page in Debian's Chromium, headless, drawing WebGL 2 on the processor
// (SwiftShader): it loads with no error, plays three pack rounds on the autopilot with the desktop's
// round lines, draws the arrow, turns the car on the keyboard's keys, and keeps the best times and
// the rounds across a reload. Prints the page's load time, its files' size and its frame times
// (figures to read, not to pass: the machine's load moves them).
//   node tests/web/browser_test.mjs PAGE_FOLDER
import { chromium } from 'playwright-core';
import { promises as fs } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { servePage } from '../../scripts/lib/serve-page.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node tests/web/browser_test.mjs PAGE_FOLDER');
  process.exit(2);
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${!ok && detail ? `\n  ${detail}` : ''}`);
  if (!ok) failures += 1;
}

const server = await servePage(folder);
const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'quelmara-browser-'));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  viewport: { width: 1280, height: 720 },
  // Frames are timed as fast as the page can draw them, not at the display's rate.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-dev-shm-usage',
    '--disable-gpu-vsync', '--disable-frame-rate-limit'],
});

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

async function loadPage(page) {
  const started = Date.now();
  await page.goto(server.url);
  await page.waitForFunction(() => window.quelmara && window.quelmara.frames === true, null, { timeout: 60000 });
  return Date.now() - started;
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
  await page.evaluate(() => new Promise((done) => {
    const kept = window.Module.quelmaraWrites;
    window.Module.quelmaraPersist();
    const wait = () => (window.Module.quelmaraWrites > kept ? done() : setTimeout(wait, 20));
    wait();
  }));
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

  check(errors.length === 0, "the page's console shows no error", errors.join('\n  '));
} catch (failure) {
  check(false, 'the browser test runs', String(failure && failure.stack ? failure.stack : failure));
} finally {
  await browser.close();
  await server.close();
  await fs.rm(profile, { recursive: true, force: true });
}
console.log(failures === 0 ? 'browser test: all passed' : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
