// How long the freeplay page takes to its first frame, for pages side by side in one run (so that
// the machine's load falls on all of them alike): each page is loaded ROUNDS times, in turns, in
// Debian's headless Chromium on SwiftShader as the browser test runs it, each time in a fresh
// profile (a first visit: nothing cached, nothing stored). A page is a folder, served from
// 127.0.0.1 (scripts/lib/serve-page.mjs), or an .html file, opened from file://.
// Each visit is timed twice over: in a browser just started for it, and in a running browser, one
// that has already drawn with WebGL in another tab, as a player's browser has. The difference is
// the browser's own start of its drawing (SwiftShader's first WebGL context, some 1.1-1.6 s here),
// which no page can shorten; the running browser's figure is the page's own.
// Prints each page's median and range, with the median of the steps the page marks on its way
// (performance marks named quelmara-*, where it has them), and the bytes it is made of.
//   node bench/page_load.mjs [--rounds N] PAGE...      (from tests/web's node_modules)
import { chromium } from '../tests/web/node_modules/playwright-core/index.mjs';
import { promises as fs } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { servePage } from '../scripts/lib/serve-page.mjs';
import { chromiumOptions } from '../scripts/lib/chromium-options.mjs';

const args = process.argv.slice(2);
let rounds = 5;
if (args[0] === '--rounds') {
  rounds = Number(args[1]);
  args.splice(0, 2);
}
if (!args.length || !(rounds > 0)) {
  console.error('usage: node bench/page_load.mjs [--rounds N] PAGE_FOLDER_OR_HTML...');
  process.exit(2);
}

async function bytesOf(target, stat) {
  if (!stat.isDirectory()) return stat.size;
  let total = 0;
  for (const name of await fs.readdir(target)) total += (await fs.stat(path.join(target, name))).size;
  return total;
}

const pages = [];
for (const target of args) {
  const stat = await fs.stat(target);
  const server = stat.isDirectory() ? await servePage(target) : null;
  pages.push({ target, server, url: server ? server.url : pathToFileURL(path.resolve(target)).href,
    bytes: await bytesOf(target, stat), times: { started: [], running: [] }, marks: {} });
}

// A tab that draws with WebGL, then goes: what a running browser has done before the page.
const drawingTab = 'data:text/html,<canvas></canvas><script>' +
  'window.drew = Boolean(document.querySelector("canvas").getContext("webgl2"))</script>';

async function loadOnce(page, browserState) {
  const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'quelmara-bench-'));
  const browser = await chromium.launchPersistentContext(profile, chromiumOptions());

  try {
    let tab = browser.pages()[0] || (await browser.newPage());
    if (browserState === 'running') {
      await tab.goto(drawingTab);
      await tab.waitForFunction(() => window.drew === true, null, { timeout: 60000 });
      const first = tab;
      tab = await browser.newPage();
      await first.close();
    }
    const started = Date.now();
    await tab.goto(page.url);
    await tab.waitForFunction(() => window.quelmara && window.quelmara.frames === true, null, { timeout: 60000 });
    page.times[browserState].push(Date.now() - started);
    if (browserState !== 'running') return;
    const marks = await tab.evaluate(() => performance.getEntriesByType('mark')
      .filter((mark) => mark.name.startsWith('quelmara-')).map((mark) => [mark.name, mark.startTime]));
    for (const [name, at] of marks) (page.marks[name] ||= []).push(at);
  } finally {
    await browser.close();
    await fs.rm(profile, { recursive: true, force: true });
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
  for (let round = 0; round < rounds; ++round) {
    for (const page of pages) for (const browserState of ['started', 'running']) await loadOnce(page, browserState);
  }
} finally {
  for (const page of pages) await page.server?.close();
}
console.log(`first frame after the page is asked for, ${rounds} first visits each (ms):`);
const figure = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return `median ${median(sorted)}, ${sorted[0]} to ${sorted[sorted.length - 1]}`;
};
for (const page of pages) {
  console.log(`  ${page.target} (${page.server ? 'served' : 'file'}, ${(page.bytes / 1048576).toFixed(2)} MB): ` +
    `running browser ${figure(page.times.running)}; just-started browser ${figure(page.times.started)}`);
  const steps = Object.entries(page.marks).sort((a, b) => median(a[1]) - median(b[1]));
  if (steps.length) console.log(`    steps, running browser: ${steps.map(([name, at]) => `${name.slice(9)} ${Math.round(median(at))}`).join(', ')}`);
}
