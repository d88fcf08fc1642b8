// What a Syzygy table file's header says of it, checked before the library
// sees the file: the library trusts every byte, and a misnamed or damaged
// file makes it abort or read out of bounds at the first probe.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "search/tablebase.h"

namespace {

constexpr std::array<uint8_t, 4> WDL_MAGIC = {0x71, 0xE8, 0x23, 0x5D};
constexpr std::array<uint8_t, 4> DTZ_MAGIC = {0xD7, 0x66, 0x0C, 0xA5};
// A table's data is padded to 64 bytes and followed by a 16-byte checksum.
constexpr uint64_t FILE_ALIGNMENT = 64, CHECKSUM_BYTES = 16;

// The flags byte after the magic: its high nibble is the number of pieces.
constexpr uint8_t SPLIT = 1;  // a table for each side to move
constexpr uint8_t HAS_PAWNS = 2;
// The flags of one compressed table: all its positions have one value.
constexpr uint8_t SINGLE_VALUE = 0x80;
// A distance-to-zero table's values go through a map (of 16-bit entries when
// wide), one list for each of the four results that have distances.
constexpr uint8_t MAPPED = 2, WIDE = 16;
constexpr int MAPPED_RESULTS = 4;
// A pawnful table is stored once for each file of its leading pawn, a to d.
constexpr int PAWN_FILES = 4;
// A symbol of the pairing tree that is a leaf.
constexpr unsigned LEAF_SYMBOL = 0xFFF;
constexpr unsigned MAX_CODE_LENGTH = 64;
constexpr unsigned MAX_BLOCK_LOG = 31, MAX_SPAN_LOG = 63;

// A 16-bit entry of the block length list, and a 6-byte entry of the index
// into the blocks: the block (32 bits) and a symbol offset in it (16 bits).
constexpr uint64_t BLOCK_LENGTH_BYTES = 2, INDEX_ENTRY_BYTES = 6;
// Each entry of a table's index must name one of its blocks. The first
// thousands of entries tell a damaged index from a table's at a cost that
// does not grow with the table: a large one's index runs to megabytes.
constexpr uint64_t CHECKED_INDEX_ENTRIES = 4096;
// The positions of the first group of a table without pawns: the two kings
// alone, or with a piece that is the only one of its kind.
constexpr uint64_t KINGS_POSITIONS = 462, KINGS_AND_PIECE_POSITIONS = 31332;
// The most pawns a table leads with: five, as in KPPPPPvK.
constexpr int MAX_LEADING_PAWNS = 5;

constexpr uint64_t binomial(int n, int k) {
  if (k < 0 || k > n) return 0;
  uint64_t result = 1;
  for (int i = 1; i <= k; ++i) result = result * uint64_t(n - k + i) / uint64_t(i);
  return result;
}

// The placements of a table's leading pawns, by their number and the file (a
// to d) of the first: summed over that pawn's ranks, the others on any of the
// squares the format leaves them, fewer the further up and in the first stands.
struct LeadingPawnSizes {
  uint64_t size[MAX_LEADING_PAWNS + 1][PAWN_FILES] = {};

  constexpr LeadingPawnSizes() {
    int free_squares[64] = {};
    int available = 47;
    for (int file = 0; file < PAWN_FILES; ++file)
      for (int rank = 1; rank <= 6; ++rank) {
        free_squares[make_square(file, rank)] = available--;
        free_squares[make_square(7 - file, rank)] = available--;
      }
    for (int pawns = 1; pawns <= MAX_LEADING_PAWNS; ++pawns)
      for (int file = 0; file < PAWN_FILES; ++file)
        for (int rank = 1; rank <= 6; ++rank)
          size[pawns][file] += binomial(free_squares[make_square(file, rank)], pawns - 1);
  }
};
constexpr LeadingPawnSizes LEADING_PAWNS;

// The piece code of the format, for the pieces of one colour: 1 (pawn) to 6
// (king), with 8 added for Black.
constexpr uint8_t piece_code(Color c, PieceType t) { return uint8_t(t + 1 + 8 * c); }

uint64_t little_endian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// Reads the file's bytes as far as they are asked for; only a regular file
// is read.
class HeaderReader {
 public:
  explicit HeaderReader(const std::filesystem::path& file) : file_(file) {}

  bool good() const { return file_.opened() && file_.regular(); }
  bool opened() const { return file_.opened(); }
  uint64_t size() const { return file_.size(); }
  // False when the file ends first.
  bool need(uint64_t end) {
    if (end > size() || end > std::numeric_limits<size_t>::max()) return false;
    if (end <= bytes_.size()) return true;
    const size_t had = bytes_.size();
    bytes_.resize(end);
    return file_.read(had, bytes_.data() + had, end - had);
  }
  // The `count` bytes from `at` on, kept apart from the header's; empty when
  // the file ends first.
  std::vector<uint8_t> bytes_at(uint64_t at, uint64_t count) {
    // Checked before the allocation, whose size a 32-bit size_t would cut.
    if (at + count > size() || count > std::numeric_limits<size_t>::max()) return {};
    std::vector<uint8_t> bytes(count);
    if (!file_.read(at, bytes.data(), count)) bytes.clear();
    return bytes;
  }
  uint8_t byte(uint64_t at) const { return bytes_[at]; }
  uint64_t little_endian(uint64_t at, int bytes) const { return ::little_endian(bytes_.data() + at, bytes); }

 private:
  const platform::RegularFile file_;
  std::vector<uint8_t> bytes_;
};

// What the header tells of one compressed table: how many positions it
// encodes, and the sizes of its parts that follow the header.
struct CompressedTable {
  uint64_t positions = 0;
  bool single_value = false;  // no parts: every position has one value
  unsigned block_log = 0, span_log = 0;
  uint64_t blocks = 0, padding = 0;

  uint64_t index_entries() const { return single_value ? 0 : ((positions - 1) >> span_log) + 1; }
  uint64_t block_lengths() const { return single_value ? 0 : blocks + padding; }
  uint64_t data_bytes() const { return single_value ? 0 : blocks << block_log; }
};

// The positions of a table whose pieces the header lists as `listed`, in
// groups encoded one after another: a table with pawns starts with its
// leading pawns (then the other side's, when both have some), one without
// with the kings and perhaps a unique piece; like pieces after those form a
// group each. Also checks that the groups' order, as the header gives it, names groups.
bool count_positions(const TableMaterial& m, const std::vector<uint8_t>& listed, const unsigned order[2], int file,
                     CompressedTable& table) {
  bool unique = false;
  for (const auto& side : m.count)
    for (const int8_t n : side) unique |= n == 1;
  const bool pawns = m.has_pawns(), both_pawns = m.count[WHITE][PAWN] && m.count[BLACK][PAWN];
  std::vector<int> lengths = {1};
  for (int i = 1, first = pawns ? 0 : unique ? 3 : 2; i < int(listed.size()); ++i) {
    if (--first > 0 || listed[i] == listed[i - 1])
      ++lengths.back();
    else
      lengths.push_back(1);
  }
  const int groups = int(lengths.size());
  if (int(order[0]) >= groups || (both_pawns && int(order[1]) >= groups)) return false;
  if (pawns && lengths[0] > MAX_LEADING_PAWNS) return false;

  uint64_t positions =
      pawns ? LEADING_PAWNS.size[lengths[0]][file] : unique ? KINGS_AND_PIECE_POSITIONS : KINGS_POSITIONS;
  int next = 1;
  if (both_pawns) positions *= binomial(48 - lengths[0], lengths[next++]);
  int free_squares = 64 - lengths[0] - (both_pawns ? lengths[1] : 0);
  for (; next < groups; free_squares -= lengths[next++]) positions *= binomial(free_squares, lengths[next]);
  table.positions = positions;
  return true;
}

// Reads the record of one compressed table at `at`, moving `at` past it;
// false when it cannot be one.
bool read_record(HeaderReader& file, uint64_t& at, CompressedTable& table) {
  if (!file.need(at + 1)) return false;
  if (file.byte(at++) & SINGLE_VALUE) {
    table.single_value = true;
    return file.need(++at);
  }
  if (!file.need(at + 9)) return false;
  table.block_log = file.byte(at);
  table.span_log = file.byte(at + 1);
  table.padding = file.byte(at + 2);
  table.blocks = file.little_endian(at + 3, 4);
  const unsigned longest = file.byte(at + 7), shortest = file.byte(at + 8);
  at += 9;
  if (table.block_log > MAX_BLOCK_LOG || table.span_log > MAX_SPAN_LOG || shortest > longest ||
      longest > MAX_CODE_LENGTH)
    return false;
  at += 2 * (longest - shortest + 1);  // the lowest code of each length
  if (!file.need(at + 2)) return false;
  const unsigned symbols = unsigned(file.little_endian(at, 2));
  at += 2;
  // The pairing tree: each symbol is a leaf or a pair of symbols that exist.
  if (!file.need(at + 3 * uint64_t(symbols))) return false;
  for (unsigned s = 0; s < symbols; ++s) {
    const uint64_t pair = file.little_endian(at + 3 * uint64_t(s), 3);
    const unsigned left = pair & 0xFFF, right = unsigned(pair >> 12);
    if (right != LEAF_SYMBOL && (left >= symbols || right >= symbols)) return false;
  }
  at += 3 * uint64_t(symbols) + (symbols & 1);
  return true;
}

// Moves `at` past a distance-to-zero table's maps from its stored values to
// distances, one for each file whose table has them; false when they run
// past the file.
bool skip_value_maps(HeaderReader& file, uint64_t& at, const std::vector<uint8_t>& flags) {
  for (const uint8_t f : flags) {
    if (!(f & MAPPED)) continue;
    if (f & WIDE) at += at & 1;
    for (int result = 0; result < MAPPED_RESULTS; ++result) {
      if (!file.need(at + 2)) return false;
      at += f & WIDE ? 2 * file.little_endian(at, 2) + 2 : file.byte(at) + 1;
    }
  }
  at += at & 1;
  return true;
}

// The header's list of pieces for each file's table (one, or the four of a
// leading pawn's files) and each side to move's, as the name's material
// wants them; fills in how many positions each table has. `at` moves past.
std::string read_piece_lists(HeaderReader& header, const std::string& name, const TableMaterial& m, int sides,
                             std::vector<CompressedTable>& tables, uint64_t& at) {
  std::vector<uint8_t> wanted;
  for (const Color c : {WHITE, BLACK}) {
    wanted.push_back(piece_code(c, KING));
    for (PieceType t = PAWN; t < KING; ++t) wanted.insert(wanted.end(), m.count[c][t], piece_code(c, t));
  }
  std::sort(wanted.begin(), wanted.end());
  const int count = m.pieces(), files = int(tables.size()) / sides;
  const bool both_pawns = m.count[WHITE][PAWN] && m.count[BLACK][PAWN];
  const int order_bytes = both_pawns ? 2 : 1;
  for (int f = 0; f < files; ++f, at += order_bytes + count) {
    if (!header.need(at + order_bytes + count)) return "it is cut short or padded";
    // The second side to move's table has its list in the high nibbles.
    for (int side = 0; side < sides; ++side) {
      const auto nibble = [&](uint64_t i) { return side ? header.byte(i) >> 4 : header.byte(i) & 0xF; };
      std::vector<uint8_t> listed(count);
      for (int i = 0; i < count; ++i) listed[i] = uint8_t(nibble(at + order_bytes + i));
      const unsigned order[2] = {unsigned(nibble(at)), both_pawns ? unsigned(nibble(at + 1)) : 0};
      if (!count_positions(m, listed, order, f, tables[f * sides + side])) return "its header is damaged";
      std::sort(listed.begin(), listed.end());
      if (listed != wanted) return "its header describes other pieces than " + name;
    }
  }
  at += at & 1;
  return {};
}

// After the header come each table's index into its blocks, its block
// lengths, and its blocks, each table's first on a 64-byte boundary, then
// the checksum: they must fit the file, and the index must name blocks.
std::string check_parts(HeaderReader& header, uint64_t size, const std::vector<CompressedTable>& tables,
                        uint64_t index_start) {
  uint64_t at = index_start;
  for (const CompressedTable& t : tables) at += INDEX_ENTRY_BYTES * t.index_entries();
  for (const CompressedTable& t : tables) at += BLOCK_LENGTH_BYTES * t.block_lengths();
  for (const CompressedTable& t : tables)
    if (!t.single_value) at = (at + FILE_ALIGNMENT - 1) / FILE_ALIGNMENT * FILE_ALIGNMENT + t.data_bytes();
  if (at + CHECKSUM_BYTES > size) return "its header is damaged";
  // Where the parts end just before the checksum, as in every table seen,
  // the index is where this check puts it. Elsewhere the layout is not one
  // this check knows, and the file is taken as it is.
  if ((at + FILE_ALIGNMENT - 1) / FILE_ALIGNMENT * FILE_ALIGNMENT + CHECKSUM_BYTES != size) return {};
  at = index_start;
  for (const CompressedTable& t : tables) {
    const uint64_t checked = std::min(t.index_entries(), CHECKED_INDEX_ENTRIES);
    const std::vector<uint8_t> index = header.bytes_at(at, INDEX_ENTRY_BYTES * checked);
    if (index.size() != INDEX_ENTRY_BYTES * checked) return "it cannot be read";
    for (uint64_t e = 0; e < checked; ++e)
      if (little_endian(index.data() + INDEX_ENTRY_BYTES * e, 4) >= t.block_lengths()) return "its index is damaged";
    at += INDEX_ENTRY_BYTES * t.index_entries();
  }
  return {};
}

}  // namespace

int TableMaterial::pieces() const {
  int total = 2;
  for (const auto& side : count)
    for (const int8_t n : side) total += n;
  return total;
}

bool TableMaterial::has_pawns() const { return count[WHITE][PAWN] || count[BLACK][PAWN]; }

bool TableMaterial::symmetric() const { return count[WHITE] == count[BLACK]; }

std::optional<TableMaterial> table_material(std::string_view name) {
  constexpr std::string_view LETTERS = "PNBRQ";
  const size_t split = name.find('v');
  if (split == std::string_view::npos) return std::nullopt;
  TableMaterial m;
  const std::string_view sides[2] = {name.substr(0, split), name.substr(split + 1)};
  for (const Color c : {WHITE, BLACK}) {
    if (sides[c].empty() || sides[c][0] != 'K') return std::nullopt;
    for (const char letter : sides[c].substr(1)) {
      const size_t type = LETTERS.find(letter);
      if (type == std::string_view::npos) return std::nullopt;
      ++m.count[c][type];
    }
  }
  if (m.pieces() > SYZYGY_PROBE_PIECES) return std::nullopt;
  return m;
}

std::string table_file_fault(const std::filesystem::path& file) {
  const std::string name = platform::text_of_path(file.stem());
  const bool wdl = file.extension() == WDL_SUFFIX;
  const std::optional<TableMaterial> material = table_material(name);
  if (!material) return "its name is no table's";
  HeaderReader header(file);
  if (!header.opened()) return "it cannot be read";
  if (!header.good()) return "it is no regular file";
  const uint64_t size = header.size();
  if (size % FILE_ALIGNMENT != CHECKSUM_BYTES || !header.need(5)) return "it is cut short or padded";
  const std::array<uint8_t, 4>& magic = wdl ? WDL_MAGIC : DTZ_MAGIC;
  for (size_t i = 0; i < magic.size(); ++i)
    if (header.byte(i) != magic[i]) return wdl ? "it is no win/draw/loss table" : "it is no distance-to-zero table";

  const bool pawns = material->has_pawns(), symmetric = material->symmetric();
  const uint8_t layout = header.byte(4);
  if (layout >> 4 != material->pieces() || bool(layout & HAS_PAWNS) != pawns || bool(layout & SPLIT) == symmetric)
    return "its header describes other pieces than " + name;
  // A distance-to-zero table is kept for one side to move only.
  const int sides = wdl && !symmetric ? 2 : 1;
  std::vector<CompressedTable> tables((pawns ? PAWN_FILES : 1) * sides);
  uint64_t at = 5;
  if (std::string fault = read_piece_lists(header, name, *material, sides, tables, at); !fault.empty()) return fault;

  std::vector<uint8_t> flags;
  for (CompressedTable& t : tables) {
    if (header.need(at + 1)) flags.push_back(header.byte(at));
    if (!read_record(header, at, t)) return "its header is damaged";
  }
  if (!wdl && !skip_value_maps(header, at, flags)) return "its header is damaged";
  return check_parts(header, size, tables, at);
}
