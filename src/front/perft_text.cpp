// Perft's counts as text.
#include "front/perft_text.h"

#include <memory>
#include <ostream>

void print_root_moves(std::ostream& out, const Board& b, const PerftCount& count) {
  for (const RootMoveLeaves& root : count.root_moves) {
    out << move_to_text(b, root.move);
    // At depth 1 each root move is itself the single leaf, so a count would be 1 on every line.
    if (count.depth > 1) out << '\t' << root.leaves;
    out << '\n';
  }
}

void print_perft_checks(std::ostream& out, const PerftChecksResult& result) {
  // The moves are named on the position they were counted from.
  const auto b = std::make_unique<Board>();
  for (const PerftCheckResult& position : result.positions) {
    out << position.check.fen << '\n';
    // Has to come before the moves are printed: the one board is reused, and until now it holds
    // the previous check's position.
    set_fen(*b, position.check.fen);
    print_root_moves(out, *b, position.count);
    out << "total " << position.count.leaves << ", expected " << position.check.leaves
        << (position.right() ? ": ok" : ": WRONG") << '\n';
  }
  const size_t wrong = result.wrong();
  if (wrong == 0)
    out << "perft: all " << result.positions.size() << " positions correct\n";
  else
    out << "perft: " << wrong << " of " << result.positions.size() << " positions wrong\n";
  // Only this last line flushes; the ones before it end in a plain newline.
  out << "speed: " << result.leaves_per_second() << " leaf/sec" << std::endl;
}
