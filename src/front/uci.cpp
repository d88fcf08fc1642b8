// The command loop: one line at a time, dispatched on its first word.
#include "front/uci.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "board/board.h"
#include "engine/engine.h"
#include "eval/eval.h"
#include "front/eval_text.h"
#include "front/go.h"
#include "front/options.h"
#include "front/perft_text.h"
#include "front/position.h"
#include "front/session.h"
#include "front/version.h"
#include "front/words.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

// A depth too large for any count to end is cut by perft() to what its stack
// holds. "stop" ends a count early, and so do "quit" and the end of input, for
// nobody is left to stop it; a count of fewer than five plies never looks and
// always ends. False when the program is to end.
bool perft_command(UciSession& session, std::istream& words) {
  std::string word;
  words >> word;
  int64_t depth;
  if (!parse_int(word, depth) || depth < 0) {
    session.out.line("info string perft needs a depth of 0 or more" +
                     (word.empty() ? std::string() : ", not '" + shown(word) + "'"));
    return true;
  }
  BusyAction action = BusyAction::NONE;
  const PerftCount count = session.engine.perft(int(std::min<int64_t>(depth, INT32_MAX)), [&] {
    if (action == BusyAction::NONE) action = session.input.look_while_counting();
    return action != BusyAction::NONE;
  });
  std::ostringstream moves;
  print_root_moves(moves, session.engine.position(), count);
  session.out.lines(moves.str());
  session.out.line(action != BusyAction::NONE ? "info string perft stopped" : std::to_string(count.leaves));
  return action != BusyAction::QUIT;
}

void eval_command(UciOutput& out, const Board& b) {
  const auto pawns = std::make_unique<PawnCache>();
  const int score = adjusted_eval(b, evaluate(b, *pawns), hanging_pieces(b));
  std::ostringstream text;
  print_eval_terms(print_board(text, b), b, explain_evaluation(b));
  text << "eval = " << score << '\n';
  out.lines(text.str());
}

// Debug output is not kept apart from the normal output, so the switch
// only needs reading.
void debug_command(UciOutput& out, std::istream& words) {
  std::string word;
  words >> word;
  if (word != "on" && word != "off") out.line("info string debug needs on or off, not '" + shown(word) + "'");
}

// The running search as the input acts on it.
class EngineSearch final : public SearchControl {
 public:
  explicit EngineSearch(Engine& engine) : engine_(engine) {}
  void stop() override { engine_.stop(); }
  void ponderhit() override { engine_.ponderhit(); }

 private:
  Engine& engine_;
};

// Starts the search and reads the input while it runs, until it has
// answered; then waits for its threads to leave it. False when the program
// is to end with it.
bool search_command(UciSession& session, std::istream& words) {
  // A notice left by the last search must not end the wait for this one.
  session.input.forget_answer();
  const SearchLimits limits = go_command(session, words);
  EngineSearch search(session.engine);
  const bool go_on = session.input.follow_search(search, has_limit(limits), limits.ponder);
  session.engine.wait();
  return go_on;
}

// Runs one command; false when it ends the program.
bool run_command(UciSession& session, const std::string& line) {
  Engine& engine = session.engine;
  UciOutput& out = session.out;
  std::istringstream words(line);
  std::string command;
  if (!(words >> command)) return true;

  if (command == "uci") {
    print_uci_reply(out);
  } else if (command == "ucinewgame") {
    engine.new_game();
  } else if (command == "position") {
    position_command(out, engine, words);
  } else if (command == "go") {
    return search_command(session, words);
  } else if (command == "isready") {
    apply_sizes(session);
    out.line("readyok");
  } else if (command == "setoption") {
    setoption_command(session, words);
  } else if (command == "eval") {
    eval_command(out, engine.position());
  } else if (command == "perft") {
    return perft_command(session, words);
  } else if (command == "quit") {
    return false;
  } else if (command == "debug") {
    debug_command(out, words);
  } else if (command != "stop" && command != "ponderhit" && command != "register") {
    // "stop" and "ponderhit" may arrive just after a search has ended.
    out.line("info string unknown command '" + shown(command) + "'");
  }
  return true;
}

}  // namespace

UciSession::UciSession(Engine& engine, UciOutput& out, int input)
    : engine(engine), out(out), input(out, input), info(out, engine.position(), this->input) {
  engine.configure(options);
  engine.set_position(START_FEN);
}

void print_uci_reply(UciOutput& out) {
  std::ostringstream text;
  text << "id name " << ENGINE_ID << '\n' << "id author Merrowin\n";
  print_option_lines(text, engine_options());
  text << "uciok\n";
  out.lines(text.str());
}

void uci_loop(UciOutput& out) {
  const auto engine = std::make_unique<Engine>();
  uci_loop(*engine, out);
}

void uci_loop(Engine& engine, UciOutput& out) {
  UciSession session(engine, out);
  std::string line;
  while (session.input.next_command(line) && run_command(session, line)) {
  }
}
