// The engine's worker thread under node: the same messages as the browser's
// Worker (worker.js), over the thread's port. Node's fetch() cannot read a
// file, so the module is handed its WebAssembly as bytes.
'use strict';

const { parentPort, workerData } = require('node:worker_threads');
const { readFileSync } = require('node:fs');

const KelvarinModule = require(workerData.script);
KelvarinModule({
  arguments: workerData.arguments,
  kelvarinCores: workerData.cores,
  wasmBinary: readFileSync(workerData.script.replace(/\.js$/, '.wasm')),
  print: line => parentPort.postMessage({ type: 'line', line }),
  printErr: line => parentPort.postMessage({ type: 'error', line }),
  onExit: code => parentPort.postMessage({ type: 'exit', code }),
  // Not process.exit(), after which node may drop the lines just posted: the
  // starter ends the thread once it has the exit message.
  quit: (code, status) => {
    throw status;
  },
}).then(
  engine => {
    parentPort.on('message', message => {
      if (message.type === 'line') engine.send(message.line);
      else if (message.type === 'end') engine.endInput();
    });
    parentPort.postMessage({ type: 'ready' });
  },
  problem => parentPort.postMessage({ type: 'failed', message: String(problem) }),
);
