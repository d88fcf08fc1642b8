// The engine's input, as the page or node gives it: send(text) hands over
// lines (a text without a final newline is one whole line), endInput() says
// that no more come. Both copy the bytes into the engine's memory at once, on
// the thread that calls them, which never waits for the engine.
Module['send'] = function (text) {
  if (!text.endsWith('\n')) text += '\n';
  const size = lengthBytesUTF8(text) + 1;
  const bytes = _malloc(size);
  stringToUTF8(text, bytes, size);
  _kelvarin_input(bytes, size - 1);
  _free(bytes);
  wakeEngine();
};
Module['endInput'] = function () {
  _kelvarin_input_end();
  wakeEngine();
};
// Without threads the engine, waiting for input, has handed the event loop a
// promise to resolve.
function wakeEngine() {
  const wake = Module['kelvarinWake'];
  Module['kelvarinWake'] = null;
  if (wake) wake();
}

// Without threads, main() gives up its turn by Asyncify's unwinding, after
// which the runtime no longer waits for its return: it comes back from a
// later rewinding that ends without unwinding again, and the program ends
// there as after any return from main().
if (typeof Asyncify === 'object' && typeof Fibers === 'object') {
  let unwindings = 0;
  const startUnwinding = Asyncify.setDataRewindFunc;
  Asyncify.setDataRewindFunc = function (data) {
    ++unwindings;
    return startUnwinding(data);
  };
  const rewind = Asyncify.doRewind;
  Asyncify.doRewind = function (data) {
    const before = unwindings;
    const result = rewind(data);
    if (unwindings === before && !runtimeExited) {
      // The unwindings left their marks that the runtime must wait; it need not now.
      runtimeKeepaliveCounter = 0;
      try {
        exit(result);
      } catch (status) {
        if (!(status instanceof ExitStatus)) throw status;
      }
    }
    return result;
  };
}
