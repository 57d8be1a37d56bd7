// Lookups over the generated tables of unicode_tables.h and the
// canonical ordering and composition built on them.
#include "core/unicode/unicode_data.h"

#include <algorithm>

namespace ucd {
namespace {

namespace t = unicode_tables;

// Hangul syllables decompose and compose by arithmetic, not by table.
constexpr std::uint32_t S_BASE = 0xAC00, L_BASE = 0x1100, V_BASE = 0x1161, T_BASE = 0x11A7;
constexpr std::uint32_t L_COUNT = 19, V_COUNT = 21, T_COUNT = 28;
// 588 syllables share a leading consonant, 11172 in all. T_COUNT includes the case of no trailing
// consonant, so T_BASE itself stands for "none".
constexpr std::uint32_t N_COUNT = V_COUNT * T_COUNT, S_COUNT = L_COUNT * N_COUNT;
static_assert(MAX_DECOMPOSITION >= 3, "a Hangul syllable decomposes to three jamo");

// Index of the run that holds cp, or -1.
template <typename Run, std::size_t N>
int find_run(const Run (&runs)[N], std::uint32_t cp) noexcept {
  const Run* end = runs + N;
  // Finds the first run that starts after cp, so only the run before it can hold cp. The runs must
  // be ascending and must not overlap.
  const Run* at = std::upper_bound(runs, end, cp,
                                   [](std::uint32_t c, const Run& r) { return c < r.first; });
  if (at == runs) return -1;
  --at;
  return cp <= at->last ? static_cast<int>(at - runs) : -1;
}

// Index of key, or -1. The keys must be in ascending order for the binary search.
template <typename Key, std::size_t N>
int find_key(const Key (&keys)[N], Key key) noexcept {
  const Key* at = std::lower_bound(keys, keys + N, key);
  return at != keys + N && *at == key ? static_cast<int>(at - keys) : -1;
}

}  // namespace

const char* unicode_version() noexcept { return t::unicode_version; }

namespace detail {
std::uint8_t combining_class_lookup(std::uint32_t cp) noexcept {
  const int at = find_run(t::class_runs, cp);
  // A code point in no run counts as a starter.
  return at < 0 ? 0 : t::class_runs[at].ccc;
}

}  // namespace detail

std::size_t canonical_decomposition(std::uint32_t cp, std::uint32_t* out,
                                    std::size_t max) noexcept {
  if (cp >= S_BASE && cp < S_BASE + S_COUNT) {
    const std::uint32_t index = cp - S_BASE;
    // U+AC01 has index 1 and gives U+1100, U+1161, U+11A8. U+AC00 has index 0, its third part is
    // T_BASE, and the length is 2.
    const std::uint32_t parts[3] = {L_BASE + index / N_COUNT,
                                    V_BASE + (index % N_COUNT) / T_COUNT,
                                    T_BASE + index % T_COUNT};
    const std::size_t length = parts[2] == T_BASE ? 2 : 3;
    std::copy(parts, parts + std::min(length, max), out);
    return length;
  }
  const int at = find_key(t::decomposition_keys, cp);
  if (at < 0) return 0;
  const std::uint32_t* first = t::decomposition_pool + t::decomposition_start[at];
  // The start table needs one entry beyond the last key, since the length is the distance to the
  // next start.
  const std::size_t length = t::decomposition_start[at + 1] - t::decomposition_start[at];
  std::copy(first, first + std::min(length, max), out);
  return length;
}

std::uint32_t compose_pair(std::uint32_t first, std::uint32_t second) noexcept {
  if (first >= L_BASE && first < L_BASE + L_COUNT && second >= V_BASE &&
      second < V_BASE + V_COUNT) {
    // U+1102 with U+1161 gives (2 * 21 + 0) * 28 = 1176 above S_BASE, which is U+B098.
    return S_BASE + ((first - L_BASE) * V_COUNT + (second - V_BASE)) * T_COUNT;
  }
  // Remainder 0 means the syllable has no trailing consonant yet, so it can still take one: U+AC00
  // with U+11A8 gives U+AC01. T_BASE is excluded because it adds nothing.
  if (first >= S_BASE && first < S_BASE + S_COUNT && (first - S_BASE) % T_COUNT == 0 &&
      second > T_BASE && second < T_BASE + T_COUNT) {
    return first + (second - T_BASE);
  }
  // Widened before the shift, which would otherwise lose the first code point. The keys sort by
  // first, then by second.
  const std::uint64_t key = (static_cast<std::uint64_t>(first) << 32) | second;
  const int at = find_key(t::composition_keys, key);
  return at < 0 ? 0 : t::composition_values[at];
}

CompatForm compatibility_form(std::uint32_t cp) noexcept {
  CompatForm form;
  const int at = find_run(t::compat_runs, cp);
  if (at < 0) return form;
  const t::CompatRun& run = t::compat_runs[at];
  form.kind = run.kind;
  form.style = run.style;
  form.no_break = run.no_break;
  // Each code point of a run owns run.length targets, laid end to end: with length 2, the third
  // one starts 4 after run.start.
  form.targets = t::compat_pool + run.start + (cp - run.first) * run.length;
  form.count = run.length;
  return form;
}

bool is_dropped_format_char(std::uint32_t cp) noexcept {
  return find_key(t::dropped_format_chars, cp) >= 0;
}

void canonical_order(std::uint32_t* seq, std::size_t count) noexcept {
  // Insertion sort within each run of non-starters: runs are short, and the
  // sort is stable, which canonical ordering requires.
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint32_t c = seq[i];
    const std::uint8_t cc = combining_class(c);
    if (cc == 0) continue;
    std::size_t j = i;
    while (j > 0) {
      const std::uint8_t before = combining_class(seq[j - 1]);
      // Stopping at an equal class keeps the sort stable, and a starter is never crossed. Classes
      // 230, 220 become 220, 230.
      if (before == 0 || before <= cc) break;
      seq[j] = seq[j - 1];
      --j;
    }
    seq[j] = c;
  }
}

// Reading and writing share the array: a code point is either absorbed into the starter or written
// once, so write never passes read.
std::size_t canonical_compose(std::uint32_t* seq, std::size_t count) noexcept {
  if (count == 0) return 0;
  // starter: where the last starter was written, or none (count) while the
  // sequence has not had one; last_class: class of the last code point
  // written after it.
  std::size_t starter = combining_class(seq[0]) == 0 ? 0 : count;
  std::uint8_t last_class = combining_class(seq[0]);
  std::size_t write = 1;
  for (std::size_t read = 1; read < count; ++read) {
    const std::uint32_t c = seq[read];
    const std::uint8_t cc = combining_class(c);
    if (starter != count) {
      const bool adjacent = write - 1 == starter;
      // After a kept mark of class 220, one of class 230 can still reach the starter, but another
      // 220 cannot. A second starter composes only when adjacent, as its class 0 is never above
      // last_class.
      const bool blocked = !adjacent && (last_class == 0 || last_class >= cc);
      if (!blocked) {
        const std::uint32_t composite = compose_pair(seq[starter], c);
        if (composite != 0) {
          // last_class stays as it was, because an absorbed mark no longer stands between the
          // starter and later marks.
          seq[starter] = composite;
          continue;
        }
      }
    }
    if (cc == 0) starter = write;
    last_class = cc;
    seq[write++] = c;
  }
  return write;
}

std::size_t compose_cluster(std::uint32_t base, const std::uint32_t* marks, std::size_t count,
                            std::uint32_t* out, std::size_t max) noexcept {
  std::size_t length = 0;
  auto append = [&](std::uint32_t cp) {
    std::uint32_t parts[MAX_DECOMPOSITION];
    std::size_t n = canonical_decomposition(cp, parts, MAX_DECOMPOSITION);
    // Length 0 means that cp does not decompose and stands for itself.
    if (n == 0) {
      parts[0] = cp;
      n = 1;
    }
    if (length + n > max) return false;
    std::copy(parts, parts + n, out + length);
    length += n;
    return true;
  };
  if (!append(base)) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!append(marks[i])) return 0;
  }
  // Must come before composing, which compares a mark only with the last one kept. U+0065 U+0301
  // U+0323 is reordered to U+0065 U+0323 U+0301 and composes to U+1EB9 U+0301.
  canonical_order(out, length);
  return canonical_compose(out, length);
}

}  // namespace ucd
