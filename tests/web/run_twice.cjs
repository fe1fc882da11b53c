// Runs the browser build's freeplay.js in node twice in one process, over the same in-memory
// files: first with the arguments before "--then", then with those after it. Prints what each run
// printed on standard output, the second after a line "--then", and ends with the first failing
// run's exit status.
//   node run_twice.js FREEPLAY_JS ARGS... --then ARGS...
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [script, ...rest] = process.argv.slice(2);
const split = rest.indexOf('--then');
if (!script || split < 0) {
  console.error('usage: node run_twice.js FREEPLAY_JS ARGS... --then ARGS...');
  process.exit(2);
}
const runs = [rest.slice(0, split), rest.slice(split + 1)];
const statuses = [];

// The program reads the object named Module for its settings; wrapping its text in a function
// that takes one hands it ours.
const Module = {
  noInitialRun: true,
  print: (line) => process.stdout.write(line + '\n'),
  printErr: (line) => process.stderr.write(line + '\n'),
  onRuntimeInitialized() {
    runs.forEach((args, index) => {
      if (index > 0) process.stdout.write('--then\n');
      process.exitCode = 0;
      Module.callMain(args);
      statuses.push(process.exitCode || 0);
    });
    process.exitCode = statuses.find((status) => status !== 0) || 0;
  },
};
const file = path.resolve(script);
const code = fs.readFileSync(file, 'utf8');
const program = vm.runInThisContext(
    '(function (Module, require, __filename, __dirname) {' + code + '\n})', {filename: file});
program(Module, require, file, path.dirname(file));
