// Where the marking of right-to-left runs stands, part of the converter's
// state (see rtl_runs.h): a plain struct, so that the state stays one.
#ifndef INKMORPH_RTL_RUN_STATE_H
#define INKMORPH_RTL_RUN_STATE_H

#include <cstdint>

// Neutral characters after a run's last letter or number wait here until
// the next strong character shows whether they belong to the run; more
// than this many bytes of them end the run.
constexpr std::uint8_t RTL_PENDING_BYTES = 64;

// How the waiting neutrals are being written: not yet, inside the run
// (mirrored brackets), or after it.
enum class RtlPending : std::uint8_t { Waiting, Inside, Outside };

struct RtlRunState {
  bool in_run = false;     // "\inkmorphrtl{" written and not closed
  bool in_number = false;  // "\inkmorphltr{" of a number in the run written and not closed
  bool in_word = false;    // "\inkmorpharabic{" of a word of Arabic letters written and not closed
  // Opening brackets written inside the run and not closed: their closing
  // brackets belong to it too, as a pair that holds its letters does.
  std::uint8_t open_brackets = 0;
  RtlPending writing = RtlPending::Waiting;
  std::uint8_t pending_length = 0;  // bytes of neutrals read and not written
  std::uint8_t pending_fed = 0;     // of those, given to the converter while writing them
  std::uint64_t pending_offset = 0; // input offset of the first of them
  unsigned char pending[RTL_PENDING_BYTES];
};

#endif
