#pragma once
// CP932 (Microsoft's Shift-JIS, "windows-31j") at the byte boundary of every stored string.
// Text in memory is QString; the conversion is exact:
//  - decoding never drops a byte silently: an invalid sequence becomes U+FFFD and is counted;
//  - encoding a character that CP932 cannot hold throws ECodecException naming the character.
// ¥ (U+00A5) is written as 0x5C and ‾ (U+203E) as 0x7E; NEC/IBM duplicates are written in
// Microsoft's preferred form.

#include "foundation/Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

MB_DECLARE_EXCEPTION(ECodecException, Exception)

namespace cp932 {

// Decodes CP932 bytes. When invalidCount is given it receives the number of invalid
// sequences that were replaced by U+FFFD.
QString Decode(QByteArrayView bytes, int* invalidCount = nullptr);

// Encodes to CP932; throws ECodecException naming the first character without a CP932 form.
QByteArray Encode(const QString& text);

// True when every character of text has a CP932 form; otherwise false and, when given,
// *firstBad receives the offending code point.
bool CanEncode(const QString& text, char32_t* firstBad = nullptr);

// The message used when a character cannot be stored.
QString UnencodableMessage(char32_t codePoint);

}  // namespace cp932
