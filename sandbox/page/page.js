// Starts freeplay in the page: checks that the browser can draw it, waits until no other tab of
// the page runs the trainer, loads the program with a progress bar, and gives the page's console
// a way in (quelmara.run).
(function () {
  var loading = document.getElementById('loading');
  var what = document.getElementById('what');
  var bar = document.getElementById('bar');
  var fill = document.getElementById('fill');
  var problem = document.getElementById('problem');
  var notice = document.getElementById('notice');
  var stopped = false;

  // Where the page's own lines must go to be seen: a canvas gone fullscreen (the window sized to
  // the whole screen) shows only what is inside its fullscreen element.
  function onTop(element) {
    var shown = document.fullscreenElement || document.body;
    if (element.parentElement !== shown) shown.appendChild(element);
  }
  document.addEventListener('fullscreenchange', function () {
    if (!notice.hidden) onTop(notice);
    if (!loading.hidden) onTop(loading);
  });
  function fail(title, text) {
    onTop(loading);
    what.textContent = title;
    problem.textContent = text;
    problem.hidden = false;
    bar.hidden = true;
    loading.hidden = false;
  }
  function stop(reason) {
    if (stopped) return;
    stopped = true;
    fail('The trainer stopped', String(reason));
  }
  // A line over the page, for what the player must know while playing (nothing: none).
  function say(text) {
    if (text) onTop(notice);
    notice.textContent = text || '';
    notice.hidden = !text;
  }
  function progress(share) {
    fill.style.width = Math.round(Math.min(1, Math.max(0, share)) * 100) + '%';
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    fail('This browser cannot draw the trainer',
         'The trainer draws its 3D view with WebGL 2, which this browser does not offer or has turned off. ' +
         'Any current Chrome, Edge, Firefox or Safari has it; check that hardware acceleration is on.');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    fail('This browser cannot run the trainer', 'The trainer is a WebAssembly program, which this browser does not run.');
    return;
  }

  // The program's code, fetched with its progress shown (most of what the page loads).
  function instantiate(imports, done) {
    fetch('freeplay.wasm').then(function (response) {
      if (!response.ok) throw new Error('freeplay.wasm: ' + response.status + ' ' + response.statusText);
      var total = Number(response.headers.get('Content-Length')) || 0;
      var reader = response.body.getReader();
      var parts = [], received = 0;
      function read() {
        return reader.read().then(function (step) {
          if (step.done) return;
          parts.push(step.value);
          received += step.value.length;
          if (total) progress(0.9 * received / total);
          return read();
        });
      }
      return read().then(function () {
        var bytes = new Uint8Array(received), at = 0;
        parts.forEach(function (part) { bytes.set(part, at); at += part.length; });
        what.textContent = 'Starting the trainer…';
        return WebAssembly.instantiate(bytes, imports);
      });
    }).then(function (made) {
      progress(1);
      done(made.instance, made.module);
    }).catch(function (failure) {
      fail('The trainer could not be loaded', String(failure));
    });
    return {};
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    instantiateWasm: instantiate,
    onAbort: stop,
    // Called by the files' side (pre.js) when the browser refuses to keep them, and when it keeps
    // them again (null).
    quelmaraStorageProblem: say,
    // Called by the program once its first frame is drawn.
    quelmaraFirstFrame: function () {
      loading.hidden = true;
      window.quelmara.frames = true;
      document.getElementById('canvas').focus();
    }
  };
  // A trap in the program (a fault in its code) ends it: said on the page, not only in the console.
  window.addEventListener('error', function (event) {
    if (event.error instanceof WebAssembly.RuntimeError) stop(event.error);
  });

  // The page's console: a line runs at the start of the next frame, as if typed in the console
  // window. A line longer than the console takes is refused here, before it is copied into the
  // program, with the console's own words.
  window.quelmara = {
    frames: false,
    run: function (line) {
      var text = String(line);
      var bytes = new TextEncoder().encode(text).length;
      var limit = window.Module.ccall('quelmara_console_line_limit', 'number', [], []);
      if (bytes > limit) {
        console.log('Console line of ' + bytes + ' bytes refused: a line may hold at most ' + limit + ' bytes');
        return;
      }
      try {
        window.Module.ccall('quelmara_console_line', null, ['string'], [text]);
      } catch (failure) {
        if (failure instanceof WebAssembly.RuntimeError) stop(failure);
        throw failure;
      }
    }
  };

  function start() {
    var program = document.createElement('script');
    program.src = 'freeplay.js';
    program.onerror = function () { fail('The trainer could not be loaded', 'freeplay.js is missing from this page.'); };
    document.body.appendChild(program);
  }

  // One tab at a time runs the trainer, so that two never write the same files over each other:
  // another tab waits, saying why, and starts once it is the only one.
  if (!navigator.locks) return start();
  navigator.locks.request('quelmara-trainer', { ifAvailable: true }, function (lock) {
    if (lock) {
      start();
      return new Promise(function () {});  // held for as long as the page
    }
    what.textContent = 'The trainer is open in another tab';
    bar.hidden = true;
    problem.textContent = 'Close it, or play there: this tab starts the trainer, with your rounds, once it is the only one.';
    problem.hidden = false;
    return navigator.locks.request('quelmara-trainer', function () {
      problem.hidden = true;
      bar.hidden = false;
      what.textContent = 'Loading the trainer…';
      start();
      return new Promise(function () {});
    });
  });
})();
