// The bidirectional class of a code point (Unicode's Bidi_Class), from the
// table that tools/gen-bidi-classes.R generates.
#ifndef INKMORPH_BIDI_CLASS_H
#define INKMORPH_BIDI_CLASS_H

#include <cstdint>

#include "core/unicode/bidi_classes.h"

using bidi_tables::BidiClass;

BidiClass bidi_class_of(std::uint32_t code) noexcept;

#endif
