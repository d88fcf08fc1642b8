// The engine's Worker in a browser (a classic worker): loads the flavour the
// first message names, then takes UCI lines by postMessage and posts every
// line the engine writes, in order.
'use strict';

let engine = null;
const waiting = [];

function deliver(message) {
  if (message.type === 'line') engine.send(message.line);
  else if (message.type === 'end') engine.endInput();
}

self.onmessage = event => {
  const message = event.data;
  if (message.type !== 'start') {
    if (engine) deliver(message);
    else waiting.push(message);
    return;
  }
  importScripts(message.script);
  KelvarinModule({
    arguments: message.arguments,
    kelvarinCores: message.cores,
    mainScriptUrlOrBlob: message.script,
    locateFile: file => new URL(file, message.script).href,
    print: line => postMessage({ type: 'line', line }),
    printErr: line => postMessage({ type: 'error', line }),
    onExit: code => postMessage({ type: 'exit', code }),
  }).then(
    module => {
      engine = module;
      postMessage({ type: 'ready' });
      for (const early of waiting.splice(0)) deliver(early);
    },
    problem => postMessage({ type: 'failed', message: String(problem) }),
  );
};
