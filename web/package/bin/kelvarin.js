#!/usr/bin/env node
// Kelvarin for node: speaks UCI on standard input and output, as the native
// engine does, so that a chess GUI can run it as an engine; `kelvarin bench`
// and the engine's other arguments work as natively. KELVARIN_FLAVOUR picks
// threads or single (default: threads).
import { createInterface } from 'node:readline';
import { startEngine } from '../index.js';

const engine = await startEngine({
  flavour: process.env.KELVARIN_FLAVOUR || 'auto',
  arguments: process.argv.slice(2),
  onError: line => process.stderr.write(line + '\n'),
});
engine.listen(line => process.stdout.write(line + '\n'));
if (process.argv.length <= 2) {
  const input = createInterface({ input: process.stdin, crlfDelay: Infinity });
  input.on('line', line => engine.send(line));
  input.on('close', () => engine.endInput());
}
const code = await engine.exited;
process.exit(code ?? 1);
