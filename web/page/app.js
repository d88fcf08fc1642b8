// The analysis page: the board and the game on it, the boxes that load and
// show FEN and PGN, and the engine's lines, evaluation and settings.
import { Chessboard, FEN, INPUT_EVENT_TYPE, COLOR } from 'cm-chessboard/Chessboard.js';
import { Arrows, ARROW_TYPE } from 'cm-chessboard/extensions/arrows/Arrows.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/extensions/markers/Markers.js';
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from 'cm-chessboard/extensions/promotion-dialog/PromotionDialog.js';
import { Chess, DEFAULT_POSITION } from 'chess.js';
import { Analysis } from './analysis.js';
import { scoreText, whiteWdl, rateText, pvSan } from './uci.js';

const $ = id => document.getElementById(id);
const game = new Chess();
let startFen = DEFAULT_POSITION;
let analysis = null;

const board = new Chessboard($('board'), {
  position: FEN.start,
  assetsUrl: './node_modules/cm-chessboard/assets/',
  style: { cssClass: 'default', showCoordinates: true, animationDuration: 150 },
  extensions: [{ class: Arrows }, { class: Markers }, { class: PromotionDialog }],
});

// --- The game on the board -------------------------------------------------

function engineMoves() {
  return game.history({ verbose: true }).map(move => move.from + move.to + (move.promotion ?? ''));
}

// Shows the game's position everywhere and hands it to the engine. Only a
// move taken back is animated: a dragged move is already on the board, and a
// loaded position is best shown at once.
function positionChanged(animated = false) {
  board.setPosition(game.fen(), animated);
  board.removeArrows();
  board.removeMarkers(MARKER_TYPE.square);
  const last = game.history({ verbose: true }).at(-1);
  if (last) {
    board.addMarker(MARKER_TYPE.square, last.from);
    board.addMarker(MARKER_TYPE.square, last.to);
  }
  $('fen').value = game.fen();
  $('pgn').value = shownPgn();
  $('turn').textContent = gameState();
  if ($('eval-table').dataset.fen !== game.fen()) $('eval-table').replaceChildren();
  if (analysis) analysis.setPosition(startFen, engineMoves());
}

// The game's PGN without the tags chess.js fills with "unknown"; nothing
// for a game not begun.
function shownPgn() {
  const known = game.pgn().split('\n').filter(line => !/^\[\w+ "(\?|\?\?\?\?\.\?\?\.\?\?)"\]$/.test(line));
  if (game.history().length === 0 && known.join('\n') === '[Result "*"]\n *') return '';
  return known.join('\n').replace(/^\n+/, '');
}

function gameState() {
  const side = game.turn() === 'w' ? 'White' : 'Black';
  if (game.isCheckmate()) return `${side} is checkmated.`;
  if (game.isStalemate()) return `${side} is stalemated.`;
  if (game.isDraw()) return 'Drawn position.';
  return `${side} to move${game.inCheck() ? ', in check' : ''}.`;
}

function play(move) {
  try {
    game.move(move);
  } catch {
    return false;
  }
  positionChanged();
  return true;
}

function isPromotion(from, to) {
  const piece = game.get(from);
  return piece?.type === 'p' && (to[1] === '8' || to[1] === '1');
}

board.enableMoveInput(event => {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted:
      return game.get(event.squareFrom)?.color === game.turn();
    case INPUT_EVENT_TYPE.validateMoveInput: {
      const { squareFrom: from, squareTo: to } = event;
      const legal = game.moves({ square: from, verbose: true }).some(move => move.to === to);
      if (!legal) return false;
      if (!isPromotion(from, to)) return play({ from, to });
      board.showPromotionDialog(to, game.turn() === 'w' ? COLOR.white : COLOR.black, result => {
        if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) play({ from, to, promotion: result.piece[1] });
        else board.setPosition(game.fen());
      });
      return true;
    }
    default:
      return true;
  }
});

function say(text) {
  $('note').textContent = text;
}

// A FEN with its last fields left out, as EPD and many sites write it, gets
// their usual values.
function completeFen(text) {
  const fields = text.trim().split(/\s+/);
  const defaults = ['', 'w', '-', '-', '0', '1'];
  return fields.length >= 2 && fields.length < 6 ? [...fields, ...defaults.slice(fields.length)].join(' ') : fields.join(' ');
}

$('fen-load').addEventListener('click', () => {
  const fen = completeFen($('fen').value);
  try {
    game.load(fen);
  } catch (error) {
    say(`Not a position: ${error.message}`);
    return;
  }
  startFen = game.fen();
  say('');
  positionChanged();
});

$('pgn-load').addEventListener('click', () => {
  const loaded = new Chess();
  try {
    loaded.loadPgn($('pgn').value);
  } catch (error) {
    say(`Not a game: ${error.message}`);
    return;
  }
  game.loadPgn($('pgn').value);
  startFen = game.history({ verbose: true })[0]?.before ?? game.fen();
  say('');
  positionChanged();
});

$('new-game').addEventListener('click', () => {
  game.reset();
  startFen = DEFAULT_POSITION;
  say('');
  positionChanged();
});

$('take-back').addEventListener('click', () => {
  if (game.undo()) positionChanged(true);
});

$('flip').addEventListener('click', () => {
  board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white);
});

// --- The engine's lines ----------------------------------------------------

// The engine may report many times a frame: only the latest report is drawn,
// once per frame.
let shownLines = null;
let drawQueued = false;

function showLines(lines, running, searching) {
  shownLines = { lines: lines.slice(), running, searching, fen: game.fen() };
  if (drawQueued) return;
  drawQueued = true;
  requestAnimationFrame(() => {
    drawQueued = false;
    drawLines(shownLines);
  });
}

// The state goes on the page with the figures it belongs to, in one frame.
function drawLines({ lines, running, searching, fen }) {
  $('toggle').textContent = running ? 'Stop' : 'Analyse';
  $('toggle').setAttribute('aria-pressed', String(running));
  document.body.dataset.analysing = String(running);
  document.body.dataset.searching = String(searching);
  const whiteToMove = fen.split(' ')[1] === 'w';
  const first = lines[0];
  $('depth').textContent = first ? `${first.depth}/${first.seldepth ?? first.depth}` : '–';
  $('nodes').textContent = first?.nodes !== undefined ? first.nodes.toLocaleString('en') : '–';
  $('nps').textContent = first?.nps !== undefined ? rateText(first.nps) : '–';
  $('lines').replaceChildren(...lines.filter(Boolean).map(line => lineRow(line, fen, whiteToMove)));
  showLog();
  board.removeArrows();
  const best = first?.pv?.[0];
  if (best) board.addArrow(ARROW_TYPE.info, best.slice(0, 2), best.slice(2, 4));
}

function lineRow(line, fen, whiteToMove) {
  const row = document.createElement('li');
  row.className = 'line';
  row.dataset.multipv = line.multipv ?? 1;
  row.dataset.score = `${line.score.kind} ${line.score.value}`;
  const score = document.createElement('span');
  score.className = 'score';
  score.textContent = scoreText(line.score, whiteToMove);
  const depth = document.createElement('span');
  depth.className = 'line-depth';
  depth.textContent = `d${line.depth}`;
  const moves = document.createElement('span');
  moves.className = 'pv';
  moves.textContent = line.pv ? pvSan(fen, line.pv) : '';
  row.append(score, wdlBar(line.wdl, whiteToMove), depth, moves);
  return row;
}

function wdlBar(wdl, whiteToMove) {
  const bar = document.createElement('span');
  bar.className = 'wdl';
  if (!wdl) return bar;
  const [win, draw, loss] = whiteWdl(wdl, whiteToMove);
  bar.title = `White wins ${win / 10}%, draw ${draw / 10}%, Black wins ${loss / 10}%`;
  for (const [part, share] of [['win', win], ['draw', draw], ['loss', loss]]) {
    const piece = document.createElement('span');
    piece.className = part;
    piece.style.width = `${share / 10}%`;
    bar.append(piece);
  }
  return bar;
}

// The engine's log is written out only while it is open.
function showLog() {
  if (analysis && $('log-box').open) $('log').textContent = analysis.log.join('\n');
}

$('log-box').addEventListener('toggle', showLog);

// --- The evaluation's table ------------------------------------------------

function showEvaluation(record) {
  if (record.fen !== game.fen()) return;
  const table = document.createElement('table');
  const head = table.createTHead();
  head.insertRow().innerHTML =
    '<th rowspan="2">term</th><th colspan="2">White</th><th colspan="2">Black</th><th colspan="2">White − Black</th>';
  head.insertRow().innerHTML = '<th>opening</th><th>endgame</th>'.repeat(3);
  const body = table.createTBody();
  for (const term of record.terms) {
    const row = body.insertRow();
    row.insertCell().textContent = term.name;
    for (const value of [...term.white, ...term.black, ...term.diff]) row.insertCell().textContent = value;
    if (term.name === 'total') row.className = 'total';
  }
  const notes = document.createElement('dl');
  for (const note of record.notes) {
    const label = document.createElement('dt');
    label.textContent = note.label;
    const text = document.createElement('dd');
    text.textContent = note.text;
    notes.append(label, text);
  }
  const value = document.createElement('p');
  value.className = 'eval-value';
  value.textContent = `eval = ${record.value} (centipawns for the side to move)`;
  $('eval-table').replaceChildren(table, notes, value);
  $('eval-table').dataset.fen = record.fen;
}

// --- Settings --------------------------------------------------------------

function setUpSettings() {
  const threads = analysis.option('Threads');
  const cores = navigator.hardwareConcurrency || 1;
  const most = Math.min(cores, threads?.max ?? 1);
  $('threads').max = String(most);
  $('threads').disabled = analysis.flavour !== 'threads' || most <= 1;
  $('flavour').textContent =
    analysis.flavour === 'threads' ? `threads (up to ${most})` : 'single (one thread; the page is not cross-origin isolated)';
  document.body.dataset.flavour = analysis.flavour;

  $('multipv').addEventListener('change', () => analysis.setOption('MultiPV', $('multipv').value));
  $('threads').addEventListener('change', () => {
    const count = Math.max(1, Math.min(most, Math.round(Number($('threads').value)) || 1));
    $('threads').value = String(count);
    analysis.setOption('Threads', count);
  });
  $('hash').addEventListener('change', () => analysis.setOption('Hash', $('hash').value));
  $('toggle').addEventListener('click', () => (analysis.running ? analysis.stop() : analysis.start()));
  $('toggle').disabled = false;
}

// A service worker keeps the page and the engine for use offline. Its first
// install takes control before the engine loads, so that the engine's files
// pass through it and are kept too.
async function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  try {
    const registration = await navigator.serviceWorker.register('./sw.js');
    if (!navigator.serviceWorker.controller) {
      await new Promise(resolve => {
        navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
        setTimeout(resolve, 5000);
      });
    }
    // The icon is the browser's own fetch, not among the page's resources.
    const icon = document.querySelector('link[rel="icon"]').href;
    const urls = [location.href, icon, ...performance.getEntriesByType('resource').map(entry => entry.name)];
    (registration.active ?? navigator.serviceWorker.controller)?.postMessage({ keep: urls });
  } catch (error) {
    say(`This page will not work offline: ${error.message}`);
  }
}

async function startAnalysis() {
  $('engine-state').textContent = 'starting…';
  await keepForOffline();
  let engine;
  try {
    const { startEngine } = await import('kelvarin');
    engine = await startEngine({ flavour: 'auto' });
  } catch (error) {
    $('engine-state').textContent = `could not be started: ${error.message}`;
    return;
  }
  analysis = new Analysis(engine, {
    lines: showLines,
    evaluation: showEvaluation,
    message: text => say(`Engine: ${text}`),
  });
  await analysis.open();
  analysis.setOption('MultiPV', $('multipv').value);
  $('engine-state').textContent = analysis.name;
  setUpSettings();
  positionChanged();
  analysis.start();
  document.body.dataset.engine = 'ready';
}

positionChanged();
startAnalysis();
