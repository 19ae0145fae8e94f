#pragma once
// CP932 (Microsoft's Shift-JIS, "windows-31j") at the byte boundary of every stored string.
// Text in memory is QString; the conversion is exact:
//  - decoding never drops a byte silently: each byte that begins no valid character is counted
//    and becomes either U+FFFD (text that is only shown: merge data, metafile text) or, for text
//    that is stored again (documents, papers, label-library entries), a kept byte;
//  - encoding a character that CP932 cannot hold throws ECodecException naming the character.
// ¥ (U+00A5) is written as 0x5C and ‾ (U+203E) as 0x7E; NEC/IBM duplicates are written in
// Microsoft's preferred form.
//
// Kept bytes: an undecodable byte b (always 0x80..0xFF: every byte below is ASCII) becomes the
// private-use character U+F700 + b, so U+F780..U+F7FF. CP932 maps nothing there (its user-defined
// area 0xF040..0xF9FC is U+E000..U+E757), so Encode writes such a character back as exactly its
// byte and an untouched text is stored byte for byte as it was read. Text drawing shows a kept
// byte as KeptByteMark(). CanEncode, the check for what the user types or pastes, refuses them
// like any other character without a CP932 form.

#include "foundation/Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

MB_DECLARE_EXCEPTION(ECodecException, Exception)

namespace cp932 {

// What an undecodable byte becomes.
enum class TInvalidBytes { Replace, Keep };

// Decodes CP932 bytes. When invalidCount is given it receives the number of undecodable bytes,
// each replaced by U+FFFD or kept (see above).
QString Decode(QByteArrayView bytes, int* invalidCount = nullptr, TInvalidBytes mode = TInvalidBytes::Replace);
// Decodes text that will be stored again: undecodable bytes are kept.
inline QString DecodeKeeping(QByteArrayView bytes, int* invalidCount = nullptr) {
    return Decode(bytes, invalidCount, TInvalidBytes::Keep);
}

inline constexpr char16_t kFirstKeptByte = 0xF780;  // holds byte 0x80
inline constexpr char16_t kLastKeptByte = 0xF7FF;   // holds byte 0xFF
inline bool IsKeptByte(char32_t c) { return c >= kFirstKeptByte && c <= kLastKeptByte; }
// The mark a kept byte is shown as: 〓 (U+3013), the sign Japanese text uses for a character
// that cannot be shown; every Japanese font has it.
inline constexpr char16_t kKeptByteMark = 0x3013;
// The text with every kept byte shown as the mark (messages, lists, console output).
QString ForDisplay(const QString& text);

// Encodes to CP932, kept bytes as their bytes; throws ECodecException naming the first other
// character without a CP932 form.
QByteArray Encode(const QString& text);

// True when every character of text has a CP932 form (a kept byte has none: this checks what
// the user types); otherwise false and, when given, *firstBad receives the offending code point.
bool CanEncode(const QString& text, char32_t* firstBad = nullptr);

// The message used when a character cannot be stored.
QString UnencodableMessage(char32_t codePoint);

}  // namespace cp932
