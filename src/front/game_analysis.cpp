// Searching a game's positions and annotating the game with what was found.
#include "front/game_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "movegen/movegen.h"
#include "movegen/san.h"
#include "search/wdl.h"

namespace {

double expected_score(WinDrawLoss wdl) { return (wdl.win + wdl.draw / 2.0) / 1000.0; }

// Keeps the main line's last report: its score, what it means for the result, its moves.
class VerdictReporter : public SearchReporter {
 public:
  explicit VerdictReporter(PositionVerdict& verdict) : verdict_(verdict) {}
  void line(const LineReport& report) override {
    if (report.multipv != 1) {
      const size_t rank = size_t(report.multipv) - 2;
      if (verdict_.others.size() <= rank) verdict_.others.resize(rank + 1);
      verdict_.others[rank] = {report.score, {report.pv.begin(), report.pv.end()}};
      return;
    }
    verdict_.score = report.score;
    verdict_.expected = expected_score(report.wdl);
    verdict_.line.assign(report.pv.begin(), report.pv.end());
  }
  void counts(const SearchCounts&) override {}
  void current_move(const CurrentMoveReport&) override {}
  void no_move(bool) override {}
  void best_move(Move, Move) override {}

 private:
  PositionVerdict& verdict_;
};

// The board at the game's start, by its own castling rules.
std::unique_ptr<Board> start_board(const PgnGame& game) {
  auto b = std::make_unique<Board>();
  set_fen(*b, game.start_fen.empty() ? START_FEN : game.start_fen, game.chess960);
  return b;
}

int clamped_centipawns(int score) { return std::clamp(score, -MAX_CENTIPAWN_LOSS, MAX_CENTIPAWN_LOSS); }

// The engine's line from the board's position, each move in SAN; the Board is left as it was.
PgnLine best_line(Board& b, const std::vector<Move>& moves, int plies) {
  PgnLine line;
  const int shown = std::min(int(moves.size()), plies);
  for (int i = 0; i < shown; ++i) {
    line.moves.push_back({moves[i], move_to_san(b, moves[i]), {}, {}});
    play(b, moves[i]);
  }
  for (int i = 0; i < shown; ++i) undo(b);
  return line;
}

// The engine's line as a variation, its evaluation after its first move.
PgnLine scored_line(Board& b, int score, const std::vector<Move>& moves, int plies) {
  PgnLine line = best_line(b, moves, plies);
  line.moves.front().notes.push_back({"[%eval " + eval_text(score, b.turn) + "]", std::nullopt});
  return line;
}

std::string figures_text(const char* side, const PlayerFigures& f) {
  return std::string(side) + ": inaccuracies " + std::to_string(f.inaccuracies) + ", mistakes " +
         std::to_string(f.mistakes) + ", blunders " + std::to_string(f.blunders) + ", average centipawn loss " +
         std::to_string(std::lround(f.average_centipawn_loss())) + ", accuracy " +
         std::to_string(std::lround(f.accuracy())) + "%.";
}

}  // namespace

double GameAnalysis::white_expected(size_t position) const {
  const double expected = positions[position].expected;
  return (first_turn ^ Color(position & 1)) == WHITE ? expected : 1.0 - expected;
}

double move_accuracy(double expected_loss) {
  return std::clamp(103.1668 * std::exp(-4.354 * expected_loss) - 3.1669, 0.0, 100.0);
}

std::string eval_text(int score, Color turn) {
  if (std::abs(score) >= MATE_RANGE) {
    const int moves = score > 0 ? (MATE_SCORE + 1 - score) / 2 : (-MATE_SCORE - 1 - score) / 2;
    return "#" + std::to_string(turn == WHITE ? moves : -moves);
  }
  // A tablebase win has no mate distance, and its score read as pawns (157 or
  // so) means nothing: it is written as one figure above every evaluation.
  const int shown = std::abs(score) >= TB_RANGE ? PROVEN_WIN_CENTIPAWNS
                                                : std::min(std::abs(score), PROVEN_WIN_CENTIPAWNS - 1);
  const int white = (turn == WHITE) == (score >= 0) ? shown : -shown;
  const int pawns = std::abs(white) / 100, hundredths = std::abs(white) % 100;
  return std::string(white < 0 ? "-" : "") + std::to_string(pawns) + (hundredths < 10 ? ".0" : ".") +
         std::to_string(hundredths);
}

namespace {

// A score one ply nearer the root: a mate or a tablebase win at ply p is one at p + 1.
int one_ply_up(int score) { return score >= TB_RANGE ? score - 1 : score <= -TB_RANGE ? score + 1 : score; }

// The verdict of a position whose one legal move, `forced`, leads to the position of `next`.
void take_forced_verdict(PositionVerdict& verdict, Move forced, const PositionVerdict& next) {
  verdict.score = one_ply_up(-next.score);
  verdict.expected = 1.0 - next.expected;
  verdict.line = {forced};
  verdict.line.insert(verdict.line.end(), next.line.begin(), next.line.end());
}

}  // namespace

std::vector<PositionVerdict> analyse_positions(Engine& engine, const PgnGame& game, const AnalysisSettings& settings,
                                               const std::atomic<bool>& stop, std::atomic<uint64_t>& searched) {
  EngineConfig config = engine.config();
  config.chess960 = game.chess960;
  config.analyse_mode = true;
  config.multipv = settings.multipv;
  engine.configure(config);
  engine.new_game();
  const std::string fen = game.start_fen.empty() ? START_FEN : game.start_fen;
  const std::vector<PgnMove>& moves = game.moves.moves;
  std::vector<std::string> played;
  std::vector<PositionVerdict> verdicts;
  // What one position holds; the search answers at once where one move is legal, so such a
  // position takes the verdict of the position after its move, searched next or now.
  const auto verdict_of = [&](const Board& b) {
    PositionVerdict verdict;
    verdict.legal_moves = count_moves(b);
    verdict.material = wdl_material(b);
    if (verdict.legal_moves == 0) {
      verdict.checkmated = b.st->checkers != 0;
      verdict.score = verdict.checkmated ? -MATE_SCORE : 0;
      verdict.expected = verdict.checkmated ? 0 : 0.5;
    } else {
      VerdictReporter reporter(verdict);
      engine.start_search(settings.limits, reporter);
      const SearchResult result = engine.wait();
      if (verdict.line.empty() && result.best) {
        verdict.line = {result.best};
        verdict.score = result.score;
      }
    }
    return verdict;
  };
  std::optional<Move> forced;  // the only move of the last position, whose verdict waits for the next
  for (size_t i = 0; i <= moves.size() && !stop.load(); ++i) {
    engine.set_position(fen, played);
    const Board& b = engine.position();
    PositionVerdict verdict;
    Move only[MAX_MOVES];
    if (count_moves(b) == 1) {
      verdict.legal_moves = 1;
      verdict.material = wdl_material(b);
      gen_moves(b, only);
      if (i == moves.size()) {
        // The game ends here: the position after the move is searched for this one alone.
        std::vector<std::string> then = played;
        then.push_back(move_to_text(b, only[0]));
        engine.set_position(fen, then);
        take_forced_verdict(verdict, only[0], verdict_of(engine.position()));
      }
    } else {
      verdict = verdict_of(b);
    }
    if (stop.load()) break;
    if (forced) take_forced_verdict(verdicts.back(), *forced, verdict);
    forced.reset();
    if (verdict.legal_moves == 1 && i < moves.size()) forced = only[0];
    searched.fetch_add(1, std::memory_order_relaxed);
    verdicts.push_back(std::move(verdict));
    if (i < moves.size()) played.push_back(move_to_text(engine.position(), moves[i].move));
  }
  return verdicts;
}

GameAnalysis annotate_game(PgnGame& game, const std::vector<PositionVerdict>& verdicts, const AnalysisSettings& settings,
                           const std::string& analyst) {
  auto b = start_board(game);
  GameAnalysis analysis{verdicts, {}, {}, b->turn, b->move_number};
  std::vector<PgnMove>& moves = game.moves.moves;
  for (size_t i = 0; i < moves.size() && i + 1 < verdicts.size(); ++i) {
    const PositionVerdict &before = verdicts[i], &after = verdicts[i + 1];
    PgnMove& move = moves[i];
    const Color mover = b->turn;
    const bool over = after.legal_moves == 0;
    // The mover's expected score and centipawns after the move, against the best move's. Both
    // expectations read the material before the move: a capture is no loss by changing it.
    const double expected_after =
        over ? (after.checkmated ? 1.0 : 0.5) : expected_score(win_draw_loss(-after.score, before.material));
    const double loss = std::max(0.0, before.expected - expected_after);
    const int centipawns_after = over ? (after.checkmated ? MAX_CENTIPAWN_LOSS : 0) : -clamped_centipawns(after.score);
    const int centipawn_loss = std::clamp(clamped_centipawns(before.score) - centipawns_after, 0, MAX_CENTIPAWN_LOSS);

    MoveMark mark = NO_MARK;
    std::vector<PgnNote> notes;
    if (!(over && after.checkmated)) notes.push_back({"[%eval " + eval_text(after.score, mover ^ 1) + "]", std::nullopt});
    notes.insert(notes.end(), move.notes.begin(), move.notes.end());
    if (int(i) >= settings.skip_plies) {
      PlayerFigures& f = analysis.players[mover];
      ++f.moves;
      f.centipawn_loss += centipawn_loss;
      f.accuracy_sum += move_accuracy(loss);
      // A forced move is no choice, and the best move needs no mark whatever the two searches said.
      const bool choice = before.legal_moves > 1 && !before.line.empty() && before.line[0] != move.move;
      mark = !choice                          ? NO_MARK
             : loss >= settings.blunder    ? BLUNDER
             : loss >= settings.mistake    ? MISTAKE
             : loss >= settings.inaccuracy ? INACCURACY
                                           : NO_MARK;
      if (mark != NO_MARK) {
        (mark == BLUNDER ? f.blunders : mark == MISTAKE ? f.mistakes : f.inaccuracies) += 1;
        // The player's own mark, where it is the same, is not written twice.
        if (std::find(move.nags.begin(), move.nags.end(), int(mark)) == move.nags.end()) move.nags.push_back(mark);
        notes.push_back({"", scored_line(*b, before.score, before.line, settings.line_plies)});
        for (const ScoredLine& other : before.others)
          if (!other.moves.empty() && other.moves[0] != move.move)
            notes.push_back({"", scored_line(*b, other.score, other.moves, settings.line_plies)});
      }
    }
    analysis.marks.push_back(mark);
    move.notes = std::move(notes);
    if (b->st - b->states >= STATE_STACK_SIZE / 2) trim_history(*b);
    play(*b, move.move);
  }
  game.moves.comments.insert(game.moves.comments.begin(),
                             analyst + ". " + figures_text("White", analysis.players[WHITE]) + " " +
                                 figures_text("Black", analysis.players[BLACK]));
  return analysis;
}
