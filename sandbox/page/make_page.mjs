// Makes the browser's page from the program emcc linked (freeplay.js and freeplay.wasm) and the
// page's own files, in two forms:
//   PAGE_DIR      the served page: index.html, page.js, favicon.svg, manifest.webmanifest,
//                 service-worker.js, freeplay.js, freeplay.wasm.gz (the code, packed with gzip) and
//                 version.js (the build's version: the project's, and a hash of the other files);
//                 nothing else is left in the folder.
//   SINGLE_HTML   quelmara.html, the page as one file that plays opened from the disk: page.js,
//                 freeplay.js, the packed code (base64) and the icon inside it; no manifest and no
//                 service worker.
//   node make_page.mjs SOURCE_DIR PROGRAM_DIR PAGE_DIR SINGLE_HTML PROJECT_VERSION
import { createHash } from 'node:crypto';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { gzipSync, constants } from 'node:zlib';

const [source, program, page, single, projectVersion] = process.argv.slice(2);
if (!projectVersion) {
  console.error('usage: node make_page.mjs SOURCE_DIR PROGRAM_DIR PAGE_DIR SINGLE_HTML PROJECT_VERSION');
  process.exit(2);
}

const own = ['index.html', 'page.js', 'favicon.svg', 'manifest.webmanifest', 'service-worker.js'];
const files = {};
for (const name of own) files[name] = await fs.readFile(path.join(source, name));
files['freeplay.js'] = await fs.readFile(path.join(program, 'freeplay.js'));
files['freeplay.wasm.gz'] = gzipSync(await fs.readFile(path.join(program, 'freeplay.wasm')),
  { level: constants.Z_BEST_COMPRESSION });

const hash = createHash('sha256');
for (const name of Object.keys(files).sort()) hash.update(`${name}\0${files[name].length}\0`).update(files[name]);
const version = `${projectVersion}-${hash.digest('hex').slice(0, 16)}`;
files['version.js'] = Buffer.from(`// The page's build (the service worker names its cache by it).\nself.quelmaraVersion = '${version}';\n`);

await fs.mkdir(page, { recursive: true });
for (const name of await fs.readdir(page)) {
  if (!(name in files)) await fs.rm(path.join(page, name), { recursive: true, force: true });
}
for (const [name, contents] of Object.entries(files)) await fs.writeFile(path.join(page, name), contents);

// One line of index.html, exactly once, replaced by the single file's own.
function replaceOnce(text, line, by) {
  const at = text.indexOf(line);
  if (at < 0 || text.indexOf(line, at + 1) >= 0) throw new Error(`index.html must hold ${line} once`);
  return text.slice(0, at) + by + text.slice(at + line.length);
}
// Text that goes into a script element as it is: nothing in it may end the element early.
function scriptText(name) {
  const text = files[name].toString('utf8');
  if (/<\/script|<!--/i.test(text)) throw new Error(`${name} holds </script or <!--, which cannot go inside the page`);
  return text;
}

let html = files['index.html'].toString('utf8');
html = replaceOnce(html, '<link rel="icon" type="image/svg+xml" href="favicon.svg">',
  `<link rel="icon" type="image/svg+xml" href="data:image/svg+xml;base64,${files['favicon.svg'].toString('base64')}">`);
html = replaceOnce(html, '<link rel="manifest" href="manifest.webmanifest">\n', '');
html = replaceOnce(html, '<link rel="preload" href="freeplay.js" as="script">\n', '');
html = replaceOnce(html, '<script src="page.js"></script>',
  `<script type="application/gzip" id="freeplay-wasm">${files['freeplay.wasm.gz'].toString('base64')}</script>\n` +
  `<script type="text/plain" id="freeplay-js">${scriptText('freeplay.js')}</script>\n` +
  `<script>\n${scriptText('page.js')}</script>`);
await fs.mkdir(path.dirname(single), { recursive: true });
await fs.writeFile(single, html);
console.log(`page ${version}: ${page} and ${single}`);
