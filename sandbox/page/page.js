// Starts freeplay in the page: checks that the browser can draw it, loads the program with a
// progress bar, and gives the page's console a way in (quelmara.run).
(function () {
  var loading = document.getElementById('loading');
  var what = document.getElementById('what');
  var bar = document.getElementById('bar');
  var fill = document.getElementById('fill');
  var problem = document.getElementById('problem');

  function fail(title, text) {
    what.textContent = title;
    problem.textContent = text;
    problem.hidden = false;
    bar.hidden = true;
    loading.hidden = false;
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
    onAbort: function (reason) { fail('The trainer stopped', String(reason)); },
    // Called by the program once its first frame is drawn.
    quelmaraFirstFrame: function () {
      loading.hidden = true;
      window.quelmara.frames = true;
      document.getElementById('canvas').focus();
    }
  };
  // The page's console: a line runs at the start of the next frame, as if typed in the console window.
  window.quelmara = {
    frames: false,
    run: function (line) { window.Module.ccall('quelmara_console_line', null, ['string'], [line]); }
  };

  var program = document.createElement('script');
  program.src = 'freeplay.js';
  program.onerror = function () { fail('The trainer could not be loaded', 'freeplay.js is missing from this page.'); };
  document.body.appendChild(program);
})();
