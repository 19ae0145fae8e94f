// The .xls reader on workbooks written record by record here: what each cell record gives,
// strings that go on in CONTINUE records, both kinds of compound-file storage, and damage.

#include "XlsFixture.h"

#include "merge/DBEngine.h"
#include "merge/SpreadsheetTable.h"
#include "merge/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace fixture;

namespace {

TXlsBuilder sampleBook() {
    TXlsBuilder b;
    b.Date1904 = true;
    b.Formats = {{7, QStringLiteral(u"\"\\\"#,##0")}, {170, QStringLiteral("yyyy/m/d")}};
    // Cell formats: 0 General, 1 built-in currency 7, 2 the date format, 3 built-in time 20.
    b.XfFormats = {0, 7, 170, 20};
    b.Strings = {QStringLiteral(u"番号"), QStringLiteral(u"名前"), QStringLiteral(u"会費"), QStringLiteral(u"日付"),
                 QStringLiteral(u"会員"), QStringLiteral(u"計算"), QStringLiteral(u"時刻"), QStringLiteral(u"山田太郎"),
                 // Long enough to go on in a CONTINUE record, where it changes from one byte per
                 // character to two.
                 QString(8200, QLatin1Char('a')) + QStringLiteral(u"漢字で続く")};
    b.SplitStringsAt = 8216;
    auto& s = b.Sheets.emplace_back();
    s.Name = QStringLiteral(u"名簿");
    s.Records = {
        TXlsBuilder::LabelSst(0, 0, 0, 0), TXlsBuilder::LabelSst(0, 1, 0, 1), TXlsBuilder::LabelSst(0, 2, 0, 2),
        TXlsBuilder::LabelSst(0, 3, 0, 3), TXlsBuilder::LabelSst(0, 4, 0, 4), TXlsBuilder::LabelSst(0, 5, 0, 5),
        TXlsBuilder::LabelSst(0, 6, 0, 6),
        // Row 1: an RK whole number, a name, an RK hundredth in currency, a date, true, a formula
        // with a text result (a shared-formula record comes between), a time.
        TXlsBuilder::Rk(1, 0, 0, (uint32_t(-5) << 2) | 2), TXlsBuilder::LabelSst(1, 1, 0, 7),
        TXlsBuilder::Rk(1, 2, 1, (150000u << 2) | 3), TXlsBuilder::Number(1, 3, 2, 0), TXlsBuilder::BoolErr(1, 4, 0, 1, false),
        TXlsBuilder::FormulaText(1, 5, 0), TXlsBuilder::Record(0x04BC, QByteArray(8, '\0')), TXlsBuilder::String(QStringLiteral(u"結果")),
        TXlsBuilder::Number(1, 6, 3, 0.5),
        // Row 2: a NUMBER, a long SST string, MULRK over currency and date, false, a formula
        // with a number result, an error (no value).
        TXlsBuilder::Number(2, 0, 0, 12), TXlsBuilder::LabelSst(2, 1, 0, 8),
        TXlsBuilder::MulRk(2, 2, {{1, (300u << 2) | 2}, {2, (366u << 2) | 2}}), TXlsBuilder::BoolErr(2, 4, 0, 0, false),
        TXlsBuilder::FormulaNumber(2, 5, 0, 2.5), TXlsBuilder::BoolErr(2, 6, 3, 0x2A, true),
        // A chart inside the sheet is a substream of its own: its cells are not the sheet's.
        TXlsBuilder::Record(0x0809, TXlsBuilder::BofData(0x0020)), TXlsBuilder::Number(9, 9, 0, 99), TXlsBuilder::Record(0x000A, {}),
        // Row 3: a formula with a truth-value result and a LABEL in two-byte characters.
        TXlsBuilder::FormulaBool(3, 4, 0, true), TXlsBuilder::Label(3, 1, 0, QStringLiteral(u"佐藤①子")),
    };
    auto& chart = b.Sheets.emplace_back();
    chart.Name = QStringLiteral(u"グラフ");
    chart.Kind = 2;  // a chart sheet is no table
    return b;
}

class XlsReader : public ::testing::TestWithParam<bool> {};

TEST_P(XlsReader, CellRecordsGiveTheirValuesTypesAndFormats) {
    // Both storages: a stream of whole sectors and one in the mini stream (a small workbook).
    TXlsBuilder b = sampleBook();
    b.MiniStream = GetParam();
    if (b.MiniStream) b.Strings.back() = QStringLiteral(u"短い文字列");
    const QByteArray file = b.Bytes();
    ASSERT_EQ(file.size() < 8192, b.MiniStream) << file.size();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral(u"名簿.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    TConnectParams p;
    p.Kind = TDatabaseKind::Excel;
    p.Location = path;
    auto db = OpenDbConnection(p);
    EXPECT_EQ(db->TableNames(), QStringList{QStringLiteral(u"名簿$")});
    auto ds = db->OpenTable(QStringLiteral(u"名簿$"));
    const std::vector<std::pair<QString, int>> fields = {{QStringLiteral(u"番号"), ftInteger}, {QStringLiteral(u"名前"), b.MiniStream ? ftString : ftMemo},
                                                        {QStringLiteral(u"会費"), ftCurrency}, {QStringLiteral(u"日付"), ftDate},
                                                        {QStringLiteral(u"会員"), ftBoolean},  {QStringLiteral(u"計算"), ftString},
                                                        {QStringLiteral(u"時刻"), ftTime}};
    ASSERT_EQ(ds->FieldCount(), static_cast<int>(fields.size()));
    for (int i = 0; i < ds->FieldCount(); ++i) {
        EXPECT_EQ(ds->Field(i).Name, fields[static_cast<size_t>(i)].first);
        EXPECT_EQ(ds->Field(i).Type, fields[static_cast<size_t>(i)].second) << ds->Field(i).Name.toStdString();
    }
    ASSERT_EQ(ds->RecordCount(), 3);
    const QStringList rows[] = {
        // 1904 dates: day 0 is 1904-01-01; a time of format 20 shows as a time.
        {QStringLiteral("-5"), QStringLiteral(u"山田太郎"), QStringLiteral(u"¥1,500"), QStringLiteral("04/01/01"), QStringLiteral("True"),
         QStringLiteral(u"結果"), QStringLiteral("12:00:00")},
        {QStringLiteral("12"), b.Strings.back(), QStringLiteral(u"¥300"), QStringLiteral("05/01/01"), QStringLiteral("False"),
         QStringLiteral("2.5"), QString()},
        {QString(), QStringLiteral(u"佐藤①子"), QString(), QString(), QStringLiteral("True"), QString(), QString()},
    };
    ds->First();
    for (const QStringList& row : rows) {
        ASSERT_FALSE(ds->Eof());
        for (int i = 0; i < ds->FieldCount(); ++i)
            EXPECT_EQ(ds->DisplayText(i), row[i]) << "row " << ds->RecNo() << " field " << ds->Field(i).Name.toStdString();
        ds->Next();
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, XlsReader, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("MiniStream") : std::string("Sectors"); });

QString messageOf(const QByteArray& file) {
    TWorkbook book;
    try {
        if (!ReadXlsBytes(file, QStringLiteral("T.xls"), book)) return QStringLiteral("(not BIFF8)");
    } catch (const EDBEngineError& e) {
        return e.Message();
    }
    return {};
}

TEST(XlsReaderFaults, DamageIsAMessageAndOlderWorkbooksAreLeftToTheFallback) {
    const QString broken = QStringLiteral(u"「T.xls」はExcelのファイルではないか、壊れています");
    const QByteArray good = sampleBook().Bytes();
    ASSERT_EQ(messageOf(good), QString());

    struct TCase {
        const char* What;
        std::function<QByteArray()> Make;
        QString Message;
    };
    auto patched = [&](qsizetype at, QByteArray bytes) {
        QByteArray f = good;
        f.replace(at, bytes.size(), bytes);
        return f;
    };
    auto le32 = [](uint32_t v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const std::vector<TCase> cases = {
        {"not a compound file", [] { return QByteArray("PK\x03\x04 not a workbook"); }, QStringLiteral("(not BIFF8)")},
        {"cut inside the sectors", [&] { return good.left(good.size() - 700); }, broken},
        {"the first FAT sector past the end", [&] { return patched(0x4C, le32(0x00FFFFFF)); }, broken},
        {"a sector size of 2^20", [&] { return patched(0x1E, QByteArray("\x14\x00", 2)); }, broken},
        {"the stream size past the file", [&] {
             TXlsBuilder b = sampleBook();
             b.StreamSizeOverride = 0x3FFFFFFF;
             return b.Bytes();
         }, broken},
        {"a FAT chain that loops", [&] {
             TXlsBuilder b = sampleBook();
             b.LoopChain = true;
             return b.Bytes();
         }, broken},
        {"a shared-string index past the table", [&] {
             TXlsBuilder b = sampleBook();
             b.Sheets[0].Records.push_back(TXlsBuilder::LabelSst(5, 0, 0, 1000));
             return b.Bytes();
         }, broken},
        {"a record longer than the stream", [&] {
             TXlsBuilder b = sampleBook();
             b.Sheets.pop_back();
             b.OmitSheetEof = true;
             b.Sheets[0].Records.push_back(QByteArray("\x03\x02\x40\x00" "abcd", 8));
             return b.Bytes();
         }, broken},
        {"a sheet that never ends", [&] {
             TXlsBuilder b = sampleBook();
             b.OmitSheetEof = true;
             return b.Bytes();
         }, broken},
        {"one value far down and to the right (the table would hold every cell up to it)", [&] {
             TXlsBuilder b = sampleBook();
             b.Sheets[0].Records.push_back(TXlsBuilder::Number(65535, 255, 0, 1));
             return b.Bytes();
         }, QStringLiteral(u"シート「名簿」は大きすぎて読み込めません")},
        {"encrypted", [&] {
             TXlsBuilder b = sampleBook();
             b.Encrypted = true;
             return b.Bytes();
         }, QStringLiteral(u"「T.xls」は暗号化されているため読み込めません")},
        {"an Excel 5 workbook", [&] {
             TXlsBuilder b = sampleBook();
             b.Biff5 = true;
             return b.Bytes();
         }, QStringLiteral("(not BIFF8)")},
    };
    for (const TCase& c : cases) EXPECT_EQ(messageOf(c.Make()), c.Message) << c.What;
}

}  // namespace
