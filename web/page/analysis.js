// The page's side of the conversation with the engine: it keeps the
// engine's position and options in step with the board, starts and stops
// the infinite search, and sorts what the engine says into lines, the
// evaluation's table and messages.
import { parseInfo, isLine, EvalReader } from './uci.js';

const LOG_LINES = 500;

export class Analysis {
  #engine;
  #handlers;
  #evalReader = new EvalReader();
  #options = new Map(); // the engine's options as its reply to `uci` lists them
  #changed = new Map(); // options set since the last command to the engine
  #position = null; // none until the page sets one
  #sentPosition = null;
  #wanted = false; // the player wants the engine to think
  #searches = 0; // searches started whose `bestmove` has not come yet
  #lines = [];
  #waiters = [];
  #name = 'the engine';
  #log = []; // the latest lines each way, for the player to look at

  // handlers: lines(lines, running, searching), evaluation(record), message(text).
  constructor(engine, handlers) {
    this.#engine = engine;
    this.#handlers = handlers;
    engine.listen(line => this.#hear(line));
  }

  get flavour() {
    return this.#engine.flavour;
  }

  // The name the engine gives itself in its reply to `uci`.
  get name() {
    return this.#name;
  }

  // The latest lines sent ('> ') and heard ('< '), oldest first.
  get log() {
    return this.#log;
  }

  get running() {
    return this.#wanted;
  }

  // The engine's option by name: {type, default, min, max}, or undefined.
  option(name) {
    return this.#options.get(name);
  }

  // Introduces the page to the engine and asks for win/draw/loss figures
  // with each score.
  async open() {
    const uciok = this.#next(line => line === 'uciok');
    this.#send('uci');
    await uciok;
    this.#send('setoption name UCI_AnalyseMode value true');
    if (this.#options.has('UCI_ShowWDL')) this.#send('setoption name UCI_ShowWDL value true');
    await this.ready();
  }

  // Resolves once the engine has taken every command sent so far.
  async ready() {
    const readyok = this.#next(line => line === 'readyok');
    this.#send('isready');
    await readyok;
  }

  // fen: the position the game started from; moves: the moves since, in
  // the engine's notation, so that it sees repetitions.
  setPosition(fen, moves) {
    this.#position = `position fen ${fen}` + (moves.length ? ` moves ${moves.join(' ')}` : '');
    this.#lines = [];
    this.#handlers.lines(this.#lines, this.#wanted, this.#searches > 0);
    this.#sync();
  }

  setOption(name, value) {
    this.#changed.set(name, String(value));
    this.#sync();
  }

  start() {
    this.#wanted = true;
    this.#sync();
  }

  stop() {
    this.#wanted = false;
    if (this.#searches > 0) this.#send('stop');
    this.#handlers.lines(this.#lines, false, this.#searches > 0);
  }

  async quit() {
    await this.#engine.quit();
  }

  // Brings the engine to the page's position and options and, when the
  // player wants it, sets it thinking again. A search under way is stopped
  // first; the engine keeps the commands after it until that search has
  // answered.
  #sync() {
    const send = command => this.#send(command);
    if (this.#searches > 0) send('stop');
    const sizes = this.#changed.has('Hash') || this.#changed.has('Threads');
    for (const [name, value] of this.#changed) send(`setoption name ${name} value ${value}`);
    this.#changed.clear();
    if (sizes) send('isready');
    if (this.#position !== null && this.#position !== this.#sentPosition) {
      send(this.#position);
      send('eval');
      this.#sentPosition = this.#position;
    }
    if (this.#wanted) {
      this.#lines = [];
      send('go infinite');
      ++this.#searches;
    }
  }

  #note(line) {
    this.#log.push(line);
    if (this.#log.length > LOG_LINES) this.#log.splice(0, this.#log.length - LOG_LINES);
  }

  #send(command) {
    this.#note(`> ${command}`);
    this.#engine.send(command);
  }

  #hear(line) {
    this.#note(`< ${line}`);
    for (const waiter of this.#waiters.filter(w => w.test(line))) {
      this.#waiters.splice(this.#waiters.indexOf(waiter), 1);
      waiter.resolve(line);
    }
    if (line.startsWith('id name ')) {
      this.#name = line.slice('id name '.length);
      return;
    }
    if (line.startsWith('option name ')) {
      this.#learnOption(line);
      return;
    }
    if (line.startsWith('bestmove')) {
      this.#searches = Math.max(0, this.#searches - 1);
      if (this.#searches === 0) this.#handlers.lines(this.#lines, this.#wanted, this.#searches > 0);
      return;
    }
    const info = parseInfo(line);
    if (info !== null) {
      if (info.string !== undefined) this.#handlers.message(info.string);
      // Only the latest search's reports count: those of a stopped one may
      // still be on their way.
      else if (this.#searches === 1 && isLine(info)) this.#takeLine(info);
      return;
    }
    const record = this.#evalReader.feed(line);
    if (record !== null) this.#handlers.evaluation(record);
  }

  #takeLine(info) {
    this.#lines[(info.multipv ?? 1) - 1] = info;
    this.#handlers.lines(this.#lines, this.#wanted, this.#searches > 0);
  }

  #learnOption(line) {
    const match = /^option name (.+?) type (\S+)(.*)$/.exec(line);
    if (!match) return;
    const option = { type: match[2] };
    for (const field of ['default', 'min', 'max']) {
      const value = new RegExp(`\\b${field} (\\S+)`).exec(match[3]);
      if (value) option[field] = field === 'default' ? value[1] : Number(value[1]);
    }
    this.#options.set(match[1], option);
  }

  #next(test) {
    return new Promise(resolve => this.#waiters.push({ test, resolve }));
  }
}
