// What the current character-type locale of the C library is like, asked
// once per call by loops that decode many texts. Plain C++17, no R headers.
#ifndef INKMORPH_CTYPE_LOCALE_H
#define INKMORPH_CTYPE_LOCALE_H

// True when the locale's multibyte encoding is UTF-8 and a wide character
// holds a whole code point, so that the C library decodes a well-formed
// UTF-8 character to exactly its code point.
bool ctype_decodes_utf8_to_code_points() noexcept;

// True when every character of the locale's encoding is one byte, so that
// the first byte of a text alone decides its first character.
bool ctype_is_single_byte() noexcept;

#endif
