// The page's Leaderboard window against a real board, in Debian's Chromium, headless: the Linux
// build's quelmara-board serves the page itself (--site), so the page's origin is the board's
// address. Through the page's console the player sets that board, names themself, plays a pack
// round on the autopilot and submits it; then, the board set anew, the Leaderboard window must ask
// the board again and get the run listed at rank 1 on its row, as the page's own requests show.
//   node tests/web/board_page_test.mjs QUELMARA_BOARD PAGE_FOLDER SCRATCH
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { chromiumOptions } from '../../scripts/lib/chromium-options.mjs';

const [board, pageFolder, scratch] = process.argv.slice(2);
if (!board || !pageFolder || !scratch) {
  console.error('usage: node tests/web/board_page_test.mjs QUELMARA_BOARD PAGE_FOLDER SCRATCH');
  process.exit(2);
}
const boundMs = 120000;
const player = 'PagePilot';

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${!ok && detail ? `\n  ${detail}` : ''}`);
  if (!ok) failures += 1;
}

// Waits, within the bound, until `done()` gives something; gives that, or null.
async function until(page, done) {
  const end = Date.now() + boundMs;
  for (let found = done(); Date.now() < end; found = done()) {
    if (found) return found;
    await page.waitForTimeout(50);
  }
  return done() || null;
}

await fs.rm(scratch, { recursive: true, force: true });
await fs.mkdir(scratch, { recursive: true });
const server = spawn(board, ['--listen', '127.0.0.1', '--port', '0', '--workers', '1',
  '--db', `sqlite:${path.join(scratch, 'board.db')}`, '--site', pageFolder], { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolve, reject) => {
  let output = '';
  const timer = setTimeout(() => reject(new Error(`the board server: nothing within ${boundMs} ms:\n${output}`)), boundMs);
  server.stdout.on('data', (data) => {
    output += data;
    const found = output.match(/listening on (http:\/\/127\.0\.0\.1:\d+)\//);
    if (found) {
      clearTimeout(timer);
      resolve(found[1]);
    }
  });
  server.on('exit', () => reject(new Error(`the board server ended:\n${output}`)));
});

const lines = [];
const errors = [];
const packAnswers = [];  // the bodies of the board's answers to the page's GET /api/boards/pack
let browser;
try {
  browser = await chromium.launchPersistentContext(path.join(scratch, 'profile'), chromiumOptions());
  const page = await browser.newPage();
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (failure) => errors.push(String(failure)));
  page.on('response', async (response) => {
    if (new URL(response.url()).pathname === '/api/boards/pack') packAnswers.push(await response.text());
  });
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.quelmara && window.quelmara.frames === true, null, { timeout: boundMs });
  const run = (line) => page.evaluate((text) => window.quelmara.run(text), line);
  const lineSince = (from, pattern) => () => lines.slice(from).find((text) => pattern.test(text));
  // Two of the page's frames, so that the window has seen what the console changed.
  const frames = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

  let from = lines.length;
  for (const line of ['sandbox_tool_windows 1', `sandbox_board_url ${origin}`, `sandbox_board_name ${player}`]) {
    await run(line);
  }
  const named = await until(page, lineSince(from, /^(You are |sandbox_board_name: )/));
  check(named?.startsWith(`You are ${player} at the board now`), 'named at the board through the page\'s console', named);

  from = lines.length;
  for (const line of ['QLM_enabled 1', 'quelmara', 'sandbox_autopilot 1']) await run(line);
  const round = await until(page, lineSince(from, /^Round \d+: pack round \d+, [\d.]+ s/));
  await run('sandbox_autopilot 0');
  check(round !== null, 'a pack round played on the autopilot', lines.slice(from).join('\n'));
  const [, id, row] = round?.match(/^Round (\d+): pack round (\d+)/) ?? [];

  from = lines.length;
  await run(`sandbox_board_submit ${id}`);
  const submitted = await until(page, lineSince(from, /^(Board .*: round \d+ verified|sandbox_board_submit: )/));
  check(new RegExp(`^Board ${origin}: round ${id} verified, pack round ${row} in [\\d.]+ s, rank 1$`).test(submitted),
    'the round submitted, verified and ranked first', submitted);

  // The board set anew (none, a frame, then the same again): the window asks the board again.
  const asked = packAnswers.length;
  await run('sandbox_board_url ""');
  await frames();
  await run(`sandbox_board_url ${origin}`);
  const listed = await until(page, () => packAnswers.slice(asked).find((body) => {
    const top = JSON.parse(body).rows.find((r) => r.row === Number(row))?.top ?? [];
    return top.some((entry) => entry.name === player && entry.rank === 1);
  }));
  check(listed !== null, `the Leaderboard window asked again and got ${player} listed first on pack round ${row}`,
    packAnswers.slice(asked).join('\n'));
  // The window unfolded (its title's arrow), to be looked at: SCRATCH/leaderboard.png.
  await page.mouse.click(19, 43);
  await frames();
  await page.screenshot({ path: path.join(scratch, 'leaderboard.png') });
} finally {
  await browser?.close();
  server.kill('SIGTERM');
}
check(errors.length === 0, 'no error in the page', errors.join('\n'));
console.log(failures === 0 ? 'board page passed' : `board page: ${failures} FAILED`);
process.exit(failures === 0 ? 0 : 1);
