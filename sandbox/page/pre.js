// The page's side of freeplay (compiled into freeplay.js with --pre-js): the user's files, kept in
// the browser's IndexedDB, read before the program starts and written back as they change. They
// are read as soon as freeplay.js runs, while the program's code is still on its way, and put
// into the program's files once it has come: the read keeps no one waiting.
//
// The files live in memory while the page runs; each write puts every file changed since the last
// one into IndexedDB in one transaction, so the stored files are always those of one moment, each
// whole. A write that the browser refuses (its storage full, or turned off) is said on the page at
// once and tried again at the next; nothing is marked kept until a write completes. Writes come
// as a round ends, a quarter of a second after any other change at most, and at once when the
// page is hidden or goes.
//
// The store keeps the layout the page has always used (emscripten's IDBFS): a database named by
// the folder, its object store FILE_DATA, one record per path of {timestamp, mode, contents}.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  // Where freeplay keeps the user's files (its HOME: the configuration under .config, the round
  // history under .local/share).
  var home = '/home/web_user';
  // In node (the tests) the files stay in memory; a browser that offers the page no IndexedDB
  // (some do not to a file page) plays all the same, saying that its rounds are not kept.
  if (typeof window === 'undefined') return;
  var refused = 'rounds are not being kept: the browser refused the storage';
  var databaseVersion = 21, storeName = 'FILE_DATA';
  var writeEveryMs = 250;
  var database = null;
  // What the store holds: each path's modification time as last written.
  var stored = {};

  function problem(text) {
    if (Module.quelmaraStorageProblem) Module.quelmaraStorageProblem(text);
  }

  function openDatabase(done) {
    var request;
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser offers the page no IndexedDB');
      request = indexedDB.open(home, databaseVersion);
    } catch (failure) {
      return done(failure);
    }
    request.onupgradeneeded = function () {
      var files = request.result.objectStoreNames.contains(storeName)
        ? request.transaction.objectStore(storeName)
        : request.result.createObjectStore(storeName);
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = function () { done(null, request.result); };
    request.onerror = function (event) { event.preventDefault(); done(request.error); };
  }

  // Every stored record, by its path.
  function readStored(done) {
    var transaction = database.transaction([storeName], 'readonly');
    var records = {};
    transaction.objectStore(storeName).openCursor().onsuccess = function (event) {
      var cursor = event.target.result;
      if (!cursor) return;
      records[cursor.key] = cursor.value;
      cursor.continue();
    };
    transaction.oncomplete = function () { done(null, records); };
    transaction.onabort = function () { done(transaction.error || new Error('the read was cut short')); };
  }

  // The stored records into the in-memory files, folders before what they hold.
  function putInFiles(records) {
    Object.keys(records).sort().forEach(function (path) {
      var record = records[path];
      if (FS.isDir(record.mode)) FS.mkdirTree(path, record.mode);
      else FS.writeFile(path, record.contents, { canOwn: true });
      FS.chmod(path, record.mode);
      FS.utime(path, record.timestamp, record.timestamp);
      stored[path] = record.timestamp.getTime();
    });
  }

  // Every file and folder under home with its modification time.
  function localFiles() {
    var found = {}, check = [home];
    while (check.length) {
      var folder = check.pop();
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = folder + '/' + name, stat = FS.stat(path);
        found[path] = stat;
        if (FS.isDir(stat.mode)) check.push(path);
      });
    }
    return found;
  }

  // The stored records (none where they cannot be read), read from now on.
  var reading = new Promise(function (done) {
    openDatabase(function (failure, opened) {
      if (failure) {
        console.warn('Quelmara: the files kept in this browser cannot be read: ' + failure);
        problem(refused);
        return done({});
      }
      database = opened;
      readStored(function (readFailure, records) {
        if (readFailure) console.warn('Quelmara: the files kept in this browser cannot be read: ' + readFailure);
        done(records || {});
      });
    });
  });
  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdirTree(home);
    addRunDependency('quelmara-files');
    reading.then(function (records) {
      try {
        putInFiles(records);
      } catch (failure) {
        console.warn('Quelmara: the files kept in this browser cannot be read: ' + failure);
      }
      if (typeof performance === 'object' && performance.mark) performance.mark('quelmara-files-read');
      removeRunDependency('quelmara-files');
    });
  }]);

  // One write at a time; a request during a write is done after it.
  var writing = false, again = false;
  Module.quelmaraWrites = 0;
  Module.quelmaraWriteFailures = 0;
  Module.quelmaraPersist = function () {
    if (!database) return;
    if (writing) { again = true; return; }
    var local = localFiles(), written = {};
    var changed = Object.keys(local).filter(function (path) { return stored[path] !== local[path].mtime.getTime(); });
    var removed = Object.keys(stored).filter(function (path) { return !local[path]; });
    if (!changed.length && !removed.length) return;
    writing = true;
    var transaction;
    try {
      transaction = database.transaction([storeName], 'readwrite');
      var files = transaction.objectStore(storeName);
      changed.forEach(function (path) {
        var stat = local[path], record = { timestamp: stat.mtime, mode: stat.mode };
        if (!FS.isDir(stat.mode)) record.contents = FS.readFile(path);
        files.put(record, path);
        written[path] = stat.mtime.getTime();
      });
      removed.forEach(function (path) { files.delete(path); });
      // Committed now, not when the page's task ends: the page may be about to go.
      if (transaction.commit) transaction.commit();
    } catch (failure) {
      return finished(failure);
    }
    transaction.oncomplete = function () {
      Object.keys(written).forEach(function (path) { stored[path] = written[path]; });
      removed.forEach(function (path) { delete stored[path]; });
      finished(null);
    };
    // A refused request aborts the whole transaction: its error is also the transaction's.
    transaction.onerror = function (event) { event.preventDefault(); };
    transaction.onabort = function () { finished(transaction.error || new Error('the write was cut short')); };
  };
  // Said once when writes start failing, and once when they work again.
  var failing = false;
  function finished(failure) {
    writing = false;
    if (failure) {
      Module.quelmaraWriteFailures += 1;
      if (!failing) console.warn('Quelmara: your files cannot be kept in this browser: ' + failure);
      problem(refused);
    } else {
      Module.quelmaraWrites += 1;
      if (failing) console.log('Quelmara: your files are kept in this browser again');
      problem(null);
    }
    failing = Boolean(failure);
    if (again) { again = false; Module.quelmaraPersist(); }
  }

  // Written as they change, right after a round has ended and been recorded (the program calls
  // this as a round ends; the write follows once the frame is done), and at once when the page is
  // hidden or goes (a reload, a closed tab).
  setInterval(Module.quelmaraPersist, writeEveryMs);
  Module.quelmaraRoundEnded = function () { setTimeout(Module.quelmaraPersist, 0); };
  addEventListener('pagehide', Module.quelmaraPersist);
  addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.quelmaraPersist();
  });
})();
