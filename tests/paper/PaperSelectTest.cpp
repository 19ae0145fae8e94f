// Paper selection without widgets: the product-number search, the information lines, the
// card-count rule of a paper change, the list editor's selection and notifications, the
// preview's fit and the search-name CSV files.

#include "PaperTestUtil.h"
#include "foundation/Codec.h"
#include "paper/PaperSelect.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TFixedPaperType> fixedWithSearch(const QString& group, const QString& name, const QString& search) {
    auto p = MakeFixed(name, group, 21000, 29700, TCoordPoint(1000, 1000), TCoordPoint(0, 0), TCoordPoint(9500, 5500), 5, 2);
    p->SearchName = search;
    return p;
}

// Groups "A" (3 papers) and "B" (2 papers).
void fillSearchList(TPaperList& list) {
    list.AddPaper(fixedWithSearch(u"A"_s, u"empty"_s, QString()));
    list.AddPaper(fixedWithSearch(u"A"_s, u"xy"_s, u"XY/AB12 / CD"_s));
    list.AddPaper(fixedWithSearch(u"A"_s, u"n"_s, u"EF34N"_s));
    list.AddPaper(fixedWithSearch(u"B"_s, u"gh"_s, u"GH56"_s));
    list.AddPaper(fixedWithSearch(u"B"_s, u"kana"_s, u"ラベル1"_s));
}

}  // namespace

TEST(PaperSearch, FindPaperTable) {
    TPaperList list;
    fillSearchList(list);
    struct Case {
        QString text;
        int group, paper;  // -1: not found
    } cases[] = {
        {u"AB12"_s, 0, 1},
        {u"ａｂ１２"_s, 0, 1},      // full-width letters and digits
        {u"ab12"_s, 0, 1},         // lower case
        {u"CD"_s, 0, 1},           // a field after blanks around "/"
        {u"XY"_s, 0, 1},
        {u"EF34"_s, 0, 2},         // pass 2: "N" appended
        {u"EF34N"_s, 0, 2},
        {u"GH56N"_s, 1, 0},        // pass 3: the "N" dropped
        {u"GH56Ｎ"_s, 1, 0},       // a full-width Ｎ as well
        {u" AB12"_s, -1, -1},      // the text is not trimmed
        {u"AB12 "_s, -1, -1},
        {u"AB"_s, -1, -1},         // fields match whole
        {u""_s, -1, -1},           // empty search names are never found
        {u"N"_s, -1, -1},          // nor through pass 2 or 3
        {u"　"_s, -1, -1},
        {u"ﾗﾍﾞﾙ1"_s, 1, 1},        // half-width katakana become full width
        {u"xy/ab12"_s, -1, -1},    // the text is one field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        int g = -1, p = -1;
        EXPECT_EQ(FindPaper(list, c.text, g, p), c.group >= 0);
        if (c.group >= 0) {
            EXPECT_EQ(g, c.group);
            EXPECT_EQ(p, c.paper);
        }
    }
    EXPECT_EQ(PaperNotFoundMessage(u" AB12"_s), u"品番「 AB12」は見つかりませんでした。"_s);
}

TEST(PaperSearch, TheFirstMatchInCatalogueOrderWins) {
    TPaperList list;
    list.AddPaper(fixedWithSearch(u"A"_s, u"first"_s, u"Q1N"_s));
    list.AddPaper(fixedWithSearch(u"B"_s, u"second"_s, u"Q1"_s));
    int g = -1, p = -1;
    // Pass 1 looks at every group before pass 2 adds the "N".
    ASSERT_TRUE(FindPaper(list, u"Q1"_s, g, p));
    EXPECT_EQ(g, 1);
    ASSERT_TRUE(FindPaper(list, u"Q1N"_s, g, p));
    EXPECT_EQ(g, 0);
}

TEST(PaperInfo, LinesOfEachKind) {
    auto a4 = MakeOne(u"A4"_s, u"単票"_s, 21000, 29700, TCoordRect(500, 500, 20500, 29200));
    auto fixed = MakeFixed(u"12面"_s, u"A4"_s, 21000, 29700, TCoordPoint(1860, 2145), TCoordPoint(0, 0), TCoordPoint(8640, 4235), 6, 2);
    auto free = MakeFree(u"CD"_s, u"CD"_s, 21000, 29700, {TLabelType(1000, 1000, 11700, 11700), TLabelType(1000, 15000, 11700, 11700), TLabelType(15000, 1000, 500, 8000)});
    const TPaperInfoLines one = PaperInfoLines(*a4);
    EXPECT_EQ(one.Count, 1);
    EXPECT_EQ(one.Values[0], u"縦 297.0 × 横 210.0 mm "_s);  // height first, a blank at the end
    const TPaperInfoLines rep = PaperInfoLines(*fixed);
    EXPECT_EQ(rep.Count, 3);
    EXPECT_EQ(rep.Values[1], u"縦 6 × 横 2 枚"_s);
    EXPECT_EQ(rep.Values[2], u"縦 42.4 × 横 86.4 mm"_s);  // 42.35 rounds to even
    const TPaperInfoLines fr = PaperInfoLines(*free);
    EXPECT_EQ(fr.Count, 2);
    EXPECT_EQ(fr.Values[1], u"ラベル面付け数 3 枚"_s);
    // Rounding to 0.1 mm, ties to even.
    for (auto [v, s] : {std::pair{4225, "42.2"}, {4235, "42.4"}, {4234, "42.3"}, {5, "0.0"}, {15, "0.2"}, {-1250, "-12.5"}})
        EXPECT_EQ(PaperInfoLength(v), QString::fromLatin1(s)) << v;
}

TEST(PaperChange, ReductionQuestionTable) {
    auto ten = MakeFixed(u"10"_s, u"A4"_s, 21000, 29700, TCoordPoint(0, 0), TCoordPoint(0, 0), TCoordPoint(10500, 5940), 5, 2);
    auto twelve = MakeFixed(u"12"_s, u"A4"_s, 21000, 29700, TCoordPoint(0, 0), TCoordPoint(0, 0), TCoordPoint(10500, 4950), 6, 2);
    auto fourteen = MakeFixed(u"14"_s, u"A4"_s, 21000, 29700, TCoordPoint(0, 0), TCoordPoint(0, 0), TCoordPoint(10500, 4242), 7, 2);
    struct Case {
        const TPaperType* paper;
        bool separate;
        int frontCards;
        bool asks;
    } cases[] = {
        {ten.get(), true, 12, true},        // 12 separate faces to 10 labels
        {ten.get(), false, 12, true},       // to one card for all
        {twelve.get(), true, 12, false},    // as many labels
        {fourteen.get(), true, 12, false},  // more labels
        {ten.get(), false, 1, false},       // a sheet with one card for all faces
        {ten.get(), true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper->Name.toStdString() + (c.separate ? " separate " : " shared ") + std::to_string(c.frontCards));
        EXPECT_EQ(PaperChangeDropsCards(*c.paper, c.separate, c.frontCards), c.asks);
    }
    EXPECT_EQ(PaperReductionQuestion(), u"用紙変更するとラベル面が減少します\r減少した部分のラベルデータは削除されます\rよろしいですか？"_s);
}

namespace {

// Records what the editor does to a selector.
struct TRecordingSelector : I_PaperListSelector {
    QStringList items;
    int index = -1;
    void Clear() override { items.clear(); index = -1; }
    void SetItemIndex(int i) override { index = i; }
    void Insert(int i, const QString& t, int32_t) override { items.insert(i < 0 ? items.size() : i, t); }
    void Delete(int i) override { items.removeAt(i); }
    void Put(int i, const QString& t, int32_t) override { items[i] = t; }
};

struct ListEditorTest : ::testing::Test {
    TPaperList list;
    std::shared_ptr<TRecordingSelector> groups = std::make_shared<TRecordingSelector>();
    std::shared_ptr<TRecordingSelector> papers = std::make_shared<TRecordingSelector>();
    std::unique_ptr<TPaperListEditor> editor;
    int changes = 0;
    void SetUp() override {
        fillSearchList(list);
        editor = std::make_unique<TPaperListEditor>(list, papers, groups);
        editor->OnChange = [this](TPaperListEditor&) { ++changes; };
    }
};

}  // namespace

TEST_F(ListEditorTest, FillSelectsTheFirstPaperOfTheFirstGroup) {
    editor->Fill();
    EXPECT_EQ(groups->items, (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(papers->items, (QStringList{u"empty"_s, u"xy"_s, u"n"_s}));
    EXPECT_EQ(groups->index, 0);
    EXPECT_EQ(papers->index, 0);
    EXPECT_EQ(editor->Selected(), &list.Groups(0).Papers(0));
    EXPECT_EQ(changes, 1);
}

TEST_F(ListEditorTest, SelectByNameSameAndDeselect) {
    editor->Fill();
    changes = 0;
    ASSERT_TRUE(editor->SelectByName(u"B"_s, u"kana"_s));
    EXPECT_EQ(papers->items, (QStringList{u"gh"_s, u"kana"_s}));
    EXPECT_EQ(groups->index, 1);
    EXPECT_EQ(papers->index, 1);
    EXPECT_EQ(editor->Selected()->Name, u"kana"_s);
    EXPECT_GE(changes, 1);
    // Already selected: true without a notification.
    changes = 0;
    EXPECT_TRUE(editor->SelectByName(u"B"_s, u"kana"_s));
    EXPECT_EQ(changes, 0);
    // Unknown names change nothing.
    EXPECT_FALSE(editor->SelectByName(u"B"_s, u"none"_s));
    EXPECT_FALSE(editor->SelectByName(u"b"_s, u"kana"_s));  // case-sensitive
    EXPECT_EQ(editor->Selected()->Name, u"kana"_s);
    // Same group and name but another layout is not the same paper.
    auto other = fixedWithSearch(u"A"_s, u"xy"_s, u"XY/AB12 / CD"_s);
    other->Rows = 4;
    EXPECT_FALSE(editor->SelectSame(*other));
    EXPECT_EQ(editor->Selected()->Name, u"kana"_s);
    other->Rows = 5;
    EXPECT_TRUE(editor->SelectSame(*other));
    EXPECT_EQ(editor->Selected(), &list.Groups(0).Papers(1));
    editor->Deselect();
    EXPECT_EQ(editor->Selected(), nullptr);
    EXPECT_TRUE(papers->items.isEmpty());
    EXPECT_EQ(groups->index, -1);
}

TEST_F(ListEditorTest, SetGroupIndexRefillsAndSetPaperIndexNotifies) {
    editor->Fill();
    changes = 0;
    editor->SetGroupIndex(0);  // unchanged: nothing
    EXPECT_EQ(changes, 0);
    editor->SetGroupIndex(1);
    EXPECT_EQ(papers->items, (QStringList{u"gh"_s, u"kana"_s}));
    EXPECT_EQ(editor->Selected()->Name, u"gh"_s);
    EXPECT_EQ(changes, 1);
    editor->SetPaperIndex(1);
    EXPECT_EQ(papers->index, 1);
    EXPECT_EQ(changes, 2);
    // An empty catalogue has no selection.
    TPaperList empty;
    TPaperListEditor e(empty, papers, groups);
    e.Fill();
    EXPECT_EQ(e.Selected(), nullptr);
}

TEST(PaperPreview, FitsThePaperIntoThePaintBox) {
    auto a4 = MakeOne(u"A4"_s, u"単票"_s, 21000, 29700, TCoordRect(1000, 2000, 20000, 28700));
    // Upright A4 in 233 × 265: height bound.
    TPaperPreviewFit f = PaperPreviewFit(*a4, false, 233, 265);
    ASSERT_TRUE(f.Valid);
    EXPECT_EQ(f.Height, 265);
    EXPECT_EQ(f.Width, static_cast<int>(265 / 297.0 * 210));
    EXPECT_EQ(f.Left, (233 - f.Width) / 2);
    EXPECT_EQ(f.Top, 0);
    // Turned: W and H exchanged, width bound.
    TPaperPreviewFit t = PaperPreviewFit(*a4, true, 233, 265);
    ASSERT_TRUE(t.Valid);
    EXPECT_EQ(t.Width, 233);
    EXPECT_EQ(t.Height, static_cast<int>(233 / 297.0 * 210));
    EXPECT_EQ(t.Top, (265 - t.Height) / 2);
    // The printable area turns with the paper: its left edge becomes the top 10 mm from the left.
    const QRect up = PreviewPrintArea(*a4, f, false);
    EXPECT_EQ(up.left(), f.Left + qRound(f.Scale * 10));
    const QRect turned = PreviewPrintArea(*a4, t, true);
    EXPECT_EQ(turned.left(), t.Left + static_cast<int>(std::nearbyint(t.Scale * 20)));
    EXPECT_EQ(turned.top(), t.Top + static_cast<int>(std::nearbyint(t.Scale * (210 - 200))));
    // A paper or a box without extent is never divided by.
    a4->Size = TCoordPoint(0, 29700);
    EXPECT_FALSE(PaperPreviewFit(*a4, false, 233, 265).Valid);
    a4->Size = TCoordPoint(21000, 29700);
    EXPECT_FALSE(PaperPreviewFit(*a4, false, 0, 265).Valid);
    EXPECT_FALSE(PaperPreviewFit(*a4, true, 233, 0).Valid);
}

TEST(PaperPreview, LabelRectanglesFollowTheGeometry) {
    auto p = MakeFixed(u"2x2"_s, u"A4"_s, 20000, 30000, TCoordPoint(1000, 2000), TCoordPoint(0, 0), TCoordPoint(9000, 13000), 2, 2);
    const TPaperPreviewFit f = PaperPreviewFit(*p, false, 200, 300);  // 1 pixel per mm
    ASSERT_DOUBLE_EQ(f.Scale, 1.0);
    EXPECT_EQ(PreviewLabelRect(*p, f, 0, false), QRect(10, 20, 90, 130));
    EXPECT_EQ(PreviewLabelRect(*p, f, 3, false), QRect(100, 150, 90, 130));
    // Turned, the top-left label lies at the bottom left.
    const TPaperPreviewFit t = PaperPreviewFit(*p, true, 300, 200);
    EXPECT_EQ(PreviewLabelRect(*p, t, 0, true), QRect(20, 100, 130, 90));
}

TEST(PaperEnv, RemembersTheLastPaper) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"s.ini"_s);
    {
        QSettings s(file, QSettings::IniFormat);
        TEnvPaperExt ext;
        ext.LoadSettings(s);
        EXPECT_TRUE(ext.DefaultPaperGroup.isEmpty());
        ext.DefaultPaperGroup = u"A4 ラベル"_s;
        ext.DefaultPaperName = u"MB-2112 A4 12面"_s;
        ext.SaveSettings(s);
    }
    QSettings s(file, QSettings::IniFormat);
    TEnvPaperExt ext;
    ext.LoadSettings(s);
    EXPECT_EQ(ext.DefaultPaperGroup, u"A4 ラベル"_s);
    EXPECT_EQ(ext.DefaultPaperName, u"MB-2112 A4 12面"_s);
}

// ---------------------------------------------------------------------------------------------
// Search-name CSV

TEST(SearchNameCsv, ParseTable) {
    struct Case {
        QString line;
        QStringList fields;
    } cases[] = {
        {u"A,B,C"_s, {u"A"_s, u"B"_s, u"C"_s}},
        {u"\"A\",\"B,1\",\"C\"\"D\""_s, {u"A"_s, u"B,1"_s, u"C\"D"_s}},
        {u" \"A\" ,　B　,"_s, {u"A"_s, u"B"_s, u""_s}},
        {u"\"\",x"_s, {u""_s, u"x"_s}},
        {u""_s, {u""_s}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCsvLine(c.line), c.fields) << c.line.toStdString();
}

TEST(SearchNameCsv, ExportDoublesQuotesAndImportReadsItBack) {
    QTemporaryDir dir;
    TPaperList c0, c1;
    c0.AddPaper(fixedWithSearch(u"A4 ラベル"_s, u"MB-1 \"特\" 12面"_s, u"MB-1/MB1"_s));
    c0.AddPaper(fixedWithSearch(u"A4 ラベル"_s, u"MB-2, 10面"_s, QString()));
    c0.AddPaper(fixedWithSearch(u"名刺"_s, u"MB-3"_s, u"MB-3"_s));
    c1.AddPaper(fixedWithSearch(u"宛名"_s, u"MB-1 \"特\" 12面"_s, u"MB-1/MB1"_s));
    c1.AddPaper(fixedWithSearch(u"表示"_s, u"ＭＢ-３"_s, u"MB-3"_s));
    const QByteArray bytes = ExportSearchNames(c0);
    EXPECT_EQ(bytes, cp932::Encode(u"\"グループ名\",\"用紙名\",\"検索用用紙名\"\r\n"
                                   u"\"A4 ラベル\",\"MB-1 \"\"特\"\" 12面\",\"MB-1/MB1\"\r\n"
                                   u"\"A4 ラベル\",\"MB-2, 10面\",\"\"\r\n"
                                   u"\"名刺\",\"MB-3\",\"MB-3\"\r\n"_s));
    ExportSearchNameFiles(c0, c1, dir.path());
    ASSERT_TRUE(QFile::exists(dir.filePath(u"PPRTEXT_0.CSV"_s)));
    ASSERT_TRUE(QFile::exists(dir.filePath(u"PPRTEXT_1.CSV"_s)));

    // The maintainer edits the export: new search names, matched back by group and name.
    QString edited = cp932::Decode(bytes);
    edited.replace(u"\"MB-1/MB1\""_s, u"\"MB-1/MB1/MB-1N\""_s).replace(u"\"MB-2, 10面\",\"\""_s, u"\"MB-2, 10面\",\"MB-2\""_s);
    {
        QFile f(dir.filePath(u"PPRTEXT.CSV"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::Encode(edited));
    }
    ImportSearchNameFiles(c0, c1, dir.path());
    EXPECT_EQ(c0.Groups(0).Papers(0).SearchName, u"MB-1/MB1/MB-1N"_s);
    EXPECT_EQ(c0.Groups(0).Papers(1).SearchName, u"MB-2"_s);
    EXPECT_EQ(c0.Groups(1).Papers(0).SearchName, u"MB-3"_s);
    // Catalogue 1 matches names alone, also in another width.
    EXPECT_EQ(c1.Groups(0).Papers(0).SearchName, u"MB-1/MB1/MB-1N"_s);
    EXPECT_EQ(c1.Groups(1).Papers(0).SearchName, u"MB-3"_s);
    // Both catalogues were written and read back with the new names.
    for (int n = 0; n < 2; ++n) {
        TPaperList back;
        TPaperHeader h = TPaperHeader::Standard();
        back.LoadFromFile(PaperCatalogPath(n, dir.path()), h, false);
        EXPECT_EQ(back.Groups(0).Papers(0).SearchName, u"MB-1/MB1/MB-1N"_s) << n;
    }
    // Without PPRTEXT.CSV each catalogue reads its own export.
    ASSERT_TRUE(QFile::remove(dir.filePath(u"PPRTEXT.CSV"_s)));
    c0.Groups(0).Papers(0).SearchName = u"changed"_s;
    ExportSearchNameFiles(c0, c1, dir.path());
    c0.Groups(0).Papers(0).SearchName.clear();
    ImportSearchNameFiles(c0, c1, dir.path());
    EXPECT_EQ(c0.Groups(0).Papers(0).SearchName, u"changed"_s);
    EXPECT_EQ(c1.Groups(0).Papers(0).SearchName, u"MB-1/MB1/MB-1N"_s);
}

TEST(SearchNameCsv, ImportNeverRewritesACatalogueReadOnlyInPart) {
    QTemporaryDir dir;
    // A catalogue file with an undecodable byte in a paper name.
    TPaperList good;
    good.AddPaper(fixedWithSearch(u"G"_s, u"PQZ"_s, u"S"_s));
    QByteArray damaged = good.SaveToBytes(TPaperHeader::Standard());
    const qsizetype at = damaged.indexOf("PQZ");
    ASSERT_GT(at, 0);
    damaged[at] = '\x85';  // 0x85 0x40: a code CP932 does not assign
    damaged[at + 1] = '\x40';
    const QString path0 = PaperCatalogPath(0, dir.path());
    {
        QFile f(path0);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    TPaperList c0, c1;
    TPaperHeader h = TPaperHeader::Standard();
    c0.LoadFromFile(path0, h, false);
    ASSERT_GT(c0.DecodeErrors(), 0);
    c1.AddPaper(fixedWithSearch(u"G"_s, u"Q"_s, u"S"_s));
    {
        QFile f(dir.filePath(u"PPRTEXT.CSV"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"G\",\"Q\",\"NEW\"\r\n");
    }
    EXPECT_NE(ErrorOf([&] { ImportSearchNameFiles(c0, c1, dir.path()); }), u"<no exception>"_s);
    QFile f(path0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
    EXPECT_FALSE(QFile::exists(PaperCatalogPath(1, dir.path())));
    EXPECT_EQ(c1.Groups(0).Papers(0).SearchName, u"S"_s);  // nothing applied either
    // A missing CSV is an error, too, and writes nothing.
    TPaperList a, b;
    QTemporaryDir empty;
    EXPECT_NE(ErrorOf([&] { ImportSearchNameFiles(a, b, empty.path()); }), u"<no exception>"_s);
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::Files).isEmpty());
}
