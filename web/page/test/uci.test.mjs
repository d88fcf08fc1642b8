// The page's reading of the engine's text, on lines the engine writes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseInfo, isLine, scoreText, whiteWdl, pvSan, EvalReader } from '../uci.js';

test('a search report gives every field, the moves and the score as sent', () => {
  const info = parseInfo(
    'info depth 12 seldepth 39 multipv 2 score cp -53 wdl 179 303 518 nodes 6128130 nps 3228730 hashfull 995 time 1898 pv e5c6 d4e3 f8c5',
  );
  assert.deepEqual(info, {
    depth: 12, seldepth: 39, multipv: 2, score: { kind: 'cp', value: -53 }, wdl: [179, 303, 518],
    nodes: 6128130, nps: 3228730, hashfull: 995, time: 1898, pv: ['e5c6', 'd4e3', 'f8c5'],
  });
  assert.ok(isLine(info));
});

test('reports that are not lines are told apart', () => {
  const cases = [
    ['info string Hash 4096 MB could not be had: 2048 MB', false, { string: 'Hash 4096 MB could not be had: 2048 MB' }],
    ['info nodes 2635520 nps 3481532 hashfull 778 time 757', false, { nodes: 2635520, nps: 3481532, hashfull: 778, time: 757 }],
    ['info depth 0 score mate 0', true, { depth: 0, score: { kind: 'mate', value: 0 } }],
    ['info depth 9 multipv 1 score cp 20 upperbound nodes 5 pv e2e4', true,
      { depth: 9, multipv: 1, score: { kind: 'cp', value: 20, bound: 'upperbound' }, nodes: 5, pv: ['e2e4'] }],
  ];
  for (const [line, aLine, fields] of cases) {
    assert.deepEqual(parseInfo(line), fields, line);
    assert.equal(isLine(parseInfo(line)), aLine, line);
  }
  assert.equal(parseInfo('bestmove e2e4 ponder e7e5'), null);
});

test('scores read from White\'s side, in pawns or moves to mate', () => {
  const cases = [
    [{ kind: 'cp', value: 43 }, true, '+0.43'],
    [{ kind: 'cp', value: 43 }, false, '-0.43'],
    [{ kind: 'cp', value: 0 }, false, '0.00'],
    [{ kind: 'mate', value: 2 }, true, '#2'],
    [{ kind: 'mate', value: 2 }, false, '#-2'],
    [{ kind: 'mate', value: -1 }, false, '#1'],
    [{ kind: 'mate', value: 0 }, false, 'mate'],
    [{ kind: 'cp', value: 20, bound: 'lowerbound' }, true, '≥+0.20'],
    [{ kind: 'cp', value: 20, bound: 'lowerbound' }, false, '≤-0.20'],
  ];
  for (const [score, whiteToMove, text] of cases) assert.equal(scoreText(score, whiteToMove), text, JSON.stringify(score));
  assert.deepEqual(whiteWdl([100, 200, 700], false), [700, 200, 100]);
  assert.deepEqual(whiteWdl([100, 200, 700], true), [100, 200, 700]);
});

test('the moves of a line are written in SAN, numbered, up to the first that is not legal', () => {
  const mateInTwo = 'r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1';
  assert.equal(pvSan(mateInTwo, ['d5f6', 'g7f6', 'c4f7']), '1. Nf6+ gxf6 2. Bxf7#');
  assert.equal(pvSan('4k3/1P6/8/8/8/8/8/4K3 b - - 0 7', ['e8d7', 'b7b8n', 'd7c7']), '7... Kd7 8. b8=N+ Kc7');
  assert.equal(pvSan(mateInTwo, ['d5f6', 'e2e4', 'c4f7']), '1. Nf6+');
});

// What the engine prints for `eval` after `position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1`.
const EVAL_TEXT = ` . . . . k . . .
 . . . . . . . .
 . . . . . . . .
 . . . . . . . .
 . . . . . . . .
 . . . . . . . .
 . . . . P . . .
 . . . . K . . .
4k3/8/8/8/8/8/4P3/4K3 w - - 0 1
                                       White           Black   White - Black
term                         opening endgame opening endgame opening endgame
material and piece-squares        93      76      10     -24      83     100
pawn structure                   -20     -20       0       0     -20     -20
passed pawns' paths                0       0       0       0       0       0
total                            -11      59    -119     -24     108      83
phase           0/1024 to the opening, 1024/1024 to the endgame
blend           (108 * 0 + 83 * 1024) / 1024 = 83
scale           16/16, nothing drawish: 83 * 16 / 16 = 83
ending          KPK, won by the bitbase
side to move    White: 83
hanging pieces  none: 0
tempo           +4
eval = 87`;

test('the evaluation is read into its terms, notes and value', () => {
  const reader = new EvalReader();
  const lines = EVAL_TEXT.split('\n');
  const results = lines.map(line => reader.feed(line));
  assert.ok(results.slice(0, -1).every(result => result === null));
  const record = results.at(-1);
  assert.equal(record.fen, '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
  assert.equal(record.value, 87);
  assert.deepEqual(record.terms.map(term => term.name),
    ['material and piece-squares', 'pawn structure', "passed pawns' paths", 'total']);
  assert.deepEqual(record.terms[0], { name: 'material and piece-squares', white: [93, 76], black: [10, -24], diff: [83, 100] });
  assert.deepEqual(record.notes.map(note => note.label),
    ['phase', 'blend', 'scale', 'ending', 'side to move', 'hanging pieces', 'tempo']);
  assert.deepEqual(record.notes[3], { label: 'ending', text: 'KPK, won by the bitbase' });
  // A second evaluation after other lines is read as freshly.
  assert.equal(reader.feed('info string something else'), null);
  const again = lines.map(line => reader.feed(line)).at(-1);
  assert.deepEqual(again, record);
});
