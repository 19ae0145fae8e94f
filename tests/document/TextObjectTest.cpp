// The text object: its properties and their records, what a new one looks like, the drawing it
// hands to an output, the colour change, and closing the in-place editor over new and existing
// objects.

#include "CardEditFixture.h"
#include "ShapeTestUtil.h"
#include "TestKinds.h"
#include "common/TestUtil.h"

#include "common/ScriptedPrompt.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawingContext.h"
#include "foundation/Codec.h"
#include "foundation/Geometry.h"
#include "graphics/FontAlias.h"

#include <gtest/gtest.h>

namespace {

// The rectangle is in hundredths of a millimetre. Called without lines it gives an empty text, the
// state in which the editor tests hand over a new object.
std::unique_ptr<TDrawCharacter> Text(int32_t l, int32_t t, int32_t r, int32_t b, QStringList lines = {}) {
    auto text = std::make_unique<TDrawCharacter>();
    text->RectProperty().Rect = TCoordRect(l, t, r, b);
    text->StrListProperty().Lines = lines;
    return text;
}

}  // namespace

using TextObjects = RegistryTest;

TEST_F(TextObjects, ANewTextObjectIsKindTwoWithoutOutlineOrFillingInTenPointGothic) {
    // The class number is also what a saved record starts with, so moving the class in the
    // registry would change the files.
    EXPECT_EQ(DrawObjManager().ClassAt(2), &TDrawCharacter::Class());
    EXPECT_EQ(DrawObjManager().NameOf(TDrawCharacter::Class()), QStringLiteral(u"文字"));

    auto object = TDrawCharacter::Class().Create();
    auto& text = dynamic_cast<TDrawCharacter&>(*object);
    QStringList names;
    // A star marks a style property. The expected string fixes the order as well, which matters
    // because the record holds the margin, character and line-list properties in this same order.
    for (const auto& p : text.Properties()) names << p->PublishedName() + (p->IsStyleProperty() ? "*" : "");
    EXPECT_EQ(names.join(' '), QStringLiteral("FlagProperty RectProperty LineProperty* FillProperty* RoundProperty* "
                                              "MarginProperty* CharProperty* StrListProperty"));
    EXPECT_EQ(text.LineProperty().Style, TPenStyle::Clear);
    EXPECT_EQ(text.FillProperty().BrushStyle, TBrushStyle::Clear);
    const TCharProperty& c = text.CharProperty();
    EXPECT_EQ(c.FontName, QStringLiteral(u"ＭＳ ゴシック"));
    EXPECT_EQ(c.FontSize, 10);
    EXPECT_EQ(c.FontColor, clBlack);
    EXPECT_EQ(c.CharShift, csLeft);
    EXPECT_EQ(c.Flags(), 0);
    EXPECT_TRUE(text.Lines().isEmpty());
    EXPECT_TRUE(text.IsTextEditable());

    // The template's settings are what new objects get.
    auto* templ = dynamic_cast<TDrawCharacter*>(Registry.TemplateObject(TDrawCharacter::Class()));
    // The fixture installs its own registry for each test, so changing the template here does not
    // affect other tests.
    ASSERT_NE(templ, nullptr);
    templ->CharProperty().FontName = QStringLiteral(u"ＭＳ 明朝");
    templ->MarginProperty().Left.Value = 150;
    templ->StrListProperty().Lines = QStringList{QStringLiteral("template")};
    auto next = TDrawCharacter::Class().Create();
    auto& t2 = dynamic_cast<TDrawCharacter&>(*next);
    EXPECT_EQ(t2.CharProperty().FontName, QStringLiteral(u"ＭＳ 明朝"));
    EXPECT_EQ(t2.MarginProperty().Left.Value, 150);
    EXPECT_TRUE(t2.Lines().isEmpty());  // lines are not a style
}

TEST_F(TextObjects, RecordsAreByteExactAndReadBack) {
    // The three lines cover double-byte characters, an empty line in the middle, which must
    // survive, and plain ASCII.
    auto text = Text(100, 200, 1100, 700, {QStringLiteral(u"〒様"), QString(), QStringLiteral("Ab")});
    TCharProperty& c = text->CharProperty();
    // A bold, vertical, centred frame turned by 90°: 1 + 4 + 32 + 64.
    c.Bold = c.Vertical = true;
    c.CharShift = csCenter;
    c.Rotation = 1;
    EXPECT_EQ(c.Flags(), 101);
    c.FontColor = 0x0000FF;
    c.FontName = QStringLiteral(u"ＭＳ 明朝");
    c.FontSize = 12;
    c.CharWidth.Value = 212;
    c.CharHeight.Value = -423;
    c.CharInterval.Value = 50;
    text->MarginProperty().Left.Value = 100;
    text->MarginProperty().Bottom.Value = 300;

    // The expected bytes are spelled out and not taken from the saving code. A changed field order
    // or width therefore fails here even if reading was changed to match.
    const QByteArray charRecord = HexBytes({"65 00 00 00", "FF 00 00 00", "09 00 00 00 82 6C 82 72 20 96 BE 92 A9", "0C 00",
                                       "00 00 D4 00 00 00", "00 00 59 FE FF FF", "00 00 32 00 00 00", "00 00 00 00 00 00"});
    EXPECT_EQ(SaveProperty(c), charRecord);
    const QByteArray marginRecord =
        HexBytes({"00 00", "00 00 64 00 00 00", "00 00 00 00 00 00", "00 00 00 00 00 00", "00 00 2C 01 00 00"});
    EXPECT_EQ(SaveProperty(text->MarginProperty()), marginRecord);
    const QByteArray linesRecord = HexBytes({"00 00", "03 00", "04 00 00 00 81 A7 97 6C", "00 00 00 00", "02 00 00 00 41 62"});
    EXPECT_EQ(SaveProperty(text->StrListProperty()), linesRecord);

    const QByteArray record = SaveObjectBytes(*text);
    EXPECT_EQ(record.left(4), HexBytes("02 00 00 00"));  // kind 2, version 0
    // Only the end of the record is compared with known bytes; the properties before the margins
    // are covered by the round trip below.
    EXPECT_TRUE(record.endsWith(marginRecord + charRecord + linesRecord));
    auto back = ReadObjectBytes(record);
    auto* t = dynamic_cast<TDrawCharacter*>(back.get());
    ASSERT_NE(t, nullptr);
    // Saving the loaded object again and comparing the bytes also covers the stored properties
    // that have no check of their own here.
    EXPECT_EQ(SaveObjectBytes(*t), record);
    EXPECT_EQ(t->Lines(), text->Lines());
    EXPECT_EQ(t->CharProperty().Flags(), 101);
    EXPECT_EQ(t->CharProperty().CharHeight.Value, -423);

    // Bits the program does not use are ignored on reading and not written back.
    QByteArray extra = charRecord;
    // Changes a single byte and leaves the length alone, so the record still loads and must be
    // saved as the unchanged original.
    extra[1] = char(0xF8);
    EXPECT_EQ(SaveProperty(LoadProperty<TCharProperty>(extra)), charRecord);
}

TEST_F(TextObjects, MalformedRecordsAreRefused) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool margin;
    };
    const Case cases[] = {
        {"margin version 1", HexBytes({"01 00", "00 00 00 00 00 00", "00 00 00 00 00 00", "00 00 00 00 00 00", "00 00 00 00 00 00"}), true},
        {"lines version 1", HexBytes({"01 00", "00 00"}), false},
        {"line longer than the record", HexBytes({"00 00", "01 00", "FF 00 00 00 41"}), false},
        {"more lines than the record", HexBytes({"00 00", "FF FF", "00 00 00 00"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The margin record has to fail with EDataFileException itself, while for the lines any
        // exception derived from Exception will do.
        if (c.margin)
            EXPECT_THROW(LoadProperty<TMarginProperty>(c.bytes), EDataFileException);
        else
            EXPECT_THROW(LoadProperty<TStrListProperty>(c.bytes), Exception);
    }
    // A truncated character record leaves the property as it was.
    TCharProperty c;
    // The record breaks off inside the font name, after the flags and the colour. Flags() staying
    // at 0 shows that values read before the failure do not end up in the property.
    BinaryReader r(HexBytes({"65 00 00 00", "FF 00 00 00", "09 00 00 00 82 6C"}));
    TSharedImageList shared;
    EXPECT_THROW(c.LoadFromStream(r, shared), Exception);
    EXPECT_EQ(c.Flags(), 0);
    EXPECT_EQ(c.FontName, TCharProperty::DefaultFontName());
}

TEST_F(TextObjects, ALineWithoutAShiftJisFormCannotBeSaved) {
    // The first line can be saved, so the failure comes from the second. Its first character lies
    // outside the 16-bit range and takes a surrogate pair in a QString, hence fromUcs4. The
    // message must name that character, so that the user can find it in the text.
    auto text = Text(0, 0, 1000, 500, {QStringLiteral(u"吉"), QString::fromUcs4(U"\U00020BB7野家")});
    try {
        SaveObjectBytes(*text);
        FAIL() << "saved";
    } catch (const ECodecException& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUcs4(U"\U00020BB7"))) << e.Message().toStdString();
    }
}

TEST_F(TextObjects, TheDrawingFollowsTheCharacterSettings) {
    auto text = Text(1000, 2000, 5000, 4000, {QStringLiteral(u"住所"), QStringLiteral(u"氏名")});
    TCharProperty& c = text->CharProperty();
    c.FontSize = 12;
    c.CharWidth.Value = 300;  // ignored with a point size
    c.CharHeight.Value = 500;
    c.CharInterval.Value = 25;
    c.LineInterval.Value = 150;
    c.FontName = QStringLiteral(u"ＭＳ 明朝");
    c.FontColor = 0x123456;
    c.Italic = c.Underline = c.WrapMode = c.ForceRatio = true;
    c.CharShift = csInterval;
    c.Rotation = 3;

    auto d = text->MakeCharDrawing(text->Lines());
    // The drawing works in millimetres and the properties in hundredths, so the intervals 25 and
    // 150 become 0.25 and 1.5. A point size gives a negative height, about -4.23 for 12 points,
    // and a width of 0, whatever explicit sizes are set.
    EXPECT_FLOAT_EQ(d->CharHeight, static_cast<float>(-12 * kMmPerPoint));
    EXPECT_FLOAT_EQ(d->CharWidth, 0);
    EXPECT_FLOAT_EQ(d->CharInterval, 0.25f);
    EXPECT_FLOAT_EQ(d->LineInterval, 1.5f);
    EXPECT_EQ(d->FontName, QStringLiteral(u"ＭＳ 明朝"));
    EXPECT_EQ(d->FontColor, 0x123456u);
    EXPECT_TRUE(d->Italic && d->Underline && d->WrapMode && d->ForceRatio);
    EXPECT_FALSE(d->Bold || d->Vertical || d->FixedFrame);
    EXPECT_EQ(d->CharShift, csInterval);
    EXPECT_EQ(d->Rotation, 3);
    EXPECT_EQ(d->Lines, text->Lines());

    // With the point size at 0 the explicit sizes take effect. The width of 300 set earlier
    // becomes 3.0, and the sign of the height is kept.
    c.FontSize = 0;
    c.CharHeight.Value = -423;
    // The lines are passed in and not taken from the object, so a drawing can be made for other
    // text than the stored one.
    d = text->MakeCharDrawing({});
    EXPECT_FLOAT_EQ(d->CharWidth, 3.0f);
    EXPECT_FLOAT_EQ(d->CharHeight, -4.23f);

    // The frame first, then the text in the box less the margins, clipped to the box.
    text->MarginProperty().Left.Value = 100;
    text->MarginProperty().Top.Value = 200;
    text->MarginProperty().Right.Value = 300;
    text->MarginProperty().Bottom.Value = 400;
    text->FillProperty().BrushStyle = TBrushStyle::Solid;
    TKeepingOutput output;
    TDrawingContext context;
    text->PrintOn(output, TFloatPoint{5, 7}, context);
    ASSERT_EQ(output.Elements.size(), 2u);
    auto* frame = dynamic_cast<TRectangleElement*>(output.Elements[0].get());
    auto* chars = dynamic_cast<TDrawCharElement*>(output.Elements[1].get());
    ASSERT_TRUE(frame && chars);
    // The rectangle from (10, 20) to (50, 40) mm is moved by the offset (5, 7), which gives 15,
    // 27, 55 and 47.
    EXPECT_EQ(frame->box, (TFloatRect{15, 27, 55, 47}));
    EXPECT_EQ(frame->fill.BrushStyle, TBrushStyle::Solid);
    TFloatRect box;
    chars->getDrawingBox(box);
    EXPECT_EQ(box, (TFloatRect{15, 27, 55, 47}));
    // The margins of 1, 2, 3 and 4 mm come off the moved box: 15 + 1, 27 + 2, 55 - 3 and 47 - 4.
    // Rotation is still 3 here, so the margins belong to the sides of the frame and do not turn
    // with the text.
    EXPECT_EQ(chars->textArea, (TFloatRect{16, 29, 52, 43}));
    EXPECT_EQ(chars->drawing->Lines, text->Lines());
}

TEST_F(TextObjects, ExplicitSizesOfAPointSizeDrawTheSameCharacters) {
    // 12 points are 12 × 25.4 / 72 = 4.233 mm, rounded to 423 hundredths. The width is half of
    // that, 2.117 mm, rounded to 212.
    EXPECT_EQ(CharHeightOfPoints(12), 423);
    EXPECT_EQ(CharWidthOfPoints(12), 212);
    EXPECT_EQ(StoredCharHeightOfPoints(QStringLiteral(u"ＭＳ ゴシック"), 12), 423);
    EXPECT_EQ(StoredCharHeightOfPoints(QStringLiteral("MS PMincho"), 12), 423);
    // The sign depends on the font: the two MS fonts keep the positive cell height, while this one
    // needs the negative character height to draw at the same size as before.
    EXPECT_EQ(StoredCharHeightOfPoints(QStringLiteral("DejaVu Sans"), 12), -423);

    // The ink height of "H" in a font with internal leading, at 12 points and after only the
    // width was edited (the point size turned into explicit sizes).
    const auto inkHeight = [](const TDrawCharacter& text) {
        // The image of 30 × 15 mm has the size of the text frames used below.
        TDpiImage image(30, 15, 600);
        {
            // The inner block ends the wrapper's life before Done() is called and the pixels are
            // read.
            TCanvasWrapper output(*image.Canvas, TRect{0, 0, image.Image.width(), image.Image.height()}, image.Scale(), nullptr);
            TDrawingContext context;
            // PrintOn is not a const method, while the lambda takes its text by const reference.
            const_cast<TDrawCharacter&>(text).PrintOn(output, TFloatPoint{0, 0}, context);
        }
        image.Done();
        int top = -1, bottom = -1;
        // A row counts as ink as soon as one of its pixels is not white. Ink from row 40 to row
        // 109 gives a height of 70, and a blank image gives 0.
        for (int y = 0; y < image.Image.height(); ++y)
            if (image.CountNot(0, y, image.Image.width(), y + 1, kWhitePx) > 0) {
                if (top < 0) top = y;
                bottom = y;
            }
        return top < 0 ? 0 : bottom - top + 1;
    };
    // The fonts have to be set up before the first drawing; the lambda above has only been defined
    // so far.
    SetUpFonts();
    auto points = Text(0, 0, 3000, 1500, {QStringLiteral("HH")});
    points->CharProperty().FontName = QStringLiteral("DejaVu Sans");
    points->CharProperty().FontSize = 12;
    const int h12 = inkHeight(*points);
    // Guards the comparisons below: if nothing were drawn, both heights would be 0 and would count
    // as equal. At 600 dpi, 12 points are 100 pixels, and a capital letter takes up part of that.
    ASSERT_GT(h12, 50);

    auto edited = Text(0, 0, 3000, 1500, {QStringLiteral("HH")});
    // Copies the whole character property, so the two texts differ in nothing but the sizes set
    // next.
    edited->CharProperty() = points->CharProperty();
    edited->CharProperty().FontSize = 0;
    // Nearly twice the width of 212 that belongs to 12 points, to show that a changed width leaves
    // the height of the ink alone.
    edited->CharProperty().CharWidth.Value = 400;
    edited->CharProperty().CharHeight.Value = StoredCharHeightOfPoints(QStringLiteral("DejaVu Sans"), 12);
    EXPECT_NEAR(inkHeight(*edited), h12, 1);
    // The cell height (a positive value) would have drawn smaller characters.
    edited->CharProperty().CharHeight.Value = CharHeightOfPoints(12);
    // The gap of 5 pixels is well above the tolerance of 1 used before, so rounding cannot pass
    // for a smaller character.
    EXPECT_LT(inkHeight(*edited), h12 - 5);
}

TEST_F(TextObjects, ColourPartZeroIsTheFontAndAnyOtherTheFilling) {
    auto text = Text(0, 0, 1000, 500);
    auto undo = text->ChangeColor(0x0000FF, 0);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(text->CharProperty().FontColor, 0x0000FFu);
    // A refused colour returns null and leaves the property alone. The undo record from the first
    // change stays valid and still leads back to black.
    EXPECT_EQ(text->ChangeColor(clNone, 0), nullptr);  // a text needs a colour
    EXPECT_EQ(text->CharProperty().FontColor, 0x0000FFu);
    text->RestoreColor(*undo, 0);
    EXPECT_EQ(text->CharProperty().FontColor, clBlack);

    auto fill = text->ChangeColor(0x00FF00, 1);
    ASSERT_NE(fill, nullptr);
    // Colouring the filling also switches a clear brush to solid, so the undo record has to bring
    // back the style along with the colour.
    EXPECT_EQ(text->FillProperty().BrushStyle, TBrushStyle::Solid);
    EXPECT_EQ(text->FillProperty().Color, 0x00FF00u);
    EXPECT_EQ(text->LineProperty().Style, TPenStyle::Clear);
    text->RestoreColor(*fill, 1);
    EXPECT_EQ(text->FillProperty().BrushStyle, TBrushStyle::Clear);
    // An undo record fits only the kind of part it came from; using the filling's record for the
    // font is refused by a failed cast.
    EXPECT_THROW(text->RestoreColor(*fill, 0), EInvalidCast);
}

TEST_F(TextObjects, BeginTextEditGoesToTheInstalledDelegate) {
    struct TDelegate : ITextEditDelegate {
        TDrawCharacter* edited = nullptr;
        void BeginTextEdit(TCardEditor&, TDrawCharacter& object) override { edited = &object; }
    } delegate;
    auto text = Text(0, 0, 1000, 500);
    // The card editor is only passed through; the model never looks at it.
    alignas(std::max_align_t) char storage[64] = {};
    auto& editor = *reinterpret_cast<TCardEditor*>(storage);
    // The delegate is shared by all text objects, so the former one is kept and put back at the
    // end. Left installed, it would point to a local object that is gone after the test. Passing
    // null first shows that editing without a delegate throws.
    ITextEditDelegate* previous = TDrawCharacter::SetTextEditDelegate(nullptr);
    EXPECT_THROW(text->BeginTextEdit(editor), EDrawObjectException);
    TDrawCharacter::SetTextEditDelegate(&delegate);
    text->BeginTextEdit(editor);
    EXPECT_EQ(delegate.edited, text.get());
    TDrawCharacter::SetTextEditDelegate(previous);
}

// Provides a sheet with a single shared card for closing the editor. Card is borrowed from Sheet
// and is valid as long as the sheet keeps its first card.
class TextEditing : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        Sheet = MakeSheet(RepeatedPaper(1, 1), false);
        Card = &Sheet->FrontCards().Items(0);
    }
    void TearDown() override {
        // The sheet is a member and outlives TearDown, so the card is emptied here while the
        // test's registry is still installed. The history goes first because its steps can hold
        // objects of the card, as undoing a deletion shows.
        Card->History().Clear();
        Card->Objects().Clear();
        SheetTest::TearDown();
    }
    // Expects an empty card, since it returns the object at index 0. The history is cleared so
    // that CanUndo() and Undo() in a test refer to the edit and not to this addition.
    TDrawCharacter* Put(QStringList lines) {
        Card->AddObject(Text(0, 0, 3000, 1000, lines));
        Card->History().Clear();
        return dynamic_cast<TDrawCharacter*>(Card->Objects().Items(0));
    }
    std::unique_ptr<TSheetObject> Sheet;
    TCardObject* Card = nullptr;
};

TEST_F(TextEditing, ANewObjectIsAddedOnlyWithTypedText) {
    // Three ways to end up with nothing: the edit was cancelled although text was typed, it was
    // accepted without lines, or it was accepted with lines that are all empty. None of them may
    // leave an object or an undo step behind.
    EXPECT_EQ(FinishNewText(*Card, Text(0, 0, 100, 100), false, {QStringLiteral("x")}), TTextEditOutcome::Nothing);
    EXPECT_EQ(FinishNewText(*Card, Text(0, 0, 100, 100), true, {}), TTextEditOutcome::Nothing);
    EXPECT_EQ(FinishNewText(*Card, Text(0, 0, 100, 100), true, {QString(), QString()}), TTextEditOutcome::Nothing);
    EXPECT_TRUE(Card->Objects().IsEmpty());
    EXPECT_FALSE(Card->History().CanUndo());

    const QStringList lines{QStringLiteral(u"〒100-0001"), QStringLiteral(u"東京都千代田区")};
    EXPECT_EQ(FinishNewText(*Card, Text(0, 0, 100, 100), true, lines), TTextEditOutcome::Added);
    ASSERT_EQ(Card->Objects().Count(), 1);
    EXPECT_EQ(dynamic_cast<TDrawCharacter*>(Card->Objects().Items(0))->Lines(), lines);
    // One undo removes the object together with its text, so adding it and setting its lines form
    // a single step.
    Card->History().Undo();
    EXPECT_TRUE(Card->Objects().IsEmpty());
}

TEST_F(TextEditing, AnExistingObjectTakesTheNewLinesOrIsDeletedWhenEmptied) {
    const QStringList old{QStringLiteral(u"山田太郎"), QStringLiteral(u"様")};
    TDrawCharacter* text = Put(old);

    // A cancelled edit ignores the typed lines, and an accepted edit with the same lines counts as
    // no change. Neither leaves an undo step.
    EXPECT_EQ(FinishTextEdit(*Card, *text, false, {QStringLiteral("other")}, Prompt), TTextEditOutcome::Nothing);
    EXPECT_EQ(FinishTextEdit(*Card, *text, true, old, Prompt), TTextEditOutcome::Nothing);
    EXPECT_FALSE(Card->History().CanUndo());

    const QStringList typed{QStringLiteral(u"山田花子 様")};
    EXPECT_EQ(FinishTextEdit(*Card, *text, true, typed, Prompt), TTextEditOutcome::Changed);
    EXPECT_EQ(text->Lines(), typed);
    Card->History().Undo();
    EXPECT_EQ(text->Lines(), old);
    // The question is asked only when the text was emptied; the edits so far must not have
    // prompted.
    EXPECT_TRUE(Prompt.Log().empty());

    // Emptied, answered No: the object stays without lines and draws only its frame.
    Prompt.Answer(TPromptAnswer::No);
    // The answer has to be queued before this call. A single empty line counts as emptied, and the
    // object then holds no lines at all instead of one empty line.
    EXPECT_EQ(FinishTextEdit(*Card, *text, true, {QString()}, Prompt), TTextEditOutcome::Changed);
    ASSERT_EQ(Prompt.Log().size(), 1u);
    EXPECT_EQ(Prompt.Log()[0].Kind, QStringLiteral("yesno"));
    EXPECT_EQ(Prompt.Log()[0].Message, QStringLiteral(u"文字列が空です\rこのオブジェクトを消去しますか？"));
    EXPECT_TRUE(text->Lines().isEmpty());
    EXPECT_EQ(Card->Objects().Count(), 1);
    // Brings the old lines back, so the deletion below starts from a text with content.
    Card->History().Undo();
    EXPECT_EQ(text->Lines(), old);

    // Emptied, answered Yes: deleted in one undoable step.
    Prompt.Answer(TPromptAnswer::Yes);
    EXPECT_EQ(FinishTextEdit(*Card, *text, true, {}, Prompt), TTextEditOutcome::Deleted);
    EXPECT_TRUE(Card->Objects().IsEmpty());
    Card->History().Undo();
    ASSERT_EQ(Card->Objects().Count(), 1);
    // Undo brings back the very same object and not a copy, so the pointer taken before the
    // deletion can be used again.
    EXPECT_EQ(Card->Objects().Items(0), text);
    EXPECT_EQ(text->Lines(), old);
}
