#include "foundation/Codec.h"
#include "foundation/Coordinate.h"
#include "foundation/Stream.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Stream, PrimitivesAreLittleEndianByteExact) {
    QByteArray out;
    {
        BinaryWriter w(&out);
        w.WriteWord(0x1234);
        w.WriteInteger(-2);
        w.WriteString(QStringLiteral(u"用紙"));
        w.WriteString(QString());
        w.WriteStrings({});
        w.WriteStrings({QStringLiteral("A"), QStringLiteral("")});
        w.WriteVersion();
    }
    EXPECT_EQ(out, HexBytes("34 12  fe ff ff ff  04 00 00 00 97 70 8e 86  00 00 00 00  00 00"
                            "  02 00 01 00 00 00 41 00 00 00 00  00 00"));

    BinaryReader r(out);
    EXPECT_EQ(r.ReadWord(), 0x1234);
    EXPECT_EQ(r.ReadInteger(), -2);
    EXPECT_EQ(r.ReadString(), QStringLiteral(u"用紙"));
    EXPECT_EQ(r.ReadString(), QString());
    EXPECT_TRUE(r.ReadStrings().isEmpty());
    EXPECT_EQ(r.ReadStrings(), QStringList({QStringLiteral("A"), QString()}));
    ReadVersion(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.DecodeErrors(), 0);
}

TEST(Stream, ReadStringsClearsTheListFirst) {
    QStringList list{QStringLiteral("old")};
    BinaryReader r(HexBytes("01 00 01 00 00 00 42"));
    r.ReadStrings(list);
    EXPECT_EQ(list, QStringList{QStringLiteral("B")});
}

TEST(Stream, TruncatedDataRaisesReadError) {
    const char* cases[] = {"", "01", "01 02 03"};
    for (const char* hex : cases) {
        BinaryReader r(HexBytes(hex));
        EXPECT_THROW(r.ReadInteger(), EReadError) << hex;
    }
}

TEST(Stream, StringLengthsAreBoundedByWhatTheStreamHolds) {
    struct Case {
        const char* hex;
    } cases[] = {
        {"05 00 00 00 41 42 43 44"},      // one byte short
        {"ff ff ff 7f"},                  // 2 GiB claimed, nothing there
        {"ff ff ff ff 41"},               // negative length
        {"ff ff"},                        // 65535 strings in a two-byte stream
    };
    for (const auto& c : cases) {
        BinaryReader r(HexBytes(c.hex));
        try {
            if (QByteArray(c.hex).size() == 5)
                r.ReadStrings();
            else
                r.ReadString();
            ADD_FAILURE() << "no exception for " << c.hex;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"ファイル構造が異常です")) << c.hex;
        }
    }
}

TEST(Stream, CheckVersionAcceptsOnlyZero) {
    EXPECT_NO_THROW(CheckVersion(0));
    for (int v : {1, 100, 0xFFFF, -1}) {
        try {
            CheckVersion(v);
            ADD_FAILURE() << v;
        } catch (const EDataFileException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"データファイルが不正です"));
        }
    }
}

TEST(Stream, UndecodableBytesAreKeptNotedAndWrittenBackAsTheyWere) {
    const QByteArray bytes = HexBytes("03 00 00 00 41 80 42  02 00 00 00 88 9f  02 00 00 00 88 41  01 00 00 00 88");
    BinaryReader r(bytes);
    QStringList read;
    {
        TReadPlace place(r, QStringLiteral(u"表面 ラベル 1"));
        read << r.ReadString() << r.ReadString();
        TReadPlace inner(r, QStringLiteral(u"オブジェクト 2（文字）"));
        read << r.ReadString() << r.ReadString();
    }
    EXPECT_EQ(read, (QStringList{u"A\uF780B"_s, u"亜"_s, u"\uF788A"_s, u"\uF788"_s}))
        << "each undecodable byte becomes U+F700 + byte; an unassigned pair keeps its ASCII trail byte, a lead byte "
           "cut off at the end is kept too";
    EXPECT_EQ(r.DecodeErrors(), 3);
    EXPECT_EQ(r.Notes().Places(TReadNotes::TKind::UndecodableText),
              (QStringList{u"表面 ラベル 1"_s, u"表面 ラベル 1 / オブジェクト 2（文字）"_s}));

    QByteArray out;
    BinaryWriter w(&out);
    for (const QString& s : read) w.WriteString(s);
    EXPECT_EQ(out, bytes) << "written back byte for byte";
    EXPECT_EQ(cp932::ForDisplay(read[0]), u"A〓B"_s);
    EXPECT_FALSE(cp932::CanEncode(read[0])) << "typing or pasting a kept byte is refused like any character without a form";
    EXPECT_EQ(cp932::Decode(QByteArray("A\x80")), u"A\uFFFD"_s) << "text that is only shown still gets U+FFFD";

    // A character right after a kept byte that CP932 writes in another form (0xEE56, an NEC
    // duplicate, is written as 0xFA??) would pair with the kept byte when saved (0xEE 0xFA is
    // a character): its lead byte is kept too, so the bytes come back as they were.
    for (const char* hex : {"EE EE 56", "EE EE EE EE 56 41", "85 ED 40", "80 87 90"}) {
        const QByteArray raw = HexBytes(hex);
        const QString text = cp932::DecodeKeeping(raw);
        EXPECT_EQ(ToHex(cp932::Encode(text)), ToHex(raw)) << hex;
        EXPECT_EQ(cp932::DecodeKeeping(cp932::Encode(text)), text) << hex;
    }
}

TEST(Stream, UnencodableCharacterFailsTheWriteAndNamesIt) {
    QByteArray out;
    BinaryWriter w(&out);
    try {
        w.WriteString(QStringLiteral(u"田中😀"));
        ADD_FAILURE();
    } catch (const ECodecException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(u"😀"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("U+1F600"))) << e.what();
    }
    EXPECT_TRUE(out.isEmpty()) << "nothing is written before the string is known to encode";
}

TEST(Codec, RoundTripsAndPreferredForms) {
    struct Case {
        const char16_t* text;
        const char* hex;
    } cases[] = {
        {u"ABC", "41 42 43"},
        {u"ﾊﾝｶｸ", "ca dd b6 b8"},
        {u"\u00A5\u203E", "5c 7e"},          // yen and overline as Japanese Windows shows them
        {u"〒１２３", "81 a7 82 50 82 51 82 52"},
        {u"﨑", "fa b1"},                     // IBM extension
        {u"≒", "81 e0"},                     // NEC duplicate written in Microsoft's form
        {u"①", "87 40"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(cp932::Encode(text), HexBytes(c.hex)) << text.toStdString();
    }
    // NEC/IBM duplicate codes decode to one character and come back in the preferred form.
    EXPECT_EQ(cp932::Decode(HexBytes("87 90")), QStringLiteral(u"≒"));
    EXPECT_EQ(cp932::Encode(cp932::Decode(HexBytes("ed 40"))), HexBytes("fa 5c"));
}

TEST(Coordinate, StreamFormsAreByteExact) {
    TCoordRect rc(1, -1, 0x01020304, 100);
    QByteArray out;
    BinaryWriter w(&out);
    rc.SaveToStream(w);
    EXPECT_EQ(out, HexBytes("00 00  00 00 00 00 01 00 00 00  00 00 ff ff ff ff"
                            "  00 00  00 00 04 03 02 01  00 00 64 00 00 00"));
    EXPECT_EQ(out.size(), 30);
    BinaryReader r(out);
    TCoordRect back;
    back.LoadFromStream(r);
    EXPECT_TRUE(back.Equals(rc));
}

TEST(Coordinate, NonZeroVersionWordInAnyNestedFormIsRefused) {
    // Version of the rectangle, of its first point, of a value inside it.
    for (int offset : {0, 2, 4}) {
        QByteArray bytes;
        BinaryWriter w(&bytes);
        TCoordRect().SaveToStream(w);
        bytes[offset] = 1;
        BinaryReader r(bytes);
        TCoordRect rc(5, 5, 5, 5);
        EXPECT_THROW(rc.LoadFromStream(r), EDataFileException) << offset;
        EXPECT_EQ(rc, TCoordRect(5, 5, 5, 5)) << "a failed load leaves the value unchanged";
    }
}

TEST(Coordinate, SetTextValueTable) {
    struct Case {
        const char16_t* text;
        int32_t value;
        const char16_t* error;  // nullptr: no error
    } cases[] = {
        {u"", 0, nullptr},
        {u"12.5", 1250, nullptr},
        {u"-3", -300, nullptr},
        {u"0.05", 5, nullptr},
        {u"1.2.3", 1230, nullptr},
        {u"12.", 1200, nullptr},
        {u".5", 50, nullptr},
        {u"-", 0, nullptr},
        {u"21474836.47", 2147483647, nullptr},
        {u"1.234", 0, u"ミリ値に小数点第３位以下は指定できません"},
        {u"12mm", 0, u"TCoordValue.SetTextValue"},
        {u" 1", 0, u"TCoordValue.SetTextValue"},
        {u"1-", 0, u"TCoordValue.SetTextValue"},
        {u"21474836.48", 0, u"数値が大きすぎます"},
        {u"99999999999999999999", 0, u"数値が大きすぎます"},
    };
    for (const auto& c : cases) {
        TCoordValue v(777);
        const QString text = QString::fromUtf16(c.text);
        if (c.error) {
            try {
                v.SetTextValue(text);
                ADD_FAILURE() << text.toStdString();
            } catch (const ECoordException& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf16(c.error)) << text.toStdString();
            }
            EXPECT_EQ(v.Value, 777) << "unchanged after an error: " << text.toStdString();
        } else {
            v.SetTextValue(text);
            EXPECT_EQ(v.Value, c.value) << text.toStdString();
        }
    }
}

TEST(Coordinate, DeviceMapping) {
    TCoordSystem s;
    s.LogicalWidth = 2540;
    s.DeviceWidth = 96;
    s.LogicalHeight = 1000;
    s.DeviceHeight = 50;
    EXPECT_EQ(TCoordValue(1270).ToDeviceX(s), 48);
    EXPECT_EQ(TCoordValue(-1270).ToDeviceX(s), -47) << "trunc(x + 0.5) rounds negative halves up";
    float rx = 0, ry = 0;
    s.GetResolution(rx, ry);
    EXPECT_NEAR(rx, 95.9996f, 0.0001f);
    EXPECT_NEAR(ry, 127.0f, 0.001f);
    // Points round to nearest-even: 25 × 96 / 2540... use exact halves.
    TCoordSystem h;
    h.LogicalWidth = h.LogicalHeight = 4;
    h.DeviceWidth = h.DeviceHeight = 2;
    EXPECT_EQ(h.LogicalToDevice(QPoint(1, 3)), QPoint(0, 2));  // 0.5 → 0, 1.5 → 2
    EXPECT_EQ(TCoordValue(1).ToDeviceX(h), 1) << "values round half up";
    EXPECT_EQ(h.DeviceToLogical(QPoint(3, -1)), QPoint(6, -2));
    EXPECT_EQ(h.LengthToDevice(TCoordValue(3)), 2);  // (1.5 + 1.5) / 2 + 0.5 → 2
}

TEST(Coordinate, ZeroExtentsDoNotDivideByZero) {
    TCoordSystem z;  // a collapsed window
    EXPECT_EQ(TCoordValue(500).ToDeviceX(z), 0);
    EXPECT_EQ(TCoordValue(500).ToDeviceY(z), 0);
    EXPECT_EQ(z.LogicalToDevice(QPoint(5, 5)), QPoint(0, 0));
    EXPECT_EQ(z.DeviceToLogical(QPoint(5, 5)), QPoint(0, 0));
    EXPECT_EQ(z.LengthToDevice(TCoordValue(500)), 0);
    float x = 1, y = 1;
    z.GetResolution(x, y);
    EXPECT_EQ(x, 0.0f);
}

TEST(Coordinate, LargeProductsDoNotOverflow) {
    TCoordSystem s;
    s.LogicalWidth = 100000;
    s.DeviceWidth = 100000;
    EXPECT_EQ(s.LogicalToDevice(QPoint(2000000000, 0)).x(), 2000000000);
}

TEST(Coordinate, SetCornersNormalises) {
    TCoordRect r;
    r.SetCorners(QPoint(10, -5), QPoint(-3, 7));
    EXPECT_EQ(r, TCoordRect(-3, -5, 10, 7));
}
