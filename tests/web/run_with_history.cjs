// Runs the browser build's freeplay.js once in node with a history file of the disk: the file (if
// it exists) is copied into the in-memory files first and back out once the run has ended, and
// the program's standard input is the given file's text.
//   node run_with_history.cjs FREEPLAY_JS INPUT_FILE HISTORY_FILE ARGS...
// The program gets ARGS and "--history" with the history's in-memory path; it prints to standard
// output, and node ends with its exit status.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [script, inputFile, historyFile, ...args] = process.argv.slice(2);
if (!script || !inputFile || !historyFile) {
  console.error('usage: node run_with_history.cjs FREEPLAY_JS INPUT_FILE HISTORY_FILE ARGS...');
  process.exit(2);
}
const inMemory = '/history.sqlite';
const input = fs.readFileSync(inputFile);
let next = 0;

const Module = {
  noInitialRun: true,
  print: (line) => process.stdout.write(line + '\n'),
  printErr: (line) => process.stderr.write(line + '\n'),
  stdin: () => (next < input.length ? input[next++] : null),
  onRuntimeInitialized() {
    if (fs.existsSync(historyFile)) Module.FS.writeFile(inMemory, fs.readFileSync(historyFile));
    process.exitCode = 0;
    Module.callMain([...args, '--history', inMemory]);
    const status = process.exitCode || 0;
    fs.writeFileSync(historyFile, Module.FS.readFile(inMemory));
    process.exitCode = status;
  },
};
const file = path.resolve(script);
const code = fs.readFileSync(file, 'utf8');
const program = vm.runInThisContext(
    '(function (Module, require, __filename, __dirname) {' + code + '\n})', {filename: file});
program(Module, require, file, path.dirname(file));
