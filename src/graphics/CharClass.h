#pragma once
// Character classes the text layout works with. Documents keep their text in CP932, where a
// character takes one byte (ASCII, half-width katakana) or two (everything else); the layout
// treats a two-byte character as full width: it stands upright in vertical writing.

#include <QChar>

// True when c has a two-byte CP932 form. A character that CP932 cannot hold counts as full
// width from the CJK ranges on (U+2E80), else as half width.
bool IsFullWidthChar(char16_t c);

inline bool IsFullWidthChar(QChar c) { return IsFullWidthChar(c.unicode()); }

// True when c is what CP932 decodes to (not only a character it can encode): of several
// characters sharing one glyph, this is the one a document holds.
bool IsCp932Native(char16_t c);

inline bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
