// The outline, filling, rounding, start/end and arrow properties: their records byte for byte,
// what a reader refuses, their defaults and the fields the property pages and the one-field
// operations reach by name.

#include "ShapeTestUtil.h"

#include "document/properties/ArrowProperty.h"
#include "document/properties/FillProperty.h"
#include "document/properties/LineProperty.h"
#include "document/properties/RoundProperty.h"
#include "document/properties/StEdProperty.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TLineProperty Line(int32_t width, TPenStyle style, TColor color) {
    TLineProperty p;
    p.Width.Value = width;
    p.Style = style;
    p.Color = color;
    return p;
}

TFillProperty Fill(TFillKind kind, TBrushStyle brush, TColor color, TColor color2, TGradPattern pattern) {
    TFillProperty p;
    p.Kind = kind;
    p.BrushStyle = brush;
    p.Color = color;
    p.Color2 = color2;
    p.GradPattern = pattern;
    return p;
}

// Round trip: the record is the golden bytes, and reading them gives the same record back
// with nothing left over.
template <class P>
void ExpectRecord(const P& property, const char* hex) {
    // Writer and reader are each held against the golden bytes, so an error made the same way in
    // both cannot cancel out. Comparing hex text rather than raw arrays keeps a failure readable.
    const QByteArray golden = HexBytes(hex);
    EXPECT_EQ(ToHex(SaveProperty(property)), ToHex(golden));
    int64_t left = -1;
    const P read = LoadProperty<P>(golden, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(ToHex(SaveProperty(read)), ToHex(golden));
}

// Runs the loader and turns the outcome into text: the message of an Exception, or a marker when
// nothing was thrown. Exceptions of other types pass through and fail the test.
QString LoadError(const std::function<void()>& load) {
    try {
        load();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

}  // namespace

TEST(ShapeProperties, RecordsAreByteExact) {
    SCOPED_TRACE("line");
    ExpectRecord(TLineProperty(), "00 00  00 00 01 00 00 00  00 00  00 00 00 00");
    // After the property's version word comes the width with a version word of its own, then the
    // style word and the colour. 150 is 0x96, DashDot is 3, and the colour 0x00123456 is stored
    // low byte first as 56 34 12 00.
    ExpectRecord(Line(150, TPenStyle::DashDot, 0x00123456), "00 00  00 00 96 00 00 00  03 00  56 34 12 00");
    ExpectRecord(Line(-1, TPenStyle::Clear, clNone), "00 00  00 00 FF FF FF FF  05 00  FF FF FF 1F");

    SCOPED_TRACE("fill");
    ExpectRecord(TFillProperty(), "00 00  00 00  01 00  FF FF FF 00  00 00 00 00  00 00");
    ExpectRecord(Fill(TFillKind::Gradient, TBrushStyle::Solid, 0x0000FF, 0xFF0000, gpRadial),
                 "00 00  01 00  00 00  FF 00 00 00  00 00 FF 00  04 00");
    // The second colour and the gradient pattern are stored even when the kind is Brush, and a
    // colour with the top bit set, 0x80000005, is written unchanged as 05 00 00 80.
    ExpectRecord(Fill(TFillKind::Brush, TBrushStyle::DiagCross, 0x80000005, 0, gpConcentric),
                 "00 00  00 00  07 00  05 00 00 80  00 00 00 00  05 00");

    SCOPED_TRACE("round: no version word, the flag first");
    ExpectRecord(TRoundProperty(), "00 00  00 00  00 00 00 00 00 00  00 00 00 00 00 00");
    TRoundProperty round;
    round.Independent = true;
    // The point has a version word, and each coordinate has another before its 32-bit value: 250
    // is written FA 00 00 00, and 300, which is 0x12C, is written 2C 01 00 00.
    round.Corner = TCoordPoint(250, 300);
    ExpectRecord(round, "01 00  00 00  00 00 FA 00 00 00  00 00 2C 01 00 00");

    SCOPED_TRACE("start/end");
    TStEdProperty stEd;
    stEd.Start = TCoordPoint(100, 200);
    // 65536 is 00 00 01 00 in the record, which a 16-bit coordinate would lose, and -1 covers the
    // sign. The record takes 30 bytes: 2 for the version and 14 for each point.
    stEd.End = TCoordPoint(-1, 65536);
    ExpectRecord(stEd, "00 00  00 00 00 00 64 00 00 00 00 00 C8 00 00 00  00 00 00 00 FF FF FF FF 00 00 00 00 01 00");

    SCOPED_TRACE("arrow");
    ExpectRecord(TArrowProperty(), "00 00  00 00 64 00 00 00  1E 00  00 00");
    TArrowProperty arrow;
    arrow.ArrowLength.Value = 250;
    arrow.ArrowAngle = 180;
    arrow.ArrowKind = TArrowKind::Both;
    ExpectRecord(arrow, "00 00  00 00 FA 00 00 00  B4 00  03 00");
}

TEST(ShapeProperties, ByteFieldsTakeTheLowByteAndTheRoundFlagOnlyBitZero) {
    // The style word here is 04 7F, so the low byte 4 selects DashDotDot and the 7F is dropped. A
    // reader that compared the whole word with the highest style would refuse this record.
    const TLineProperty line = LoadProperty<TLineProperty>(HexBytes("00 00  00 00 0A 00 00 00  04 7F  00 00 FF 00"));
    EXPECT_EQ(line.Style, TPenStyle::DashDotDot);
    EXPECT_EQ(line.Width.Value, 10);
    EXPECT_EQ(line.Color, 0x00FF0000u);

    const TFillProperty fill = LoadProperty<TFillProperty>(HexBytes("00 00  01 FF  06 01  00 00 00 00  00 00 00 00  03 80"));
    EXPECT_EQ(fill.Kind, TFillKind::Gradient);
    EXPECT_EQ(fill.BrushStyle, TBrushStyle::Cross);
    EXPECT_EQ(fill.GradPattern, gpLeftDiagonal);

    // Bit zero decides: 03 has it set, so the flag is true; FE FF is non-zero but has it clear, so
    // the flag is false. Testing the word against zero would get the second one wrong.
    EXPECT_TRUE(LoadProperty<TRoundProperty>(HexBytes("03 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00")).Independent);
    EXPECT_FALSE(LoadProperty<TRoundProperty>(HexBytes("FE FF  00 00 00 00 00 00 00 00 00 00 00 00 00 00")).Independent);

    EXPECT_EQ(LoadProperty<TArrowProperty>(HexBytes("00 00  00 00 64 00 00 00  FF FF  02 AA")).ArrowKind, TArrowKind::End);
    // The angle uses its full word and has no upper limit on reading, so FF FF comes back as 65535
    // from the same record whose kind drops its high byte AA.
    EXPECT_EQ(LoadProperty<TArrowProperty>(HexBytes("00 00  00 00 64 00 00 00  FF FF  02 AA")).ArrowAngle, 65535);
}

TEST(ShapeProperties, OutOfRangeStylesAndWrongVersionsAreDataErrorsAndChangeNothing) {
    const QString bad = QStringLiteral(u"データファイルが不正です");
    struct Case {
        const char* Name;
        std::function<void()> Load;
        QString Message;  // empty: any error
    };
    // Each reads into a property with non-default values and checks they survive the refusal.
    auto line = [](const char* hex) {
        return [hex] {
            TLineProperty p = Line(77, TPenStyle::Dot, 0x112233);
            BinaryReader r(HexBytes(hex));
            TSharedImageList shared;
            try {
                // Read directly rather than through LoadProperty, since the property must still
                // exist after the throw to be compared.
                p.LoadFromStream(r, shared);
            } catch (...) {
                EXPECT_EQ(ToHex(SaveProperty(p)), ToHex(SaveProperty(Line(77, TPenStyle::Dot, 0x112233))));
                // Thrown on so that LoadError still gets the message; the EXPECT above records a
                // failure without leaving the handler.
                throw;
            }
        };
    };
    auto fill = [](const char* hex) {
        return [hex] {
            // The values differ from the defaults in each field, so a reader that reset the
            // property, or stored some fields before refusing a later one, would show in the saved
            // bytes.
            const TFillProperty before = Fill(TFillKind::Gradient, TBrushStyle::Cross, 1, 2, gpRadial);
            TFillProperty p = before;
            BinaryReader r(HexBytes(hex));
            TSharedImageList shared;
            try {
                p.LoadFromStream(r, shared);
            } catch (...) {
                EXPECT_EQ(ToHex(SaveProperty(p)), ToHex(SaveProperty(before)));
                throw;
            }
        };
    };
    // For these three the property is a local of LoadProperty and is gone after the throw, so just
    // the message is compared.
    auto arrow = [](const char* hex) { return [hex] { LoadProperty<TArrowProperty>(HexBytes(hex)); }; };
    auto stEd = [](const char* hex) { return [hex] { LoadProperty<TStEdProperty>(HexBytes(hex)); }; };
    auto round = [](const char* hex) { return [hex] { LoadProperty<TRoundProperty>(HexBytes(hex)); }; };
    // The style cases sit one past the highest values used above: pen 6 after Clear 5, brush 8
    // after DiagCross 7, pattern 6 after gpConcentric 5, arrow kind 4 after Both 3. In the corner
    // case the first word is the flag, so the refused version is the second word.
    const Case cases[] = {
        {"pen style 6", line("00 00  00 00 01 00 00 00  06 00  00 00 00 00"), bad},
        {"pen style FF", line("00 00  00 00 01 00 00 00  FF 00  00 00 00 00"), bad},
        {"line version 1", line("01 00  00 00 01 00 00 00  00 00  00 00 00 00"), bad},
        {"line width version 1", line("00 00  01 00 01 00 00 00  00 00  00 00 00 00"), bad},
        {"line truncated", line("00 00  00 00 01 00 00 00  00 00  00 00"), QString()},
        {"fill kind 2", fill("00 00  02 00  00 00  00 00 00 00  00 00 00 00  00 00"), bad},
        {"brush style 8", fill("00 00  00 00  08 00  00 00 00 00  00 00 00 00  00 00"), bad},
        {"gradient pattern 6", fill("00 00  01 00  00 00  00 00 00 00  00 00 00 00  06 00"), bad},
        {"fill version FFFF", fill("FF FF  00 00  00 00  00 00 00 00  00 00 00 00  00 00"), bad},
        {"arrow kind 4", arrow("00 00  00 00 64 00 00 00  1E 00  04 00"), bad},
        {"arrow version 1", arrow("01 00  00 00 64 00 00 00  1E 00  00 00"), bad},
        {"start/end version 1", stEd("01 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00"), bad},
        {"corner point version 1", round("01 00  01 00  00 00 00 00 00 00  00 00 00 00 00 00"), bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString message = LoadError(c.Load);
        if (c.Message.isEmpty())
            EXPECT_NE(message, QStringLiteral("(no error)"));
        else
            EXPECT_EQ(message, c.Message);
    }
}

TEST(ShapeProperties, DefaultsStylesAndFieldsByName) {
    const TLineProperty line;
    EXPECT_EQ(line.Width.Value, 1);
    EXPECT_EQ(line.Style, TPenStyle::Solid);
    EXPECT_EQ(line.Color, clBlack);
    const TFillProperty fill;
    EXPECT_EQ(fill.Kind, TFillKind::Brush);
    EXPECT_EQ(fill.BrushStyle, TBrushStyle::Clear);
    EXPECT_EQ(fill.Color, clWhite);
    EXPECT_EQ(fill.Color2, clBlack);
    EXPECT_EQ(fill.GradPattern, gpVertical);
    const TArrowProperty arrow;
    EXPECT_EQ(arrow.ArrowLength.Value, 100);
    EXPECT_EQ(arrow.ArrowAngle, 30);
    EXPECT_EQ(arrow.ArrowKind, TArrowKind::None);

    // New objects take outline, filling, rounding and arrows from their kind's template, never
    // the geometry.
    EXPECT_TRUE(line.IsStyleProperty());
    EXPECT_TRUE(fill.IsStyleProperty());
    EXPECT_TRUE(TRoundProperty().IsStyleProperty());
    EXPECT_TRUE(arrow.IsStyleProperty());
    EXPECT_FALSE(TStEdProperty().IsStyleProperty());
    EXPECT_EQ(TStEdProperty().PublishedName(), QStringLiteral("StEdProperty"));

    // Copying one field through the table, as the one-property change does.
    TFillProperty target;
    const TFillProperty source = Fill(TFillKind::Gradient, TBrushStyle::Solid, 0x0000FF, 0x00FF00, gpConcentric);
    for (const char* name : {"GradPattern", "Color2"}) {
        // GetFieldNumber turns the name into an index in the class's field table, and that entry's
        // Get and Set move the value from one object to the other.
        const TPropertyField& f = TFillProperty::Class().Fields[static_cast<size_t>(GetFieldNumber(target, QString::fromLatin1(name)))];
        ASSERT_EQ(f.Kind, TFieldKind::Ordinal);
        f.Set(target, f.Get(source));
    }
    EXPECT_EQ(target.GradPattern, gpConcentric);
    EXPECT_EQ(target.Color2, 0x00FF00u);
    EXPECT_EQ(target.Kind, TFillKind::Brush) << "the other fields are untouched";
    EXPECT_EQ(target.Color, clWhite);
    TLineProperty styled;
    const TPropertyField& style = TLineProperty::Class().Fields[static_cast<size_t>(GetFieldNumber(styled, QStringLiteral("Style")))];
    style.Set(styled, style.Get(Line(5, TPenStyle::Dash, 0)));
    EXPECT_EQ(styled.Style, TPenStyle::Dash);
    EXPECT_EQ(TLineProperty::Class().Fields[0].Kind, TFieldKind::Object) << "a width is copied with the whole property";

    // Assign and Clone copy every value.
    TArrowProperty copy;
    TArrowProperty changed;
    changed.ArrowKind = TArrowKind::Start;
    changed.ArrowLength.Value = 7;
    copy.Assign(changed);
    EXPECT_EQ(copy.ArrowKind, TArrowKind::Start);
    EXPECT_EQ(copy.ArrowLength.Value, 7);
    EXPECT_THROW(copy.Assign(fill), EObjPropertyException);
    auto clone = TRoundProperty().Clone();
    EXPECT_EQ(&clone->GetClass(), &TRoundProperty::Class());
}

TEST(ShapeProperties, StartEndCoordinatesByIndex) {
    TStEdProperty p;
    p.Start = TCoordPoint(1, 2);
    p.End = TCoordPoint(3, 4);
    // Indexes 0 to 3 run Start.X, Start.Y, End.X, End.Y, which hold 1 to 4, so index i must give i
    // + 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.GetCoordinates(i).Value, i + 1);
    // The result refers to the coordinate inside the property, so writing through index 2 changes
    // End.X itself.
    p.GetCoordinates(2).Value = 30;
    EXPECT_EQ(p.End.X.Value, 30);
    for (int i : {-1, 4}) {
        try {
            p.GetCoordinates(i);
            ADD_FAILURE() << i;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TStEdProperty.GetCoordinates"));
        }
    }
}
