// Reading what the engine writes: its search reports and the table `eval`
// prints. Pure functions of text, so that they run under node's test runner
// as well as in the page.
import { Chess } from 'chess.js';

const NUMBER_FIELDS = new Set(['depth', 'seldepth', 'multipv', 'nodes', 'nps', 'hashfull', 'time', 'tbhits', 'currmovenumber']);

// One `info` line as an object, or null for any other line. Scores stay as
// the engine gives them, from the side to move's view.
export function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = {};
  for (let i = 1; i < words.length; ++i) {
    const word = words[i];
    if (NUMBER_FIELDS.has(word)) {
      const value = Number(words[i + 1]);
      if (Number.isFinite(value)) info[word] = value;
      ++i;
    } else if (word === 'score') {
      const kind = words[i + 1];
      const value = Number(words[i + 2]);
      if ((kind === 'cp' || kind === 'mate') && Number.isFinite(value)) info.score = { kind, value };
      i += 2;
      if (info.score && (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound')) info.score.bound = words[++i];
    } else if (word === 'wdl') {
      const wdl = words.slice(i + 1, i + 4).map(Number);
      if (wdl.length === 3 && wdl.every(Number.isFinite)) info.wdl = wdl;
      i += 3;
    } else if (word === 'currmove') {
      info.currmove = words[++i];
    } else if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    } else if (word === 'string') {
      info.string = line.trim().slice(line.trim().indexOf('string') + 'string'.length).trim();
      break;
    }
  }
  return info;
}

// A search's line is one to show when it has a score and a move (or is the
// report of a position with no move at all, mate or stalemate).
export function isLine(info) {
  return info !== null && info.score !== undefined && info.depth !== undefined && info.string === undefined;
}

// The score from White's view, as a player reads it: pawns with a sign, or
// "#N" for a mate in N moves (negative when Black mates).
export function scoreText(score, whiteToMove) {
  const sign = whiteToMove ? 1 : -1;
  let bound = '';
  if (score.bound) bound = (score.bound === 'lowerbound') === whiteToMove ? '≥' : '≤';
  if (score.kind === 'mate') {
    if (score.value === 0) return 'mate';
    return `${bound}#${sign * score.value}`;
  }
  const pawns = (sign * score.value) / 100;
  return `${bound}${pawns > 0 ? '+' : ''}${pawns.toFixed(2)}`;
}

// Win, draw and loss in permille from White's view.
export function whiteWdl(wdl, whiteToMove) {
  return whiteToMove ? wdl : [wdl[2], wdl[1], wdl[0]];
}

// Nodes per second in the units a reader takes in at a glance.
export function rateText(nps) {
  if (nps >= 1e6) return `${(nps / 1e6).toFixed(2)} Mn/s`;
  if (nps >= 1e3) return `${(nps / 1e3).toFixed(0)} kn/s`;
  return `${nps} n/s`;
}

// The engine's moves (e2e4, e7e8q) played out from a FEN as numbered SAN,
// up to the first that is not legal there.
export function pvSan(fen, pv) {
  const game = new Chess(fen);
  const parts = [];
  for (const move of pv) {
    const number = game.moveNumber();
    const white = game.turn() === 'w';
    let played;
    try {
      played = game.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
    } catch {
      break;
    }
    if (white) parts.push(`${number}. ${played.san}`);
    else parts.push(parts.length === 0 ? `${number}... ${played.san}` : played.san);
  }
  return parts.join(' ');
}

const FEN_LINE = /^[1-8pnbrqkPNBRQK]+(\/[1-8pnbrqkPNBRQK]+){7} [wb] /;
const TABLE_HEAD = /^\s+White\s+Black\s+White - Black\s*$/;
const TERM_ROW = /^(\S.*?)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s*$/;
const NOTE_ROW = /^(\S.*?)\s{2,}(\S.*)$/;
const RESULT = /^eval = (-?\d+)\s*$/;

// Collects the lines `eval` prints (the board, its FEN, the table of terms,
// the notes below it and `eval = N`) into one record, handed back by the
// line that ends it. Other lines between them are left alone.
export class EvalReader {
  #fen = null;
  #record = null;

  // The finished record when this line ends one, otherwise null.
  feed(line) {
    if (FEN_LINE.test(line)) {
      this.#fen = line.trim();
      return null;
    }
    if (TABLE_HEAD.test(line)) {
      this.#record = { fen: this.#fen, terms: [], notes: [], value: null };
      return null;
    }
    const record = this.#record;
    if (record === null) return null;
    const result = RESULT.exec(line);
    if (result) {
      record.value = Number(result[1]);
      this.#record = null;
      return record;
    }
    const term = TERM_ROW.exec(line);
    if (term) {
      const [white, black, diff] = [0, 1, 2].map(k => [Number(term[2 + 2 * k]), Number(term[3 + 2 * k])]);
      record.terms.push({ name: term[1], white, black, diff });
      return null;
    }
    const note = NOTE_ROW.exec(line);
    if (note && !line.startsWith('term ') && !line.startsWith('info ')) record.notes.push({ label: note[1], text: note[2] });
    return null;
  }
}
