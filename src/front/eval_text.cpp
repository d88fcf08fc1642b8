// The evaluation's terms as text.
#include "front/eval_text.h"

#include <iomanip>
#include <iterator>
#include <ostream>

#include "search/search.h"

namespace {

// By EvalTerm.
constexpr const char* TERM_NAMES[] = {
    "material and piece-squares",
    "bishop and rook pairs",
    "pawn structure",
    "king shelter and pawn storm",
    "passed pawns",
    "passed pawns' paths",
    "mobility",
    "king safety",
    "rooks",
    "trapped pieces",
    "threats",
    "KBNK corner",
};
// Checks the count only: a term added without a name fails to compile, but names in the wrong
// order do not, so both lists must be changed together.
static_assert(std::size(TERM_NAMES) == EVAL_TERMS);

// By ScaleCause.
constexpr const char* SCALE_CAUSES[] = {
    "nothing drawish",
    "no pawns for the side ahead, but mating material",
    "no pawns for the side ahead",
    "bishops of opposite colours",
    "bishops of opposite colours, with other pieces for the side ahead",
};
static_assert(std::size(SCALE_CAUSES) == int(ScaleCause::OPPOSITE_BISHOPS_AND_PIECES) + 1);

// By SpecialEnding, for an ending scored by the terms and for a known draw.
constexpr const char* ENDINGS[][2] = {
    {"", ""},
    {"KPK, won by the bitbase", "KPK, drawn by the bitbase"},
    {"KBPK, not drawn by the wrong bishop", "KBPK, drawn: the bishop cannot cover the rook pawn's corner"},
    {"KBNK, the lone king driven to a corner of the bishop's colour", ""},
};
// print_eval_terms() indexes a row by the ending and a column by the drawn flag, so an ending
// added to the enum needs its row at the same place here.
static_assert(std::size(ENDINGS) == int(SpecialEnding::KBNK) + 1);

// The longest term's name and a space; two columns of numbers for each of
// White, Black and the difference, wide enough for "opening".
constexpr int NAME_WIDTH = 28;
// One opening or endgame figure; a group heading such as "White" spans two of them, 16 characters.
constexpr int NUMBER_WIDTH = 8;
// The labels of the lines below the table.
constexpr int LABEL_WIDTH = 16;

// Writes six numbers: the opening and endgame parts for White, for Black and for their difference.
// The width has to be set again before each number because setw holds for one output only, while
// left and right last until changed.
void print_row(std::ostream& out, const char* name, ScorePair white, ScorePair black) {
  out << std::left << std::setw(NAME_WIDTH) << name << std::right;
  for (const ScorePair s : {white, black, white - black})
    out << std::setw(NUMBER_WIDTH) << s.op << std::setw(NUMBER_WIDTH) << s.eg;
  out << '\n';
}

// Prints two heading lines, then a row for each term marked as computed. The total comes from the
// breakdown itself and is not summed from the printed rows.
void print_table(std::ostream& out, const EvalBreakdown& terms) {
  out << std::setw(NAME_WIDTH) << "";
  for (const char* group : {"White", "Black", "White - Black"}) out << std::setw(2 * NUMBER_WIDTH) << group;
  out << '\n' << std::left << std::setw(NAME_WIDTH) << "term" << std::right;
  for (int i = 0; i < 3; ++i) out << std::setw(NUMBER_WIDTH) << "opening" << std::setw(NUMBER_WIDTH) << "endgame";
  out << '\n';
  for (int t = 0; t < EVAL_TERMS; ++t)
    if (terms.computed[t]) print_row(out, TERM_NAMES[t], terms.terms[t][WHITE], terms.terms[t][BLACK]);
  print_row(out, "total", terms.total(WHITE), terms.total(BLACK));
}

// Pads the label on the right and switches back to right alignment, then returns the stream so
// that the caller can go on writing the value on the same line.
std::ostream& label(std::ostream& out, const char* text) {
  return out << std::left << std::setw(LABEL_WIDTH) << text << std::right;
}

// The blend of the totals' difference, White's view, and its scale.
void print_blend(std::ostream& out, const EvalBreakdown& terms) {
  const ScorePair diff = terms.total(WHITE) - terms.total(BLACK);
  // The two weights sum to FULL_PHASE: at phase equal to FULL_PHASE the endgame weight is 0 and
  // the opening difference alone counts.
  const int phase = terms.phase, rest = FULL_PHASE - phase;
  label(out, "phase") << phase << '/' << FULL_PHASE << " to the opening, " << rest << '/' << FULL_PHASE
                      << " to the endgame\n";
  // The formula is only spelled out as text. Its result is read from the breakdown, so a change to
  // the evaluation's blending must be carried over to this wording by hand; the same goes for the
  // scale below.
  label(out, "blend") << '(' << diff.op << " * " << phase << " + " << diff.eg << " * " << rest << ") / " << FULL_PHASE
                      << " = " << terms.blended << '\n';
  label(out, "scale") << terms.scale << '/' << FULL_SCALE << ", " << SCALE_CAUSES[int(terms.scale_cause)] << ": "
                      << terms.blended << " * " << terms.scale << " / " << FULL_SCALE << " = " << terms.scaled << '\n';
}

// The side to move's pieces that hanging_pieces() finds, and what they may lose.
void print_hanging(std::ostream& out, const Board& b) {
  const Bitboard hanging = hanging_pieces(b);
  label(out, "hanging pieces");
  if (!hanging) out << "none";
  for (Bitboard set = hanging; set;) {
    const Square s = pop_lsb(set);
    // White's letters serve for both colours, since the pieces listed all belong to the side to
    // move. The set has already lost this square, so the space is left out after the last piece.
    out << piece_letters[WHITE][b.piece_on[s]] << square_to_text(s) << (set ? " " : "");
  }
  // Negated so that the line shows the change to the score and not the size of the loss.
  out << ": " << -hanging_value(b, hanging) << '\n';
}

}  // namespace

// A drawn verdict does not rest on the terms, so the table and the blend are skipped and the
// ending line carries the value instead. The side to move, hanging pieces and tempo lines are
// printed in either case.
void print_eval_terms(std::ostream& out, const Board& b, const EvalBreakdown& terms) {
  if (!terms.drawn) {
    print_table(out, terms);
    print_blend(out, terms);
  }
  if (terms.ending != SpecialEnding::NONE) {
    label(out, "ending") << ENDINGS[int(terms.ending)][terms.drawn];
    if (terms.drawn) out << ": " << terms.value;
    out << '\n';
  }
  label(out, "side to move") << (b.turn == WHITE ? "White" : "Black") << ": " << terms.value << '\n';
  print_hanging(out, b);
  // showpos lasts until it is switched off, so it is reset here to keep plus signs out of whatever
  // is written to the stream next.
  label(out, "tempo") << std::showpos << TEMPO << std::noshowpos << '\n';
}
