// The older text form of the catalogue, with its quirks, and our two optional keys.

#include "PaperTestUtil.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A repeated paper without the first line and END, which file() or the test adds. Lengths are
// millimetres and are read as hundredths, so 21.5 becomes 2150. The order of the keys matters:
// FileStructureTable swaps CardV and CardH and expects an error.
const char16_t* const kRepeated =
    u"Name=MB-2112 A4 12面\r\n"
    u"Group=A4 ラベル\r\n"
    u"Label Type=0\r\n"
    u"PaperHeight=297\r\n"
    u"PaperWidth=210\r\n"
    u"System=0\r\n"
    u"TopMargin=21.5\r\n"
    u"LeftMargin=18.6\r\n"
    u"RightMargin=2.5\r\n"
    u"BottomMargin=0\r\n"
    u"CardWidth=86.4\r\n"
    u"CardHeight=42.3\r\n"
    u"CardV=6\r\n"
    u"CardH=2\r\n"
    u"Rotate=0\r\n";

// Three label blocks, each opened by Label Number. The second gives only its top, and the third
// lists its keys in another order than the first, so the keys inside a block may come in any
// order. The line after the last block must be END or the Name of the next record.
const char16_t* const kFree =
    u"Name=CD\r\n"
    u"Group=CD・DVD\r\n"
    u"Label Type=1\r\n"
    u"PaperHeight=297\r\n"
    u"PaperWidth=210\r\n"
    u"System=-1\r\n"
    u"backBmp=cd.bmp\r\n"
    u"Label Count=3\r\n"
    u"Label Number=1\r\n"
    u"Label Left=43\r\n"
    u"Label Top=21.5\r\n"
    u"Label Width=117\r\n"
    u"Label Height=117\r\n"
    u"Label Number=2\r\n"
    u"Label Top=158.5\r\n"  // the other keys keep the block before
    u"Label Number=3\r\n"
    u"Label Height=5\r\n"
    u"Label Width=150\r\n"
    u"Label Left=30\r\n"
    u"Label Top=280\r\n";

// Joins the records without adding anything between them, so each must end with its own line
// break. The result is CP932 bytes, ready for LoadBytes.
QByteArray file(std::initializer_list<const char16_t*> records, const char16_t* first = u"[LABELP]\r\n",
                const char16_t* last = u"END\r\n") {
    QString s = QString::fromUtf16(first);
    for (const char16_t* r : records) s += QString::fromUtf16(r);
    s += QString::fromUtf16(last);
    return Sjis(s);
}

}  // namespace

// LoadBytes starts with the standard header, so the empty signature and version 0 show that
// reading the text form overwrites it.
TEST(PaperText, RepeatedPaperTakesGapsFromRightAndBottomMarginAndColumnsFromCardH) {
    TPaperHeader h;
    auto list = LoadBytes(file({kRepeated}), &h);
    EXPECT_TRUE(h.Signature.isEmpty());
    EXPECT_EQ(h.Version, 0);
    ASSERT_EQ(list->PaperCount(), 1);
    const auto* p = dynamic_cast<const TFixedPaperType*>(&list->Groups(0).Papers(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, u"MB-2112 A4 12面"_s);
    EXPECT_EQ(p->Group, u"A4 ラベル"_s);
    // The file gives the height first, but the point is width, then height: 210 and 297 mm become
    // 21000 and 29700.
    EXPECT_EQ(p->Size, TCoordPoint(21000, 29700));
    EXPECT_EQ(p->Margin, TCoordPoint(1860, 2150));
    // RightMargin=2.5 is the horizontal gap of 250 and BottomMargin=0 the vertical one; neither is
    // kept as a margin.
    EXPECT_EQ(p->Gap, TCoordPoint(250, 0));
    EXPECT_EQ(p->LabelSize, TCoordPoint(8640, 4230));
    EXPECT_EQ(p->Rows, 6);
    EXPECT_EQ(p->Columns, 2);
    EXPECT_FALSE(p->System);
    EXPECT_EQ(p->SearchName, QString());
}

// The repeated paper behind the free one checks that the reader stops at the right line after a
// label list of varying length.
TEST(PaperText, FreePaperLabelsKeepMissingKeysOfTheBlockBefore) {
    auto list = LoadBytes(file({kFree, kRepeated}));
    ASSERT_EQ(list->GroupCount(), 2);
    const auto* p = dynamic_cast<const TFreePaperType*>(&list->Groups(0).Papers(0));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->System) << "System=-1";
    ASSERT_EQ(p->LabelCount(), 3);
    EXPECT_TRUE(p->Labels(0).SameAs(TLabelType(4300, 2150, 11700, 11700)));
    // Only Label Top=158.5 is given here, so left 43, width 117 and height 117 come from the first
    // label.
    EXPECT_TRUE(p->Labels(1).SameAs(TLabelType(4300, 15850, 11700, 11700)));
    EXPECT_TRUE(p->Labels(2).SameAs(TLabelType(3000, 28000, 15000, 500)));
    EXPECT_EQ(list->Groups(1).Papers(0).Name, u"MB-2112 A4 12面"_s) << "the line after the last label starts the next record";
}

// SearchName stands between System and backBmp; the table below shows that it is refused after
// backBmp. An empty backBmp is accepted.
TEST(PaperText, OurOptionalKeysCarrySearchNameAndSingleSheetPapers) {
    const char16_t* single =
        u"Name=MB-9001 ハガキ\r\n"
        u"Group=ハガキ\r\n"
        u"Label Type=2\r\n"
        u"PaperHeight=148\r\n"
        u"PaperWidth=100\r\n"
        u"System=0\r\n"
        u"SearchName=MB-9001/MB9001\r\n"
        u"backBmp=\r\n"
        u"PrintLeft=3\r\n"
        u"PrintTop=4\r\n"
        u"PrintRight=97\r\n"
        u"PrintBottom=144.5\r\n";
    auto list = LoadBytes(file({single, kRepeated}));
    ASSERT_EQ(list->PaperCount(), 2);
    const auto* p = dynamic_cast<const TOnePaperType*>(&list->Groups(0).Papers(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->SearchName, u"MB-9001/MB9001"_s);
    // The four print keys are distances of the edges from the top left corner, not margins:
    // PrintRight=97 on a 100 mm wide paper gives 9700.
    EXPECT_EQ(p->PrintArea, TCoordRect(300, 400, 9700, 14450));
    EXPECT_EQ(p->Size, TCoordPoint(10000, 14800));
    EXPECT_FALSE(p->PerLabelDesign);

    // They survive the binary form.
    auto back = LoadBytes(list->SaveToBytes(TPaperHeader::Standard()));
    // LoadBytes gets no hint about the form, so the reader has to tell binary from text by the
    // bytes alone.
    EXPECT_TRUE(back->Groups(0).Papers(0).SameAs(*p));
}

// Most rows change one thing in a good text. The two similar messages are different on purpose of
// the check: a break in the record header or at the first layout key gives "LABELP.PPR異常", one
// further inside the repeated block gives "LABELP.PPRが異常です". The CSV row loses its first line as
// the heading, and its second line has no "=" and ends the records, which leaves no paper.
TEST(PaperText, FileStructureTable) {
    const QString repeated = QString::fromUtf16(kRepeated);
    // Works on a copy, since remove() changes the string in place. The line must match kRepeated
    // exactly, with its \r\n; a text that is not found leaves the record whole, and the row would
    // then test nothing.
    auto without = [&](const char16_t* line) { return QString(repeated).remove(QString::fromUtf16(line)); };
    // Replaces each occurrence, so the text to replace should stand only once in kRepeated.
    auto replaced = [&](const char16_t* from, const char16_t* to) {
        return QString(repeated).replace(QString::fromUtf16(from), QString::fromUtf16(to));
    };
    // One row: its name for the failure output, the file text, the exact message expected and the
    // number of papers left in the list afterwards.
    struct Case {
        const char* what;
        QString text;
        QString error;  // empty: reads
        int papers;
    } cases[] = {
        {"complete", u"x\n"_s + repeated + u"END\n"_s, {}, 1},
        {"the first line is never a record", repeated + u"END\n"_s, u"LABELP.PPR異常"_s, 0},
        {"no END after a repeated paper", u"x\n"_s + repeated, u"LABELP.PPR異常"_s, 0},
        {"no END after a free paper", u"x\n"_s + QString::fromUtf16(kFree), u"LABELP.PPR異常"_s, 0},
        {"no END right after Label Number", u"x\n"_s + QString::fromUtf16(kFree) + u"Label Number=4\n"_s,
         u"LABELP.PPR異常"_s, 0},
        {"lines after END are ignored", u"x\n"_s + repeated + u"END\nName=junk\n"_s, {}, 1},
        {"a line without = also ends the records", u"x\n"_s + repeated + u"fin\nName=junk\n"_s, {}, 1},
        {"an empty file is no catalogue", {}, u"ストリーム読み込みエラー"_s, 0},
        {"only END: no paper is no catalogue", u"[LABELP]\r\nEND\r\n"_s, u"用紙の定義が1件も見つかりません"_s, 0},
        {"a CSV is no catalogue", u"用紙名,幅,高さ\r\nA4,210,297\r\n"_s, u"用紙の定義が1件も見つかりません"_s, 0},
        {"comments and empty lines anywhere",
         u"x\n;c\n\n"_s + QString(repeated).replace(u"\r\n"_s, u"\r\n;comment=1\r\n\r\n"_s) + u"END\n"_s, {}, 1},
        {"blanks around keys and values", u"x\n"_s + replaced(u"CardV=6", u"  CardV \t=  6 ") + u"END\n"_s, {}, 1},
        {"record header out of order", u"x\n"_s + replaced(u"Label Type=0\r\nPaperHeight=297", u"PaperHeight=297\r\nLabel Type=0") + u"END\n"_s,
         u"LABELP.PPR異常"_s, 0},
        {"missing System", u"x\n"_s + without(u"System=0\r\n") + u"END\n"_s, u"LABELP.PPR異常"_s, 0},
        {"unknown layout key", u"x\n"_s + replaced(u"TopMargin", u"Top") + u"END\n"_s, u"LABELP.PPR異常"_s, 0},
        {"repeated keys out of order", u"x\n"_s + replaced(u"CardV=6\r\nCardH=2", u"CardH=2\r\nCardV=6") + u"END\n"_s,
         u"LABELP.PPRが異常です"_s, 0},
        {"missing Rotate", u"x\n"_s + without(u"Rotate=0\r\n") + u"END\n"_s, u"LABELP.PPRが異常です"_s, 0},
        {"SearchName after backBmp is not ours", u"x\n"_s + replaced(u"System=0\r\n", u"System=0\r\nbackBmp=\r\nSearchName=A\r\n") + u"END\n"_s,
         u"LABELP.PPR異常"_s, 0},
        {"three decimals", u"x\n"_s + replaced(u"CardWidth=86.4", u"CardWidth=86.425") + u"END\n"_s,
         u"ミリ値に小数点第３位以下は指定できません"_s, 0},
        {"unit in a length", u"x\n"_s + replaced(u"PaperWidth=210", u"PaperWidth=210mm") + u"END\n"_s,
         u"TCoordValue.SetTextValue"_s, 0},
        {"rows not an integer", u"x\n"_s + replaced(u"CardV=6", u"CardV=6.0") + u"END\n"_s,
         u"'6.0' は有効な整数値ではありません"_s, 0},
        {"no columns", u"x\n"_s + replaced(u"CardH=2", u"CardH=0") + u"END\n"_s,
         u"用紙「MB-2112 A4 12面」の面付け数（縦 6 × 横 0）が正しくありません"_s, 0},
        {"more labels than a file holds", u"x\n"_s + replaced(u"CardH=2", u"CardH=70000") + u"END\n"_s,
         u"用紙「MB-2112 A4 12面」の面付け数（縦 6 × 横 70000）が多すぎます"_s, 0},
        {"no paper height", u"x\n"_s + replaced(u"PaperHeight=297", u"PaperHeight=") + u"END\n"_s,
         u"用紙「MB-2112 A4 12面」の用紙サイズが正しくありません"_s, 0},
    };
    // Each row gets a new list and header, so nothing read by one row can reach the next.
    for (const Case& c : cases) {
        TPaperList list;
        TPaperHeader h = TPaperHeader::Standard();
        const QString err = ErrorOf([&] { list.LoadFromBytes(Sjis(c.text), h); });
        EXPECT_EQ(err, c.error.isEmpty() ? u"<no exception>"_s : c.error) << c.what;
        // Checked for failing rows too: a complete paper with no END after it must not stay in the
        // list, so the count is 0 there.
        EXPECT_EQ(list.PaperCount(), c.papers) << c.what;
    }
}

// The values 1, True and an empty one all load without an error and mean false.
TEST(PaperText, SystemIsTrueOnlyForMinusOne) {
    for (auto [value, system] : {std::pair{u"-1", true}, {u"1", false}, {u"True", false}, {u"", false}}) {
        const QString text = QString::fromUtf16(kRepeated).replace(u"System=0"_s, u"System="_s + QString::fromUtf16(value));
        // The added lines end in \n and those of the record in \r\n, so the reader has to take
        // both in one file.
        auto list = LoadBytes(Sjis(u"x\n"_s + text + u"END\n"_s));
        EXPECT_EQ(list->Groups(0).Papers(0).System, system) << QString::fromUtf16(value).toStdString();
    }
}

// toUtf8() writes no byte order mark, so it is put in front by hand. The Japanese group name and
// the zero error count show that the bytes were not decoded as CP932.
TEST(PaperText, Utf8WithByteOrderMarkIsReadAsUtf8) {
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + (u"x\n"_s + QString::fromUtf16(kRepeated) + u"END\n"_s).toUtf8();
    auto list = LoadBytes(utf8);
    ASSERT_EQ(list->PaperCount(), 1);
    EXPECT_EQ(list->Groups(0).Name, u"A4 ラベル"_s);
    EXPECT_EQ(list->DecodeErrors(), 0);
}
