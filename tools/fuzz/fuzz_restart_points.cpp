// libFuzzer target: the restart points of the converter.
//
// A text cut at restart points (right after a line feed that a well-formed
// character other than a combining mark follows) is converted piece by
// piece, each piece by a fresh converter state with the rules of the whole
// run, the piece's start as its offset and the end of its input at the
// piece's end. The pieces' outputs, one after the other, must be what one
// state makes of the whole text. This is what lets a file be converted by
// many threads at once. Under every combination of input mode (Table,
// Latex, Text), math style, space style, protected units and fallback
// (Error included), properties:
// - last_restart_point() finds the place that the plain finder here finds,
//   on every prefix of a short input and on chosen prefixes of a long one,
//   reading nothing past the prefix;
// - cut at every restart point, at a subset of them drawn from a hash of
//   the input, and where a caller that asks last_restart_point() of blocks
//   of drawn sizes cuts: on success the same output bytes; on a stop
//   (invalid UTF-8, or a character without a text under fallback Error) the
//   same kind of stop in the piece that holds it, at the same offset, with
//   the same fault or code, after the same output; the non-ASCII flag of
//   the whole run is the OR of the pieces' flags;
// - each piece fed in small blocks with little output room (as a caller
//   that reads a piece block by block does) stops, or ends, as it does fed
//   at once.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "convert_harness.h"
#include "core/convert/restart_points.h"
#include "core/convert/stream_converter.h"
#include "reference_units.h"
#include "reference_utf8.h"

namespace {

using namespace convert_harness;

// A restart point and the end of the character that starts there: a
// prefix holds the point once it holds that whole character.
struct Point {
  std::size_t at;
  std::size_t char_end;
};

// Every restart point of the input, by the reference decoder and the
// reference mark search, in increasing order.
std::vector<Point> restart_points(const std::uint8_t* data, std::size_t size) {
  std::vector<Point> points;
  for (std::size_t p = 1; p < size; ++p) {
    if (data[p - 1] != '\n') continue;
    const RefChar c = ref_decode(data + p, size - p);
    if (c.fault == RefFault::None && !ref_is_mark(c.code)) points.push_back({p, p + c.length});
  }
  return points;
}

struct Generator {
  std::uint64_t seed;
  std::uint64_t next() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 33;
  }
};

// last_restart_point() on prefixes of the input, each exposed exactly.
void check_finder(const std::uint8_t* data, std::size_t size, const std::vector<Point>& points, Generator& gen) {
  static Window<unsigned char> window;
  std::memcpy(window.expose(size), data, size);
  std::vector<std::size_t> prefixes;
  if (size <= 512) {
    for (std::size_t m = 0; m <= size; ++m) prefixes.push_back(m);
  } else {
    // Where the answer changes, and a few prefixes anywhere.
    for (const Point& point : points) {
      prefixes.push_back(point.char_end - 1);
      prefixes.push_back(point.char_end);
    }
    for (int k = 0; k < 64; ++k) prefixes.push_back(gen.next() % (size + 1));
    prefixes.push_back(size);
    std::sort(prefixes.begin(), prefixes.end());
  }
  // Shrinking the window only poisons the bytes past the prefix; they keep
  // their contents for the longer prefixes that follow.
  for (const std::size_t m : prefixes) {
    const unsigned char* const text = window.expose(m);
    std::size_t expected = 0;
    for (const Point& point : points) {
      if (point.char_end > m) break;
      expected = point.at;
    }
    const std::size_t got = last_restart_point(text, m);
    FUZZ_CHECK(got == expected, "last restart point of the first %zu of %zu bytes: %zu, the reference %zu", m, size,
               got, expected);
  }
}

// Room for a piece at once (the harness goes on with more room should the
// converter report it full).
std::size_t ample_room(std::size_t size) { return CONVERTER_MIN_ROOM + 64 * size; }

bool stopped(const Outcome& o) { return !o.valid || o.unmapped; }

// The pieces between the cuts (0 < cut < size, increasing), each converted
// by a fresh state at once, against the whole run. `label` names the cuts
// in messages.
void check_cuts(const std::uint8_t* data, std::size_t size, const std::vector<std::size_t>& cuts, const ConversionRules& s,
                int index, const char* label, const Outcome& whole, bool feed_in_blocks, Generator& gen) {
  static Outcome piece;
  static Outcome fed;
  std::string joined;
  bool non_ascii = false;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= cuts.size(); ++k) {
    const std::size_t stop = k < cuts.size() ? cuts[k] : size;
    FUZZ_CHECK(stop > start || (size == 0 && stop == 0), "%s: cut %zu not after %zu", label, stop, start);
    const std::size_t length = stop - start;
    convert(data + start, length, s, {length == 0 ? 1 : length, ample_room(length), 0}, piece, start);
    joined += piece.output;
    non_ascii = non_ascii || piece.non_ascii;
    if (feed_in_blocks) {
      // The piece read block by block, with little room.
      const Cuts plans[] = {{1, CONVERTER_MIN_ROOM, 0}, {0, 0, gen.next()}};
      for (const Cuts& plan : plans) {
        convert(data + start, length, s, plan, fed, start);
        FUZZ_CHECK(fed.valid == piece.valid && fed.unmapped == piece.unmapped && fed.offset == piece.offset &&
                       fed.fault == piece.fault && fed.unmapped_code == piece.unmapped_code,
                   "setting %d, %s: piece [%zu, %zu) in blocks of %zu stops otherwise than at once", index, label,
                   start, stop, plan.block);
        if (!stopped(piece)) {
          FUZZ_CHECK(fed.output == piece.output && fed.non_ascii == piece.non_ascii,
                     "setting %d, %s: piece [%zu, %zu) in blocks of %zu: %zu bytes, at once %zu", index, label, start,
                     stop, plan.block, fed.output.size(), piece.output.size());
        }
      }
    }
    if (stopped(piece)) {
      FUZZ_CHECK(stopped(whole), "setting %d, %s: piece [%zu, %zu) stops at %llu (invalid %d, U+%04X), the whole run does not",
                 index, label, start, stop, static_cast<unsigned long long>(piece.offset), !piece.valid,
                 static_cast<unsigned>(piece.unmapped_code));
      FUZZ_CHECK(piece.valid == whole.valid && piece.unmapped == whole.unmapped && piece.offset == whole.offset &&
                     piece.fault == whole.fault && piece.unmapped_code == whole.unmapped_code,
                 "setting %d, %s: piece [%zu, %zu) stops at %llu (invalid %d, fault %d, U+%04X), the whole run at %llu "
                 "(invalid %d, fault %d, U+%04X)",
                 index, label, start, stop, static_cast<unsigned long long>(piece.offset), !piece.valid,
                 static_cast<int>(piece.fault), static_cast<unsigned>(piece.unmapped_code),
                 static_cast<unsigned long long>(whole.offset), !whole.valid, static_cast<int>(whole.fault),
                 static_cast<unsigned>(whole.unmapped_code));
      break;
    }
    FUZZ_CHECK(!stopped(whole) || whole.offset >= stop,
               "setting %d, %s: the whole run stops at %llu, inside piece [%zu, %zu), which does not", index, label,
               static_cast<unsigned long long>(whole.offset), start, stop);
    start = stop;
  }
  // On a stop too: what each converter wrote before it is the conversion
  // of the bytes before the stopping unit, and so must agree.
  if (joined != whole.output) {
    std::size_t at = 0;
    while (at < joined.size() && at < whole.output.size() && joined[at] == whole.output[at]) ++at;
    FUZZ_CHECK(false, "setting %d, %s: %zu pieces give %zu bytes, the whole run %zu; first difference at byte %zu",
               index, label, cuts.size() + 1, joined.size(), whole.output.size(), at);
  }
  FUZZ_CHECK(non_ascii == whole.non_ascii, "setting %d, %s: non-ASCII flag of the pieces %d, of the whole run %d",
             index, label, non_ascii, whole.non_ascii);
}

// The cuts that a caller makes who reads blocks of drawn sizes and cuts
// each at its last restart point, reading on when a block has none.
std::vector<std::size_t> caller_cuts(const std::uint8_t* data, std::size_t size, const std::vector<Point>& points,
                                     Generator& gen) {
  std::vector<std::size_t> cuts;
  std::size_t start = 0;
  std::size_t block = 1 + gen.next() % 256;
  while (start < size) {
    std::size_t n = std::min(block, size - start);
    std::size_t q = 0;
    while (start + n < size && (q = last_restart_point(data + start, n)) == 0) n = std::min(2 * n, size - start);
    if (start + n == size) q = last_restart_point(data + start, n);
    if (q == 0) break;
    const std::size_t cut = start + q;
    FUZZ_CHECK(std::any_of(points.begin(), points.end(), [&](const Point& point) { return point.at == cut; }),
               "last_restart_point() of [%zu, %zu) gave %zu, no restart point", start, start + n, cut);
    cuts.push_back(cut);
    start = cut;
    block = 1 + gen.next() % 256;
  }
  return cuts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<ConversionRules> settings = all_settings();
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  Generator gen{hash};

  const std::vector<Point> points = restart_points(data, size);
  check_finder(data, size, points, gen);

  std::vector<std::size_t> every;
  for (const Point& point : points) every.push_back(point.at);
  std::vector<std::size_t> some;
  const std::uint64_t density = gen.next() % 4;  // keep 1 in 2, 3 in 4, 1 in 4, 1 in 8
  for (const std::size_t cut : every) {
    const std::uint64_t r = gen.next() % 8;
    if (density == 0 ? r < 4 : density == 1 ? r < 6 : density == 2 ? r < 2 : r < 1) some.push_back(cut);
  }
  const std::vector<std::size_t> by_caller = caller_cuts(data, size, points, gen);

  static Outcome whole;
  int index = 0;
  for (const ConversionRules& s : settings) {
    // LaTeX input keeps its own state across line ends and is never cut
    // at restart points (convert_in_chunks() and the file job take it
    // whole); plain text and the table's rule are.
    if (s.from == InputMode::Latex) {
      ++index;
      continue;
    }
    convert(data, size, s, {size == 0 ? 1 : size, ample_room(size), 0}, whole);
    // The pieces in blocks only under one setting in four per input: they
    // cost what the rest costs, and the harness's block plans are proven
    // on whole inputs by fuzz_convert_units.
    const bool feed = (hash >> 7) % 4 == static_cast<std::uint64_t>(index) % 4;
    check_cuts(data, size, every, s, index, "every restart point", whole, feed, gen);
    check_cuts(data, size, some, s, index, "some restart points", whole, false, gen);
    check_cuts(data, size, by_caller, s, index, "the caller's cuts", whole, false, gen);
    ++index;
  }
  return 0;
}
