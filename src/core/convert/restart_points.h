// Where a text may be cut so that each piece converts on its own. After a
// line feed that a character other than a combining mark follows, the
// converter has written everything it read, closed any math run and owes
// no space: a converter with a fresh state (and the offset of that place)
// goes on exactly as the one that read up to there, once that one is told
// that its input ends at the line feed. A text cut at such places can be
// converted piece by piece, in any order, by many threads.
#ifndef INKMORPH_RESTART_POINTS_H
#define INKMORPH_RESTART_POINTS_H

#include <cstddef>

// The last place p in the n bytes at `text` (0 < p < n) that follows a line
// feed and starts a well-formed character, wholly within the n bytes, that
// is not a combining mark; 0 when there is none.
std::size_t last_restart_point(const unsigned char* text, std::size_t n) noexcept;

// How much of the n bytes at `text`, which the text goes on after, to take
// as one chunk: up to the last restart point (*at_restart true), or, where
// there is none, up to the start of the last character that begins in the
// last four bytes, so that the chunk after it, which continues its state,
// gets that character whole.
std::size_t chunk_length(const unsigned char* text, std::size_t n, bool* at_restart) noexcept;

#endif
