// Starts Kelvarin, a UCI chess engine built as WebAssembly, in a Web Worker
// (browser) or a worker thread (node), and hands back an object that takes
// UCI lines and tells every line the engine writes.

const inNode = typeof process === 'object' && typeof process.versions?.node === 'string';

// Threads need SharedArrayBuffer: in a browser only on a page served
// cross-origin isolated, always under node.
function threadsUsable() {
  if (inNode) return true;
  return globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
}

async function coreCount() {
  if (!inNode) return Math.max(1, globalThis.navigator?.hardwareConcurrency ?? 1);
  const os = await import('node:os');
  return Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length);
}

function chooseFlavour(asked) {
  if (asked === undefined || asked === 'auto') return threadsUsable() ? 'threads' : 'single';
  if (asked !== 'threads' && asked !== 'single') throw new TypeError(`flavour must be 'auto', 'threads' or 'single', not '${asked}'`);
  if (asked === 'threads' && !threadsUsable())
    throw new Error('the threads flavour needs SharedArrayBuffer: serve the page cross-origin isolated, or ask for single');
  return asked;
}

// The two kinds of worker behind one face: post a message, hear messages,
// hear the end.
async function startWorker(script, start) {
  if (inNode) {
    const { Worker } = await import('node:worker_threads');
    const { fileURLToPath } = await import('node:url');
    const worker = new Worker(new URL('dist/node-worker.cjs', import.meta.url), {
      workerData: { ...start, script: fileURLToPath(script) },
    });
    return {
      post: message => worker.postMessage(message),
      onMessage: handle => worker.on('message', handle),
      onEnd: handle => {
        worker.on('exit', code => handle(code));
        worker.on('error', problem => handle(1, problem));
      },
      terminate: () => worker.terminate(),
    };
  }
  const worker = new Worker(new URL('../worker.js', script));
  const ends = [];
  worker.onerror = event => {
    event.preventDefault();
    for (const handle of ends) handle(1, new Error(event.message));
  };
  worker.postMessage({ type: 'start', ...start, script: script.href });
  return {
    post: message => worker.postMessage(message),
    onMessage: handle => {
      worker.onmessage = event => handle(event.data);
    },
    onEnd: handle => ends.push(handle),
    terminate: () => {
      worker.terminate();
      for (const handle of ends) handle(null);
    },
  };
}

export async function startEngine(options = {}) {
  const flavour = chooseFlavour(options.flavour);
  const base = options.baseUrl ? new URL(options.baseUrl, globalThis.location?.href) : new URL('.', import.meta.url);
  const script = new URL(`dist/${flavour}/kelvarin.js`, base);
  const worker = await startWorker(script, {
    arguments: options.arguments ?? [],
    cores: await coreCount(),
  });

  const listeners = new Set();
  const unheard = [];  // lines written before anyone listened
  let exitCode;
  let ended = false;
  let resolveExit;
  const exited = new Promise(resolve => (resolveExit = resolve));
  let started;
  const end = code => {
    if (ended) return;
    ended = true;
    exitCode = code;
    resolveExit(code);
    // A command line such as --version may end the engine before it says it is ready.
    started();
  };

  const ready = new Promise((resolve, reject) => {
    started = resolve;
    worker.onMessage(message => {
      switch (message.type) {
        case 'ready':
          resolve();
          break;
        case 'failed':
          reject(new Error(`the engine could not start: ${message.message}`));
          break;
        case 'line':
          if (listeners.size === 0) unheard.push(message.line);
          for (const listener of listeners) listener(message.line);
          break;
        case 'error':
          (options.onError ?? (line => console.error(line)))(message.line);
          break;
        case 'exit':
          end(message.code);
          // Every line came before this message: the worker has no more to say.
          worker.terminate();
          break;
      }
    });
    worker.onEnd((code, problem) => {
      if (problem) reject(problem);
      end(exitCode ?? code);
    });
  });
  await ready;

  return {
    flavour,
    listen(listener) {
      listeners.add(listener);
      if (listeners.size === 1) for (const line of unheard.splice(0)) listener(line);
      return () => listeners.delete(listener);
    },
    send(text) {
      if (ended) return;
      for (const line of String(text).split(/\r?\n/)) {
        if (line !== '') worker.post({ type: 'line', line });
      }
    },
    endInput() {
      if (!ended) worker.post({ type: 'end' });
    },
    async quit() {
      this.send('quit');
      return exited;
    },
    terminate() {
      worker.terminate();
      end(null);
    },
    exited,
  };
}
