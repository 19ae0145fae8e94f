// Rectangles, ellipses and lines as objects: their kinds and records, what a new one looks like,
// what they hand to an output, and the colour change with its undo records.

#include "ShapeTestUtil.h"
#include "TestKinds.h"
#include "common/TestUtil.h"

#include "common/ScriptedPrompt.h"
#include "document/operations/DrawRectShapeCreator.h"

#include "document/objects/DrawEllipse.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawRectangle.h"
#include "document/objects/DrawingContext.h"

#include <gtest/gtest.h>

namespace {

// Left 100, Top 200, Right 1100, Bottom 700.
const char* const kRect = "00 00  00 00  00 00 00 00 64 00 00 00 00 00 C8 00 00 00  00 00 00 00 4C 04 00 00 00 00 BC 02 00 00";
// Start (100, 200), End (1100, 700).
const char* const kStEd = "00 00  00 00 00 00 64 00 00 00 00 00 C8 00 00 00  00 00 00 00 4C 04 00 00 00 00 BC 02 00 00";

}  // namespace

using ShapeObjects = RegistryTest;

// These numbers are part of the file format: the golden records further down begin with 01 for a
// line, 03 for a rectangle and 04 for an ellipse. Moving a kind to another slot would make saved
// documents load as something else.
TEST(DrawObjKinds, TheProgramsKindsStandAtTheirNumbers) {
    TDrawObjManager registry;
    RegisterDrawObjKinds(registry);
    // The count takes in the reserved slot 6, which has no class but still occupies a number.
    // Valid indexes are therefore 0 to 11.
    ASSERT_EQ(registry.Count(), 12);
    EXPECT_EQ(registry.ClassAt(0), &TDrawGroup::Class());
    EXPECT_EQ(registry.ClassAt(1), &TDrawLine::Class());
    EXPECT_EQ(registry.ClassAt(3), &TDrawRectangle::Class());
    EXPECT_EQ(registry.ClassAt(4), &TDrawEllipse::Class());
    EXPECT_EQ(registry.ClassAt(6), nullptr) << "reserved";
    EXPECT_EQ(registry.ClassAt(9), &TDrawPlainBarCode::Class()) << "the barcode that holds its own data";
    EXPECT_EQ(registry.NameOf(TDrawLine::Class()), QStringLiteral(u"線"));
    EXPECT_EQ(registry.NameOf(TDrawRectangle::Class()), QStringLiteral(u"四角形"));
    EXPECT_EQ(registry.NameOf(TDrawEllipse::Class()), QStringLiteral(u"楕円"));
    EXPECT_EQ(registry.NameAt(11), QStringLiteral(u"差込画像"));
    // Registering the kinds again on a filled registry must be refused with an exception.
    EXPECT_THROW(RegisterDrawObjKinds(registry), Exception) << "once only";
}

// Pins the saved bytes of each kind, then reads them back. A change in property order, field width
// or a default value shows up as a difference from the golden records, which stand for documents
// already on disk.
TEST_F(ShapeObjects, RecordsFollowThePropertyOrderAndReadBack) {
    // One field is changed in each of the five properties, so every block of the record holds
    // something that was set here, next to defaults.
    TDrawRectangle rect;
    rect.RectProperty().Rect = TCoordRect(100, 200, 1100, 700);
    rect.FlagProperty().NoPrint = true;
    rect.LineProperty().Style = TPenStyle::Dash;
    rect.FillProperty().BrushStyle = TBrushStyle::Solid;
    rect.RoundProperty().Corner = TCoordPoint(50, 50);
    const QByteArray rectGolden = HexBytes({"03 00  00 00  02 00", kRect, "00 00  00 00 01 00 00 00  01 00  00 00 00 00",
                                       "00 00  00 00  00 00  FF FF FF 00  00 00 00 00  00 00",
                                       "00 00  00 00  00 00 32 00 00 00  00 00 32 00 00 00"});
    EXPECT_EQ(ToHex(SaveObjectBytes(rect)), ToHex(rectGolden));

    TDrawEllipse ellipse;
    ellipse.RectProperty().Rect = TCoordRect(100, 200, 1100, 700);
    ellipse.FillProperty().Kind = TFillKind::Gradient;
    const QByteArray ellipseGolden = HexBytes({"04 00  00 00  00 00", kRect, "00 00  00 00 01 00 00 00  00 00  00 00 00 00",
                                          "00 00  01 00  01 00  FF FF FF 00  00 00 00 00  00 00"});
    EXPECT_EQ(ToHex(SaveObjectBytes(ellipse)), ToHex(ellipseGolden));

    TDrawLine line;
    line.FlagProperty().Locked = true;
    line.StEdProperty().Start = TCoordPoint(100, 200);
    line.StEdProperty().End = TCoordPoint(1100, 700);
    line.ArrowProperty().ArrowKind = TArrowKind::End;
    const QByteArray lineGolden = HexBytes({"01 00  00 00  01 00", kStEd, "00 00  00 00 01 00 00 00  00 00  00 00 00 00",
                                       "00 00  00 00 64 00 00 00  1E 00  02 00"});
    EXPECT_EQ(ToHex(SaveObjectBytes(line)), ToHex(lineGolden));

    // Reading and saving again must reproduce the bytes exactly. This catches a field that is read
    // into the wrong place or dropped, even where no check below looks at it.
    for (const QByteArray* golden : {&rectGolden, &ellipseGolden, &lineGolden}) {
        auto read = ReadObjectBytes(*golden);
        EXPECT_EQ(ToHex(SaveObjectBytes(*read)), ToHex(*golden));
    }
    auto readRect = ReadObjectBytes(rectGolden);
    // The reader chooses the class from the record itself, so the cast verifies that the right
    // kind was created as well as giving access to its properties.
    auto* r = dynamic_cast<TDrawRectangle*>(readRect.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->LineProperty().Style, TPenStyle::Dash);
    EXPECT_EQ(r->RoundProperty().Corner, TCoordPoint(50, 50));
    auto readLine = ReadObjectBytes(lineGolden);
    auto* l = dynamic_cast<TDrawLine*>(readLine.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->StEdProperty().End, TCoordPoint(1100, 700));
    EXPECT_TRUE(l->FlagProperty().Locked);

    // A stored style out of range refuses the whole object.
    QByteArray badStyle = rectGolden;
    // Three two-byte fields and the 32 bytes of kRect come first, and the style is 8 bytes into
    // the outline's block: offset 46, where the golden record holds 1 for Dash. 9 is outside the
    // range of pen styles.
    badStyle[2 + 2 + 2 + 32 + 8] = 9;
    try {
        ReadObjectBytes(badStyle);
        // Reached only when nothing was thrown, which would mean the bad record was accepted.
        ADD_FAILURE();
    } catch (const EDataFileException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"データファイルが不正です"));
    }
}

TEST_F(ShapeObjects, NewObjectsHaveTheBuiltInStylesOrTheTemplates) {
    // Class().Create() goes through the registered template, unlike a plain constructor. No
    // template has been touched yet, so this object shows the built-in styles.
    auto created = TDrawRectangle::Class().Create();
    auto& rect = dynamic_cast<TDrawRectangle&>(*created);
    EXPECT_EQ(rect.LineProperty().Style, TPenStyle::Solid) << "a black solid outline 0.01 mm wide";
    EXPECT_EQ(rect.LineProperty().Width.Value, 1);
    EXPECT_EQ(rect.LineProperty().Color, clBlack);
    EXPECT_EQ(rect.FillProperty().Kind, TFillKind::Brush) << "no filling";
    EXPECT_EQ(rect.FillProperty().BrushStyle, TBrushStyle::Clear);
    EXPECT_EQ(rect.RoundProperty().Corner, TCoordPoint(0, 0)) << "square corners";
    EXPECT_EQ(rect.PropertyCount(), 5);
    EXPECT_EQ(rect.GetModifierClass(), std::string("TRectShapeModifier"));
    QSize size;
    EXPECT_FALSE(rect.GetNaturalSize(size));

    TDrawEllipse ellipse;
    // One property fewer than a rectangle has, because an ellipse has no corners to round.
    EXPECT_EQ(ellipse.PropertyCount(), 4);
    EXPECT_EQ(FindProperty(ellipse, QStringLiteral("TRoundProperty")), nullptr);
    EXPECT_EQ(ellipse.GetModifierClass(), std::string("TEllipseModifier"));
    TDrawLine line;
    // The positions matter as well as the names, since records are written in property order.
    EXPECT_EQ(line.PropertyAt(1)->PublishedName(), QStringLiteral("StEdProperty"));
    EXPECT_EQ(line.PropertyAt(2)->PublishedName(), QStringLiteral("LineProperty"));
    EXPECT_EQ(line.PropertyAt(3)->PublishedName(), QStringLiteral("ArrowProperty"));
    EXPECT_EQ(line.GetModifierClass(), std::string("TLineModifier"));

    // The rectangle and ellipse creators make their kind from a drag with the template's styles.
    auto& ellipseTemplate = dynamic_cast<TDrawEllipse&>(*Registry.TemplateObject(TDrawEllipse::Class()));
    ellipseTemplate.FillProperty().BrushStyle = TBrushStyle::Cross;
    TScriptedPrompt prompt;
    // The drag goes from the first pair of points to the second. The new rectangle is made from
    // the second point of each pair, (1000, 1000) and (4000, 3000), which are in the object's
    // hundredths of a millimetre.
    auto drawn = RectShapeCreation::CreateObject(TDrawEllipse::Class(), {{10, 10}, {1000, 1000}}, {{40, 30}, {4000, 3000}}, prompt);
    auto* e = dynamic_cast<TDrawEllipse*>(drawn.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FillProperty().BrushStyle, TBrushStyle::Cross);
    EXPECT_EQ(e->RectProperty().Rect, TCoordRect(1000, 1000, 4000, 3000));
    // Only the ellipse template was changed, so a new rectangle still has a solid outline. The
    // temporary object lives until the end of the whole expression, long enough for its style to
    // be read.
    EXPECT_EQ(dynamic_cast<TDrawRectangle*>(
                  RectShapeCreation::CreateObject(TDrawRectangle::Class(), {{10, 10}, {}}, {{40, 30}, {}}, prompt).get())
                  ->LineProperty()
                  .Style,
              TPenStyle::Solid);

    auto& tmpl = dynamic_cast<TDrawLine&>(*Registry.TemplateObject(TDrawLine::Class()));
    tmpl.ArrowProperty().ArrowKind = TArrowKind::Both;
    tmpl.LineProperty().Color = 0x0000FF;
    // The end point is set in the template on purpose: the new line must take over arrow and
    // colour and still start with its end at (0, 0).
    tmpl.StEdProperty().End = TCoordPoint(5, 5);
    auto styled = TDrawLine::Class().Create();
    auto& l = dynamic_cast<TDrawLine&>(*styled);
    EXPECT_EQ(l.ArrowProperty().ArrowKind, TArrowKind::Both);
    EXPECT_EQ(l.LineProperty().Color, 0x0000FFu);
    EXPECT_EQ(l.StEdProperty().End, TCoordPoint(0, 0)) << "the geometry is never taken from the template";
}

// PrintOn gives the output an element with its own copy of the data. The object may therefore be
// edited afterwards without changing what was recorded, and each kind is modified or moved here to
// prove it where that matters.
TEST_F(ShapeObjects, PrintOnHandsOneElementWithCopiesInMillimetres) {
    TDrawRectangle rect;
    rect.RectProperty().Rect = TCoordRect(1000, 2000, 3050, 4000);
    rect.RoundProperty().Corner = TCoordPoint(250, 100);
    rect.FillProperty().Color = 0x00FF00;
    TDrawingContext context;
    TKeepingOutput printer(true);
    rect.PrintOn(printer, TFloatPoint{5, 7}, context);
    auto* element = printer.Only<TRectangleElement>();
    ASSERT_NE(element, nullptr);
    // Hundredths are divided by 100 and the offset is added: 1000 becomes 10 + 5 = 15, and 3050
    // becomes 30.5 + 5 = 35.5. The corner sizes below are scaled in the same way but not shifted,
    // as they are lengths rather than positions.
    EXPECT_EQ(element->box, (TFloatRect{15, 27, 35.5f, 47}));
    EXPECT_FLOAT_EQ(element->cornerX, 2.5f);
    EXPECT_FLOAT_EQ(element->cornerY, 1.0f);
    EXPECT_TRUE(element->printing);
    TFloatRect box;
    // The drawing box is the rectangle itself with nothing added for the outline, which is drawn
    // inside the edges.
    element->getDrawingBox(box);
    EXPECT_EQ(box, element->box);
    rect.FillProperty().Color = 0x0000FF;
    EXPECT_EQ(element->fill.Color, 0x00FF00u) << "a recording keeps the colours it was made with";

    TDrawEllipse ellipse;
    ellipse.RectProperty().Rect = TCoordRect(0, 0, 100, 200);
    TKeepingOutput screen(false);
    ellipse.PrintOn(screen, TFloatPoint{1, 1}, context);
    auto* e = screen.Only<TEllipseElement>();
    ASSERT_NE(e, nullptr);
    // An offset of 1 mm each way on a 1 × 2 mm ellipse. The second output is not a printer, and
    // the element has to carry that along.
    EXPECT_EQ(e->box, (TFloatRect{1, 1, 2, 3}));
    EXPECT_FALSE(e->printing);

    TDrawLine line;
    line.StEdProperty().Start = TCoordPoint(100, 200);
    line.StEdProperty().End = TCoordPoint(300, 200);
    TKeepingOutput out;
    line.PrintOn(out, TFloatPoint{2, 3}, context);
    auto* le = out.Only<TLineElement>();
    ASSERT_NE(le, nullptr);
    // Unlike the box of a rectangle, a line's end points stay in hundredths and the offset is kept
    // beside them.
    EXPECT_EQ(le->offset, (TFloatPoint{2, 3}));
    line.MoveBy(1000, 0);
    EXPECT_EQ(le->stEd.Start, TCoordPoint(100, 200));
    le->getDrawingBox(box);
    // A stroke is centred on its line, so the box grows by half the width on every side, 0.005 mm
    // for the default 0.01 mm. In x the line runs from 1 + 2 = 3 to 3 + 2 = 5 mm, and y is 2 + 3 =
    // 5.
    EXPECT_FLOAT_EQ(box.Left, 3.0f - 0.005f);
    EXPECT_FLOAT_EQ(box.Right, 5.0f + 0.005f);
    EXPECT_FLOAT_EQ(box.Top, 5.0f - 0.005f);
    EXPECT_FLOAT_EQ(box.Bottom, 5.0f + 0.005f);
}

// ---- colour change

TEST(ColorChange, FillingTable) {
    struct Case {
        const char* Name;
        TFillKind Kind;
        TBrushStyle Brush;
        TColor Color;
        TColor NewColor;
        TFillKind WantKind;
        TBrushStyle WantBrush;
        TColor WantColor;
    };
    const TColor red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    // A real colour always ends in a plain brush: a gradient is dropped, a clear brush turns solid
    // so that the colour can be seen, and a hatch stays. clNone clears the brush but leaves the
    // old colour in place.
    const Case cases[] = {
        {"gradient to plain", TFillKind::Gradient, TBrushStyle::Solid, red, green, TFillKind::Brush, TBrushStyle::Solid, green},
        {"clear brush becomes solid", TFillKind::Brush, TBrushStyle::Clear, clWhite, red, TFillKind::Brush, TBrushStyle::Solid, red},
        {"a hatch is kept", TFillKind::Brush, TBrushStyle::Cross, blue, red, TFillKind::Brush, TBrushStyle::Cross, red},
        {"none clears and keeps the colour", TFillKind::Brush, TBrushStyle::Solid, blue, clNone, TFillKind::Brush, TBrushStyle::Clear, blue},
        {"none on a gradient", TFillKind::Gradient, TBrushStyle::Solid, red, clNone, TFillKind::Brush, TBrushStyle::Clear, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFillProperty fill;
        fill.Kind = c.Kind;
        fill.BrushStyle = c.Brush;
        fill.Color = c.Color;
        // The second colour and the pattern play no part in a plain filling, yet they must survive
        // the change unaltered.
        fill.Color2 = 0x123456;
        fill.GradPattern = gpRadial;
        // The saved bytes serve as a snapshot of the whole property, so the undo check also covers
        // fields that are not compared one by one.
        const QByteArray before = SaveProperty(fill);
        auto undo = fill.ChangeColor(c.NewColor);
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(fill.Kind, c.WantKind);
        EXPECT_EQ(fill.BrushStyle, c.WantBrush);
        EXPECT_EQ(fill.Color, c.WantColor);
        EXPECT_EQ(fill.Color2, 0x123456u);
        EXPECT_EQ(fill.GradPattern, gpRadial);
        fill.RestoreColor(*undo);
        EXPECT_EQ(ToHex(SaveProperty(fill)), ToHex(before)) << "undo restores the filling whole";
    }
}

TEST(ColorChange, OutlineTable) {
    struct Case {
        const char* Name;
        TPenStyle Style;
        TColor NewColor;
        TPenStyle WantStyle;
        TColor WantColor;
    };
    const TColor red = 0x0000FF;
    // The same rules as for fillings: a visible style is kept, a missing outline becomes solid,
    // and clNone removes the outline while its colour stays.
    const Case cases[] = {
        {"solid to red", TPenStyle::Solid, red, TPenStyle::Solid, red},
        {"dashed stays dashed", TPenStyle::Dash, red, TPenStyle::Dash, red},
        {"dash-dot-dot stays", TPenStyle::DashDotDot, red, TPenStyle::DashDotDot, red},
        {"none becomes solid", TPenStyle::Clear, red, TPenStyle::Solid, red},
        {"none turns it off, keeping the colour", TPenStyle::Dot, clNone, TPenStyle::Clear, 0x00AA00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TLineProperty line;
        line.Style = c.Style;
        line.Color = 0x00AA00;
        line.Width.Value = 40;
        const QByteArray before = SaveProperty(line);
        auto undo = line.ChangeColor(c.NewColor);
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(line.Style, c.WantStyle);
        EXPECT_EQ(line.Color, c.WantColor);
        EXPECT_EQ(line.Width.Value, 40);
        line.RestoreColor(*undo);
        EXPECT_EQ(ToHex(SaveProperty(line)), ToHex(before));
    }
    // None, then red: a solid red outline.
    TLineProperty line;
    // Once clNone has replaced the dash-dot style, the property no longer knows it, so the next
    // colour brings back a solid line. Only the undo record could restore the dashes.
    line.Style = TPenStyle::DashDot;
    line.ChangeColor(clNone);
    line.ChangeColor(red);
    EXPECT_EQ(line.Style, TPenStyle::Solid);
    EXPECT_EQ(line.Color, red);
}

TEST(ColorChange, ObjectsChangeTheirPartsAndRefuseForeignRecords) {
    TDrawRectangle rect;
    rect.FillProperty().Kind = TFillKind::Gradient;
    rect.FillProperty().BrushStyle = TBrushStyle::Solid;
    // Part 0 is the filling and part 1 the outline. Each call returns a record for its own part,
    // and the other part must stay as it was.
    auto fillUndo = rect.ChangeColor(0x00FF00, 0);
    ASSERT_NE(fillUndo, nullptr);
    EXPECT_EQ(rect.FillProperty().Kind, TFillKind::Brush);
    EXPECT_EQ(rect.LineProperty().Color, clBlack);
    auto lineUndo = rect.ChangeColor(0x0000FF, 1);
    ASSERT_NE(lineUndo, nullptr);
    EXPECT_EQ(rect.LineProperty().Color, 0x0000FFu);
    // A part number the object does not have gives no record, which tells the caller that there is
    // nothing to undo.
    EXPECT_EQ(rect.ChangeColor(0x0000FF, 2), nullptr);
    // A filling's record does not fit the outline and is refused by its type. The failed attempt
    // must leave the record usable, as it is applied to the right part just below.
    EXPECT_THROW(rect.RestoreColor(*fillUndo, 1), EInvalidCast);
    rect.RestoreColor(*lineUndo, 1);
    rect.RestoreColor(*fillUndo, 0);
    EXPECT_EQ(rect.FillProperty().Kind, TFillKind::Gradient);
    EXPECT_EQ(rect.LineProperty().Color, clBlack);

    TDrawEllipse ellipse;
    auto e = ellipse.ChangeColor(clNone, 1);
    EXPECT_EQ(ellipse.LineProperty().Style, TPenStyle::Clear);
    // The clear style came from clNone, and the record brings back the solid style the ellipse was
    // created with.
    ellipse.RestoreColor(*e, 1);
    EXPECT_EQ(ellipse.LineProperty().Style, TPenStyle::Solid);

    // A line has one colour, its stroke, under part 0.
    TDrawLine line;
    line.LineProperty().Style = TPenStyle::Dash;
    // Part 1, the outline of the other shapes, does not exist here. A caller cannot use the same
    // number for the stroke of every kind.
    EXPECT_EQ(line.ChangeColor(0x0000FF, 1), nullptr);
    auto l = line.ChangeColor(0x0000FF, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(line.LineProperty().Color, 0x0000FFu);
    EXPECT_EQ(line.LineProperty().Style, TPenStyle::Dash);
    // The part number is valid this time, but the record was made by a filling. The type of the
    // record decides, not the number alone.
    EXPECT_THROW(line.RestoreColor(*fillUndo, 0), EInvalidCast);
    line.RestoreColor(*l, 0);
    EXPECT_EQ(line.LineProperty().Color, clBlack);
}
