// What a document, a label-library entry and the drawing keep of data that cannot be read:
// bytes that are no CP932 characters and pictures that do not decode open, are noted with their
// place, show as a mark or a red cross, and are written back unchanged.

#include "SheetFixtures.h"

#include "common/TestUtil.h"
#include "document/objects/DrawCharacter.h"
#include "document/sheet/CardData.h"
#include "document/sheet/PrintedSide.h"
#include "foundation/Codec.h"
#include "graphics/Illust.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TDrawCharacter> Text(const QString& line, const QString& font = u"ＭＳ ゴシック"_s) {
    auto text = std::make_unique<TDrawCharacter>();
    text->RectProperty().Rect = TCoordRect(500, 500, 8000, 2500);
    text->StrListProperty().Lines = {line};
    text->CharProperty().FontName = font;
    text->CharProperty().FontSize = 20;
    return text;
}

// Replaces the one place where placeholder stands in the bytes by raw bytes of the same length,
// so that every stored length stays right.
QByteArray Patched(QByteArray bytes, const QByteArray& placeholder, const QByteArray& raw) {
    EXPECT_EQ(placeholder.size(), raw.size());
    const qsizetype at = bytes.indexOf(placeholder);
    EXPECT_GE(at, 0);
    EXPECT_EQ(bytes.indexOf(placeholder, at + 1), -1) << "the placeholder stands once";
    return bytes.replace(at, raw.size(), raw);
}

// A shared card with a text object and, on the back, a group holding a shape and a text object.
std::unique_ptr<TSheetObject> TextSheet() {
    auto paper = RepeatedPaper(1, 2);
    paper->Name = u"PAPERNAME"_s;
    auto sheet = MakeSheet(std::move(paper), false, false, true);
    sheet->FrontCards().Items(0).Objects().Add(Text(u"LINE"_s));
    auto group = std::make_unique<TDrawGroup>();
    group->Items().Add(MakeShape(0, 0, 1000, 1000));
    group->Items().Add(Text(u"宛名"_s, u"FONTNAME"_s));
    sheet->BackCards().Items(0).Objects().Add(std::move(group));
    return sheet;
}

using KeptData = SheetTest;

}  // namespace

TEST_F(KeptData, UndecodableTextOpensIsNotedWithItsPlaceAndSavesByteForByte) {
    const QByteArray base = TextSheet()->SaveToBytes();
    struct Case {
        const char* name;
        QByteArray placeholder, raw;
        QString place;
    } cases[] = {
        // 0x81 0x20 is no pair: the lead byte is kept, the blank read as a blank.
        {"a text line", "LINE", "\x81 A\x80", u"表面 ラベル 1 / オブジェクト 1（文字）"_s},
        {"a font name in a group on the back", "FONTNAME", "\xFF\x85@MS\xFD\xFE\x88",
         u"裏面 ラベル 1 / オブジェクト 1（グループ） / オブジェクト 2（文字）"_s},
        {"the paper's name", "PAPERNAME", "\xA0PAPER\x80\x80\x80", u"用紙情報"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Patched(base, c.placeholder, c.raw);
        const QString path = WriteFile(u"kept.vmd"_s, bytes);
        Prompt.Clear();
        auto sheet = TSheetObject::LoadFromFile(path);
        ASSERT_TRUE(sheet) << Prompt.Messages().join(u"\n"_s).toStdString();
        ASSERT_EQ(Prompt.Log().size(), 1u);
        EXPECT_EQ(Prompt.Log()[0].Kind, u"warning"_s);
        EXPECT_EQ(Prompt.Log()[0].Message,
                  u"ファイル「kept.vmd」には Shift-JIS として読めない文字があります（「〓」で表示します）\r場所: "_s + c.place +
                      u"\r保存すると、これらは読み込んだときのまま書き戻されます"_s);
        ASSERT_TRUE(sheet->SaveAs(Path(u"saved.vmd"_s)));
        EXPECT_EQ(ToHex(ReadFile(Path(u"saved.vmd"_s))), ToHex(bytes)) << "an untouched open and save is byte-identical";
    }

    // The line as the object holds it: the kept bytes around what did decode.
    auto sheet = TSheetObject::LoadFromFile(WriteFile(u"kept.vmd"_s, Patched(base, "LINE", "\x81 A\x80")));
    ASSERT_TRUE(sheet);
    auto* text = dynamic_cast<TDrawCharacter*>(sheet->FrontCards().Items(0).Objects().Items(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(cp932::ForDisplay(text->Lines().at(0)), u"〓 A〓"_s);
}

TEST_F(KeptData, AKeptByteIsDrawnAsTheMark) {
    auto draw = [&](const QString& line) {
        auto sheet = MakeSheet(RepeatedPaper(1, 1), false);
        sheet->FrontCards().Items(0).Objects().Add(Text(line));
        auto recording = RecordPrintedSide(*sheet, false, 0, false);
        return RenderPrintedSide(*recording, PrintedPaperSize(*sheet), 100);
    };
    const QImage kept = draw(u"A\uF781B"_s), mark = draw(u"A〓B"_s), blank = draw(u"A B"_s);
    EXPECT_EQ(kept, mark) << "a kept byte is measured and drawn as 〓";
    EXPECT_NE(kept, blank) << "and is visible";
}

TEST_F(KeptData, ALibraryEntryKeepsUndecodableTextAndTellsWhere) {
    TCardData card;
    card.Objects().Add(Text(u"ENTRY"_s));
    const TLibraryEntryInfo info{TCoordPoint(9100, 5500), std::nullopt};
    const QByteArray bytes = Patched(SaveLibraryEntry(card, info), "ENTRY", "\x80NTR\xFF");

    TCardData read;
    TLibraryEntryInfo readInfo;
    const TReadNotes notes = LoadLibraryEntry(bytes, read, readInfo);
    EXPECT_EQ(notes.Places(TReadNotes::TKind::UndecodableText), QStringList{u"オブジェクト 1（文字）"_s});
    EXPECT_EQ(LibraryEntryNotice(notes),
              u"ラベルライブラリの項目には Shift-JIS として読めない文字があります（「〓」で表示します）\r場所: オブジェクト 1（文字）"
              u"\r保存すると、これらは読み込んだときのまま書き戻されます"_s);
    EXPECT_EQ(ToHex(SaveLibraryEntry(read, readInfo)), ToHex(bytes));

    TCardData clean;
    EXPECT_TRUE(LoadLibraryEntry(SaveLibraryEntry(card, info), clean, readInfo).IsEmpty());
}

TEST_F(KeptData, ADamagedPictureOpensAsARedCrossAndSavesUnchanged) {
    auto sheet = MakeSheet(RepeatedPaper(1, 1), false);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    sheet->FrontCards().Items(0).BackImage().SetImage(TIllust::FromImage(picture));
    const QByteArray good = sheet->SaveToBytes();
    // The BMP's info header claims a size no bitmap has: the length of the record is intact,
    // the picture is not.
    const qsizetype bm = good.indexOf("BM");
    ASSERT_GT(bm, 0);
    QByteArray bytes = good;
    bytes[bm + 14] = '\x07';
    const QString path = WriteFile(u"picture.vmd"_s, bytes);

    auto opened = TSheetObject::LoadFromFile(path);
    ASSERT_TRUE(opened) << Prompt.Messages().join(u"\n"_s).toStdString();
    EXPECT_EQ(Prompt.Messages(), QStringList{u"ファイル「picture.vmd」には壊れていて表示できない画像があります（赤い×で表示します）"
                                             u"\r場所: 表面 ラベル 1 / 背景\r保存すると、これらは読み込んだときのまま書き戻されます"_s});
    const auto& image = opened->FrontCards().Items(0).BackImage().Image();
    ASSERT_TRUE(image && image->IsDamaged());
    EXPECT_EQ(image->DamageReason(), u"サポートしていない画像形式です"_s);

    // Drawn as a red cross over the label: red on the diagonal, no green anywhere.
    auto recording = RecordPrintedSide(*opened, false, 0, false);
    const QImage page = RenderPrintedSide(*recording, PrintedPaperSize(*opened), 50).convertToFormat(QImage::Format_RGB32);
    TLabelGeometry g;
    opened->GetCardGeometry(opened->FrontCards().Items(0), g);
    const auto px = [](int32_t hundredths) { return int(hundredths * 50 / 2539.99); };
    const int left = px(g.X), top = px(g.Y), w = px(g.Width), h = px(g.Height);
    int green = 0;
    auto isRed = [&](int x, int y) {
        const QRgb c = page.pixel(x, y);
        return qRed(c) > 200 && qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60;  // antialiased red too
    };
    // Every column inside the label crosses both diagonals (and the top and bottom edges).
    int crossed = 0;
    for (int x = left + 3; x < left + w - 3; ++x) {
        int n = 0;
        for (int y = top + 3; y < top + h - 3; ++y) n += isRed(x, y);
        crossed += n >= 2;
    }
    EXPECT_GE(crossed, w - 12) << "the two diagonals run across the label (they meet in the middle)";
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) green += qGreen(page.pixel(x, y)) > 150 && qRed(page.pixel(x, y)) < 100;
    EXPECT_EQ(green, 0) << "nothing of the picture shows";

    ASSERT_TRUE(opened->SaveAs(Path(u"saved.vmd"_s)));
    EXPECT_EQ(ToHex(ReadFile(Path(u"saved.vmd"_s))), ToHex(bytes)) << "the damaged picture is written back as it was";
}
