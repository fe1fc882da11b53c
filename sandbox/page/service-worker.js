// The page's service worker, for a page served over http or https (page.js registers it there,
// never on a file page): it keeps the page's files in a cache named by the build's version, so
// that the page starts and plays offline once it has been visited.
//
// A new build has a new version (version.js, written by the build from a hash of the page's
// files), so its worker is a new one: it fetches every file afresh into its own cache while the
// old worker goes on serving the tabs open with the old files, and takes over once they have all
// closed, deleting the old cache then. A tab's files are thus always those of one build.
importScripts('version.js');

var cacheName = 'quelmara-' + self.quelmaraVersion;
// The page's files, as named under the worker's folder; the folder itself is its index.html.
var files = ['index.html', 'page.js', 'freeplay.js', 'freeplay.wasm.gz', 'favicon.svg', 'manifest.webmanifest'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    // From the server, never from the browser's own cache, where another build's files may lie.
    return cache.addAll(files.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('quelmara-') === 0 && name !== cacheName;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

// The page's own files from the cache (the network only where one is missing from it); anything
// else from the network as ever.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url), scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var file = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (files.indexOf(file) < 0) return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(file);
  }).then(function (found) {
    return found || fetch(request);
  }));
});
