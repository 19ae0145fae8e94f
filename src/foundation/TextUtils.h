#pragma once
// Text utilities. Text is QString and works on whole characters; the byte rules of Shift-JIS
// (lead bytes, byte-counted lengths) are for the few places that handle stored CP932 bytes.

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>

// True for the CP932 bytes that begin a two-byte character: 0x81 to 0x9F and 0xE0 to 0xFC.
constexpr bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The number of characters in CP932 bytes, a lead byte and the byte after it counting as one
// (a lead byte at the very end counts as one character).
int CharLength(QByteArrayView cp932Bytes);

// "0" to "9" only (not the full-width digits).
constexpr bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
// "A" to "Z" and "a" to "z" only.
constexpr bool IsAlpha(QChar c) {
    return (c.unicode() >= u'A' && c.unicode() <= u'Z') || (c.unicode() >= u'a' && c.unicode() <= u'z');
}

// Replaces every character that is single-byte in CP932 by its two-byte (full-width) form:
// printable ASCII (and ¥ and ‾, which share the bytes of \ and ~) and half-width katakana,
// a half-width kana followed by ﾞ or ﾟ becoming one voiced or semi-voiced kana where that
// form exists. Control characters and every other character are kept unchanged.
QString ToFullWidth(const QString& text);

// The text between double quotes with each double quote inside doubled; an empty text stays
// empty (no quotes).
QString QuoteText(const QString& text);

// True when the list has no entries or every entry is empty.
bool AllEmpty(const QStringList& strings);

// The font families of the screen without the vertical-writing variants (names beginning
// with "@"); built on the first call and kept for the life of the program. Needs a
// QGuiApplication.
const QStringList& ScreenFontNames();

// The conversion used to compare texts typed in any width (postal lookups, the paper search):
// the ideographic space becomes a blank; the full-width forms of , . : ; ? ! ^ / ~ | ( ) [ ] { }
// + - = < > $ % # & * @ become ASCII; ￥ becomes "\", ‘ ’ ′ an apostrophe, “ ” ″ a double quote
// and 〓 "="; full-width digits become ASCII digits; full-width and ASCII letters become ASCII
// upper-case letters; half-width katakana become full-width katakana, a following ﾞ or ﾟ merged
// into the voiced or semi-voiced letter where it exists. Every other character is kept.
QString ToHalfWidth(const QString& text);
