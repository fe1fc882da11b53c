// Starts freeplay in the page: checks that the browser can draw it, fetches and compiles the
// program's code at once (while it waits until no other tab of the page runs the trainer, and
// while freeplay.js loads), with a progress bar, and gives the page's console a way in
// (quelmara.run). Served, it lets the service worker keep the page for offline play once it plays.
//
// The same script runs in the single-file page, quelmara.html, which the build makes with
// everything inside: there the code and freeplay.js come from the page's own inert script
// elements instead of the server (freeplay-wasm, freeplay-js).
//
// The way to the first frame is marked with performance marks (quelmara-*), for bench/page_load.mjs.
(function () {
  function mark(name) {
    if (window.performance && performance.mark) performance.mark('quelmara-' + name);
  }
  mark('page');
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

  if (typeof WebAssembly !== 'object' || !WebAssembly.compileStreaming || typeof DecompressionStream !== 'function') {
    fail('This browser cannot run the trainer',
         'The trainer is a WebAssembly program, packed, which this browser cannot unpack and run. ' +
         'Any Chrome, Edge, Firefox or Safari of 2023 or later can.');
    return;
  }

  // The page's own copy of the program, in the single-file page (null: served, from the server).
  var inlineWasm = document.getElementById('freeplay-wasm');
  var inlineProgram = document.getElementById('freeplay-js');

  // The program's code, packed with gzip (freeplay.wasm.gz): fetched, unpacked and compiled as
  // its bytes arrive, with its progress shown (it is most of what the page loads). Compiled from a
  // response of our own, typed as WebAssembly, so that any static host serves it, whatever type
  // it gives the file.
  function compile() {
    var source = inlineWasm
      ? fetch('data:application/octet-stream;base64,' + inlineWasm.textContent.trim())
      : fetch('freeplay.wasm.gz');
    return source.then(function (response) {
      if (!response.ok) throw new Error('freeplay.wasm.gz: ' + response.status + ' ' + response.statusText);
      var total = inlineWasm ? inlineWasm.textContent.length * 3 / 4 : Number(response.headers.get('Content-Length'));
      var received = 0;
      var counted = response.body.pipeThrough(new TransformStream({
        transform: function (chunk, output) {
          received += chunk.length;
          if (total) progress(0.9 * received / total);
          output.enqueue(chunk);
        }
      }));
      var code = counted.pipeThrough(new DecompressionStream('gzip'));
      return WebAssembly.compileStreaming(new Response(code, { headers: { 'Content-Type': 'application/wasm' } }));
    }).then(function (module) {
      mark('compiled');
      return module;
    });
  }
  var compiled = compile();
  // Said when the program asks for it; until then a failure waits there.
  compiled.catch(function () {});

  // Whether the browser can draw the trainer (WebGL 2), asked of a worker where it can answer: the
  // browser's first WebGL context readies its drawing, which may take a second or two, and there
  // it keeps the page's thread free for the code meanwhile; the program's own context is then
  // quick to make. Asked on the page's thread where the worker cannot tell.
  function canDrawHere() {
    return Boolean(document.createElement('canvas').getContext('webgl2'));
  }
  var drawing = new Promise(function (done) {
    var worker;
    try {
      var check = "postMessage(typeof OffscreenCanvas === 'function' && Boolean(new OffscreenCanvas(1, 1).getContext('webgl2')));";
      worker = new Worker(URL.createObjectURL(new Blob([check], { type: 'text/javascript' })));
    } catch (failure) {
      return done(canDrawHere());
    }
    worker.onmessage = function (event) {
      worker.terminate();
      done(event.data === true || canDrawHere());
    };
    worker.onerror = function (event) {
      event.preventDefault();
      worker.terminate();
      done(canDrawHere());
    };
  });
  drawing.then(function (can) {
    mark('checked');
    if (!can) {
      started = true;
      fail('This browser cannot draw the trainer',
           'The trainer draws its 3D view with WebGL 2, which this browser does not offer or has turned off. ' +
           'Any current Chrome, Edge, Firefox or Safari has it; check that hardware acceleration is on.');
    }
  });

  // The compiled code made into the program, with the imports freeplay.js gives it.
  function instantiate(imports, done) {
    compiled.then(function (module) {
      what.textContent = 'Starting the trainer…';
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        mark('instantiated');
        progress(1);
        done(instance, module);
      });
    }).catch(function (failure) {
      fail('The trainer could not be loaded', String(failure));
    });
    return {};
  }

  // Once the page plays, and served only: its service worker (service-worker.js), which keeps the
  // page's files for offline play. Never on a file page, nor in the single-file page.
  function keepForOffline() {
    if (inlineWasm || !('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch(function (failure) {
      console.warn('Quelmara: the page cannot be kept for offline play: ' + failure);
    });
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
      mark('first-frame');
      loading.hidden = true;
      window.quelmara.frames = true;
      document.getElementById('canvas').focus();
      setTimeout(keepForOffline, 0);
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

  // The program, once this tab may run it (and not where the browser cannot draw it).
  var started = false;
  function start() {
    if (started) return;
    started = true;
    mark('started');
    var program = document.createElement('script');
    if (inlineProgram) {
      program.textContent = inlineProgram.textContent;
      document.body.appendChild(program);
      return;
    }
    program.src = 'freeplay.js';
    program.onerror = function () { fail('The trainer could not be loaded', 'freeplay.js is missing from this page.'); };
    document.body.appendChild(program);
  }

  // One tab at a time runs the trainer, so that two never write the same files over each other:
  // another tab waits, saying why, and starts once it is the only one. A browser that offers no
  // locks to the page (or refuses them to a file page) starts it at once.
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
  }).catch(function (failure) {
    console.warn('Quelmara: no lock for this tab (' + failure + '); the trainer starts without one');
    start();
  });
})();
