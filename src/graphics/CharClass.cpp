#include "graphics/CharClass.h"

#include "foundation/Codec.h"

#include <array>
#include <cstdint>

namespace {

constexpr uint8_t kEncodeOnly = 0x10;

// One byte per BMP code point: its CP932 length (1 or 2), or 0 when CP932 has no form;
// kEncodeOnly marks characters that CP932 encodes but decodes to another character.
// Built once from the codec: the single-byte ranges, then every two-byte sequence decoded,
// then the characters CP932 encodes without decoding back to them (¥, ‾ and the like).
struct TCp932Lengths {
    std::array<uint8_t, 0x10000> length{};

    TCp932Lengths() {
        for (int c = 0; c < 0x80; ++c) length[c] = 1;
        for (int c = 0xFF61; c <= 0xFF9F; ++c) length[c] = 1;  // half-width katakana 0xA1..0xDF
        char pair[2];
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                pair[0] = static_cast<char>(lead);
                pair[1] = static_cast<char>(trail);
                int invalid = 0;
                const QString s = cp932::Decode(QByteArrayView(pair, 2), &invalid);
                if (invalid == 0 && s.size() == 1 && length[s.at(0).unicode()] == 0) length[s.at(0).unicode()] = 2;
            }
        }
        // Encode-only mappings: ask the codec for what is still unknown in the ranges where
        // CP932 has characters at all.
        for (int c = 0x80; c < 0x10000; ++c) {
            if (length[c] != 0 || (c >= 0xD800 && c < 0xE000)) continue;
            if (c >= 0x3400 && c < 0xE000) continue;  // ideographs were all found by decoding
            const QString s(QChar(static_cast<char16_t>(c)));
            if (!cp932::CanEncode(s)) continue;
            length[c] = static_cast<uint8_t>((cp932::Encode(s).size() == 1 ? 1 : 2) | kEncodeOnly);
        }
    }
};

const TCp932Lengths& lengths() {
    static const TCp932Lengths table;
    return table;
}

}  // namespace

bool IsFullWidthChar(char16_t c) {
    if (c < 0x80) return false;
    const uint8_t n = lengths().length[c] & 0x0F;
    if (n != 0) return n == 2;
    return c >= 0x2E80;
}

bool IsCp932Native(char16_t c) {
    const uint8_t n = lengths().length[c];
    return n != 0 && (n & kEncodeOnly) == 0;
}
