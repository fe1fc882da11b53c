// The page's side of freeplay (compiled into freeplay.js with --pre-js): the user's files in an
// IndexedDB-backed folder, read before the program starts and written through on request.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  // Where freeplay keeps the user's files (its HOME: the configuration under .config, the round
  // history under .local/share).
  var home = '/home/web_user';
  // Only a browser has IndexedDB; elsewhere (node, in the tests) the files stay in memory.
  if (typeof indexedDB === 'undefined') return;
  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdirTree(home);
    FS.mount(IDBFS, {}, home);
    addRunDependency('quelmara-files');
    FS.syncfs(true, function (failure) {
      if (failure) console.warn('Quelmara: the files kept in this browser cannot be read: ' + failure);
      removeRunDependency('quelmara-files');
    });
  }]);
  // One write at a time; a request during a write is done after it.
  var writing = false, again = false;
  Module.quelmaraWrites = 0;
  Module.quelmaraPersist = function () {
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (failure) {
      writing = false;
      if (failure) console.warn('Quelmara: your files cannot be kept in this browser: ' + failure);
      else Module.quelmaraWrites += 1;
      if (again) { again = false; Module.quelmaraPersist(); }
    });
  };
})();
