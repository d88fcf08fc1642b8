// The evaluation graph of an annotated game, as SVG text.
#include "front/game_graph.h"

#include <algorithm>
#include <cstdio>

#include "front/annotate_report.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 320;
// Margins around the plot: the left one holds the share labels and the axis title, the top one the
// title and place, the bottom one the move numbers and the key.
constexpr int LEFT = 56, RIGHT = 16, TOP = 48, BOTTOM = 44;
// 800 - 56 - 16 = 728 wide and 320 - 48 - 44 = 228 high.
constexpr int PLOT_WIDTH = WIDTH - LEFT - RIGHT, PLOT_HEIGHT = HEIGHT - TOP - BOTTOM;
// Move-number labels along the bottom, at most this many.
constexpr int MOST_LABELS = 12;

// Escapes the characters that would end a text or open a tag, so that player names and other tags
// from the game can stand in the SVG.
std::string xml_text(std::string_view text) {
  std::string out;
  for (const std::string& p : code_points(text))
    out += p == "&" ? "&amp;" : p == "<" ? "&lt;" : p == ">" ? "&gt;" : p == "\"" ? "&quot;" : p;
  return out;
}

// One decimal is enough for coordinates and percentages, and keeps the point lists short.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Maps positions and scores to SVG coordinates. Positions are spread evenly over the width: three
// of them lie at x 56, 420 and 784. A single position sits at the left edge, which avoids a
// division by zero. SVG's y grows downwards, so the share is turned over: 1 is at y 48, 0.5 at 162
// and 0 at 276.
struct Plot {
  size_t positions;
  double x(size_t position) const {
    return LEFT + (positions > 1 ? PLOT_WIDTH * double(position) / double(positions - 1) : 0.0);
  }
  static double y(double white_expected) { return TOP + PLOT_HEIGHT * (1.0 - white_expected); }
};

// Anything but a blunder or a mistake falls through to "inaccuracy", here and in the two functions
// below, so NO_MARK must be filtered out before the call.
const char* mark_name(MoveMark mark) {
  return mark == BLUNDER ? "blunder" : mark == MISTAKE ? "mistake" : "inaccuracy";
}
const char* mark_colour(MoveMark mark) {
  return mark == BLUNDER ? "#d62828" : mark == MISTAKE ? "#f08c00" : "#f2c12e";
}
const char* mark_sign(MoveMark mark) { return mark == BLUNDER ? "??" : mark == MISTAKE ? "?" : "?!"; }

// A tag that is present but empty counts as missing.
std::string tag_or(const PgnGame& game, const char* name, const char* missing) {
  const std::string* value = game.tag(name);
  return value && !value->empty() ? *value : missing;
}

// Letters, digits, '.' and '-' kept, each run of anything else as one '_'.
std::string file_word(const std::string& text, size_t room) {
  // "Doe, Jane" becomes "Doe_Jane": the comma adds the '_' and the space after it adds nothing.
  // Unwanted characters at the start leave no '_' because the word is still empty. The bytes of a
  // non-ASCII letter also fall into one '_'.
  std::string out;
  for (char c : text) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (kept) out += c;
    else if (!out.empty() && out.back() != '_') out += '_';
    if (out.size() >= room) break;
  }
  while (!out.empty() && (out.back() == '_' || out.back() == '.')) out.pop_back();
  while (!out.empty() && out.front() == '.') out.erase(out.begin());
  // Names made up wholly of dropped characters, and empty ones, still give a usable word.
  return out.empty() ? "unknown" : out;
}

}  // namespace

// Game 7 without player tags gives "0007-unknown-unknown.svg". The number keeps games between the
// same players apart, and the zeros keep up to 9999 files in order when sorted by name.
std::string graph_file_name(size_t game_number, const PgnGame& game) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%04zu", game_number);
  return std::string(digits) + "-" + file_word(tag_or(game, "White", ""), 40) + "-" +
         file_word(tag_or(game, "Black", ""), 40) + ".svg";
}

// Builds the SVG from back to front, since later elements are painted over earlier ones:
// background, dark plot, light area, curve, axes, dots, key. Each mark k needs a move k in the
// game and a position k + 1 in the analysis, which holds for the result of annotate_game() on the
// same game.
std::string game_graph(const PgnGame& game, const GameAnalysis& analysis) {
  const Plot plot{analysis.positions.size()};
  const double bottom = TOP + PLOT_HEIGHT, right = LEFT + PLOT_WIDTH;
  const std::string title = tag_or(game, "White", "?") + " \u2013 " + tag_or(game, "Black", "?") + ", " + game.result;
  std::string place = tag_or(game, "Event", "");
  for (const char* tag : {"Site", "Date"})
    if (const std::string value = tag_or(game, tag, ""); !value.empty() && value != "?" && value != "????.??.??")
      place += (place.empty() ? "" : ", ") + value;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(WIDTH) + "\" height=\"" +
                    std::to_string(HEIGHT) + "\" viewBox=\"0 0 " + std::to_string(WIDTH) + " " +
                    std::to_string(HEIGHT) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + xml_text(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + std::to_string(WIDTH / 2) + "\" y=\"20\" text-anchor=\"middle\" font-size=\"15\" "
         "font-weight=\"bold\">" + xml_text(title) + "</text>\n";
  if (!place.empty() && place != "?")
    svg += "<text x=\"" + std::to_string(WIDTH / 2) + "\" y=\"37\" text-anchor=\"middle\" fill=\"#555555\">" +
           xml_text(place) + "</text>\n";

  // Black's share of the point above the curve, dark; White's below it, light.
  svg += "<rect x=\"" + std::to_string(LEFT) + "\" y=\"" + std::to_string(TOP) + "\" width=\"" +
         std::to_string(PLOT_WIDTH) + "\" height=\"" + std::to_string(PLOT_HEIGHT) + "\" fill=\"#3a3a3a\"/>\n";
  // The "x,y" points, used twice: as the upper edge of White's area and as the line drawn over it.
  std::string curve;
  for (size_t i = 0; i < plot.positions; ++i)
    curve += (i ? " " : "") + number(plot.x(i)) + "," + number(plot.y(analysis.white_expected(i)));
  // Two corners on the bottom edge close the area under the curve; the second lies below the last
  // point.
  svg += "<polygon fill=\"#ececec\" points=\"" + number(LEFT) + "," + number(bottom) + " " + curve + " " +
         number(plot.x(plot.positions - 1)) + "," + number(bottom) + "\"/>\n";
  svg += "<line x1=\"" + number(LEFT) + "\" y1=\"" + number(plot.y(0.5)) + "\" x2=\"" + number(right) + "\" y2=\"" +
         number(plot.y(0.5)) + "\" stroke=\"#8a8a8a\" stroke-dasharray=\"4 3\"/>\n";
  svg += "<polyline class=\"evaluation\" fill=\"none\" stroke=\"#2b6cb0\" stroke-width=\"2\" "
         "stroke-linejoin=\"round\" points=\"" + curve + "\"/>\n";

  // The 4 added to y lowers the text's baseline so that the label looks centred on its height.
  for (const double share : {0.0, 0.5, 1.0})
    svg += "<text x=\"" + std::to_string(LEFT - 6) + "\" y=\"" + number(plot.y(share) + 4) +
           "\" text-anchor=\"end\">" + (share == 0.5 ? "0.5" : share == 0 ? "0" : "1") + "</text>\n";
  svg += "<text transform=\"translate(16 " + number(TOP + PLOT_HEIGHT / 2.0) +
         ") rotate(-90)\" text-anchor=\"middle\" fill=\"#555555\">White's expected score</text>\n";

  // A label at each position where White is to play a move of a round number.
  const int black_first = analysis.first_turn == BLACK ? 1 : 0;
  const int first = analysis.first_move_number;
  // The number of the move to be played in the last position. With White to move first at move 1,
  // 81 positions give 1 + 80 / 2 = 41; a game that starts with Black reaches the next number one
  // position sooner.
  const int last = first + (int(plot.positions) - 1 + black_first) / 2;
  int step = 1;
  // Takes the first step that leaves few enough labels: for moves 1 to 41, 40 / 1 and 40 / 2 are
  // too many, but 40 / 5 = 8 is below 12, so every fifth move is labelled.
  for (const int s : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}) {
    step = s;
    if ((last - first) / s < MOST_LABELS) break;
  }
  // Starts at the first multiple of the step not below the first move: from move 1 with step 5
  // that is 5.
  for (int move = (first + step - 1) / step * step; move <= last; move += step) {
    // White plays move 5 at position 2 * (5 - 1) = 8 when White began at move 1. When Black began,
    // the first move number gives -1, as White has no turn in it, and is skipped.
    const int position = 2 * (move - first) - black_first;
    if (position < 0 || position >= int(plot.positions)) continue;
    const std::string x = number(plot.x(size_t(position)));
    svg += "<line x1=\"" + x + "\" y1=\"" + number(bottom) + "\" x2=\"" + x + "\" y2=\"" + number(bottom + 5) +
           "\" stroke=\"#555555\"/>\n<text x=\"" + x + "\" y=\"" + number(bottom + 18) +
           "\" text-anchor=\"middle\">" + std::to_string(move) + "</text>\n";
  }
  svg += "<text x=\"" + number(LEFT + PLOT_WIDTH / 2.0) + "\" y=\"" + number(HEIGHT - 6) +
         "\" text-anchor=\"middle\" fill=\"#555555\">move</text>\n";

  // The marked moves at the position each one leads to, ringed in the mover's colour.
  for (size_t k = 0; k < analysis.marks.size(); ++k) {
    const MoveMark mark = analysis.marks[k];
    if (mark == NO_MARK) continue;
    const bool white_moved = (analysis.first_turn ^ int(k & 1)) == WHITE;
    // Black's reply shares White's number. If Black starts at move 12, k = 0 gives 12 and k = 1,
    // White's move, gives 13.
    const int move = first + int(k + size_t(black_first)) / 2;
    const double before = analysis.white_expected(k), after = analysis.white_expected(k + 1);
    // Both shares are White's, so the difference is reversed for Black: White going from 0.62 to
    // 0.30 has lost 32.0%. The figure comes from the plotted curve, whereas the mark was chosen
    // with the material before the move, so the two can differ slightly; a gain is shown as 0.
    const double lost = std::max(0.0, white_moved ? before - after : after - before);
    const std::string label = std::to_string(move) + (white_moved ? ". " : "... ") + game.moves.moves[k].san +
                              mark_sign(mark) + ": " + mark_name(mark) + ", " + number(lost * 100) +
                              "% of a point lost";
    // The nested title is what viewers show as a tooltip over the dot.
    svg += "<circle class=\"" + std::string(mark_name(mark)) + "\" cx=\"" + number(plot.x(k + 1)) + "\" cy=\"" +
           number(plot.y(after)) + "\" r=\"5\" fill=\"" + mark_colour(mark) + "\" stroke=\"" +
           (white_moved ? "#ffffff" : "#000000") + "\" stroke-width=\"1.5\"><title>" + xml_text(label) +
           "</title></circle>\n";
  }

  // The key to the dots, under the plot on the right.
  double x = right - 270;
  // Three entries 90 apart, at x 514, 604 and 694, with the same colours and names as the dots.
  for (const MoveMark mark : {INACCURACY, MISTAKE, BLUNDER}) {
    svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(HEIGHT - 10) + "\" r=\"5\" fill=\"" + mark_colour(mark) +
           "\"/><text x=\"" + number(x + 9) + "\" y=\"" + number(HEIGHT - 6) + "\">" + mark_name(mark) + "</text>\n";
    x += 90;
  }
  return svg + "</svg>\n";
}
