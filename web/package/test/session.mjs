// What the package's tests share: where the built package is, and a UCI
// session with a program over its standard input and output, whose steps
// wait for the line that ends each answer (no timing).
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
export const packageFolder = path.resolve(process.env.KELVARIN_PACKAGE ?? path.join(here, '../../../build-web/package'));
export const packageBin = path.join(packageFolder, 'bin/kelvarin.js');
export const flavours = ['threads', 'single'];

export async function importPackage() {
  return import(path.join(packageFolder, 'index.js'));
}

// Lines heard from an engine, and waits for one that passes a test.
export class Lines {
  constructor() {
    this.all = [];
    this.waiters = [];
  }
  add(line) {
    this.all.push(line);
    this.waiters = this.waiters.filter(waiter => !waiter(line));
  }
  // Resolves with the lines from now up to the first that passes `done`.
  until(done) {
    const from = this.all.length;
    return new Promise(resolve => {
      this.waiters.push(line => {
        if (!done(line)) return false;
        resolve(this.all.slice(from));
        return true;
      });
    });
  }
}

// A program that speaks UCI on its standard streams: the native engine, or
// the package's command.
export function startProgram(command, args, environment = {}) {
  const child = spawn(command, args, { env: { ...process.env, ...environment }, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = new Lines();
  let rest = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', text => {
    const parts = (rest + text).split('\n');
    rest = parts.pop();
    for (const line of parts) lines.add(line);
  });
  // 'close', not 'exit': by then every byte of the output has been read.
  const ended = new Promise(resolve => child.on('close', code => resolve(code)));
  return {
    lines,
    ended,
    send: text => child.stdin.write(text + '\n'),
    // Sends the line and resolves with the answer, up to the line that ends it.
    ask: (text, done) => {
      const answer = lines.until(done);
      child.stdin.write(text + '\n');
      return answer;
    },
    close: () => child.stdin.end(),
  };
}

export const isBestMove = line => line.startsWith('bestmove');
