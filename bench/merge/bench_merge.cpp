// Opening a text table of an address list and querying it the way merge printing does.

#include "merge/DBEngine.h"
#include "merge/MemoryDB.h"
#include "merge/PutinInfo.h"
#include "merge/TextTable.h"

#include "foundation/Codec.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// n rows of an address list in CP932: number, name, kana, age, postal code, address.
QByteArray addressList(int n) {
    const QString family = QStringLiteral(u"山田佐藤鈴木高橋田中伊藤渡辺中村小林加藤吉田山本");
    const QString given = QStringLiteral(u"太郎花子一郎次郎三郎幸子恵美健二");
    const QString kana = QStringLiteral(u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ");
    // The fixed seed makes a build produce the same table on every run, so timings can be compared
    // between runs.
    std::mt19937 rng(42);
    QString text = QStringLiteral(u"番号,名前,カナ,年齢,郵便番号,住所\r\n");
    for (int i = 0; i < n; ++i) {
        // Draws len single characters with repetition, the remainder keeping each index inside s.
        // Names are therefore mixed from single characters, not from whole surnames.
        auto pick = [&](const QString& s, int len) {
            QString out;
            for (int k = 0; k < len; ++k) out += s[static_cast<qsizetype>(rng() % s.size())];
            return out;
        };
        // Each arg call fills the lowest-numbered markers still left, so the calls must stay in
        // column order; the two-string call fills %2 and %3 together. Ages run from 18 to 77, and
        // the postal code is padded to seven digits, so 1234 becomes 0001234.
        text += QStringLiteral(u"%1,%2,%3,%4,%5,\"東京都千代田区%6-%7\"\r\n")
                    .arg(i + 1)
                    .arg(pick(family, 2) + pick(given, 2), pick(kana, 6))
                    .arg(18 + rng() % 60)
                    .arg(QStringLiteral("%1").arg(rng() % 10000000, 7, 10, QLatin1Char('0')))
                    .arg(rng() % 9 + 1)
                    .arg(rng() % 30 + 1);
    }
    return cp932::Encode(text);
}

// Owns the temporary folder holding the table. The folder is deleted with the fixture, so each
// benchmark declares the fixture before any connection or merge information that reads from it.
struct TFixture {
    QTemporaryDir dir;
    explicit TFixture(int rows) {
        // The file is closed when f goes out of scope at the end of the constructor, so the rows
        // are on disk before a connection looks for them.
        QFile f(dir.filePath(QStringLiteral("ADDR.CSV")));
        f.open(QIODevice::WriteOnly);
        f.write(addressList(rows));
    }
    // The location is the folder, and the table is later named by its file name. Each call makes a
    // new connection.
    std::unique_ptr<IDbConnection> open() const {
        TConnectParams p;
        p.Location = dir.path();
        return OpenDbConnection(p);
    }
};

void BM_OpenTable(benchmark::State& state) {
    TFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Connecting anew in each pass keeps the previous pass's connection from serving the
        // table; writing the file stays outside the timing.
        auto db = fixture.open();
        auto ds = db->OpenTable(QStringLiteral("ADDR.CSV"));
        benchmark::DoNotOptimize(ds->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QueryLikeBetweenOrderBy(benchmark::State& state) {
    TFixture fixture(static_cast<int>(state.range(0)));
    auto db = fixture.open();
    db->OpenTable(QStringLiteral("ADDR.CSV"));  // loaded once, as while a sheet is open
    const QStringList sql = {QStringLiteral("SELECT * FROM [ADDR.CSV]"), QStringLiteral("WHERE"),
                             QStringLiteral(u"(([ADDR.CSV].[名前] LIKE :Param0))"), QStringLiteral("AND"),
                             QStringLiteral(u"(([ADDR.CSV].[年齢] BETWEEN :Param1 AND :Param2))"),
                             QStringLiteral(u"ORDER BY [ADDR.CSV].[カナ]"), QStringLiteral(";")};
    // 山 is 2 of the 24 family characters and two are drawn, so about 16% of names contain it. Ages
    // 20 to 60 are 41 of the 60 possible values, so roughly 1,090 of 10,000 rows pass both
    // conditions.
    const TParams params = {{QStringLiteral("Param0"), ftString, QStringLiteral(u"%山%")},
                            {QStringLiteral("Param1"), ftInteger, qlonglong{20}},
                            {QStringLiteral("Param2"), ftInteger, qlonglong{60}}};
    for (auto _ : state) {
        auto ds = db->OpenQuery(sql, params);
        benchmark::DoNotOptimize(ds->RecordCount());
    }
}
BENCHMARK(BM_QueryLikeBetweenOrderBy)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SortAllByName(benchmark::State& state) {
    TFixture fixture(static_cast<int>(state.range(0)));
    auto db = fixture.open();
    db->OpenTable(QStringLiteral("ADDR.CSV"));
    for (auto _ : state) {
        // Without a WHERE clause every row takes part in the sort; カナ decides only between equal
        // names.
        auto ds = db->OpenQuery({QStringLiteral(u"SELECT * FROM [ADDR.CSV] ORDER BY [名前], [カナ]")}, {});
        benchmark::DoNotOptimize(ds->RecordCount());
    }
}
BENCHMARK(BM_SortAllByName)->Arg(10000)->Unit(benchmark::kMillisecond);

// The merge information of a sheet over the list, each record used 年齢 times (about 48 on average).
std::unique_ptr<TPutinInfo> mergeInfo(const TFixture& fixture) {
    auto info = std::make_unique<TPutinInfo>();
    info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), fixture.dir.path());
    auto sql = std::make_unique<TEasySQL>();
    sql->tableName = QStringLiteral("ADDR.CSV");
    // Needs the database opened above and the table name already set, and runs before the database
    // is made inactive.
    sql->ReadFields(*info->database);
    info->sql = std::move(sql);
    info->countField = QStringLiteral(u"年齢");
    info->database->SetActive(false);
    return info;
}

void BM_PutinInfoOpenWithCountField(benchmark::State& state) {
    TFixture fixture(static_cast<int>(state.range(0)));
    auto info = mergeInfo(fixture);
    for (auto _ : state) {
        QString message;
        info->Open(message);
        benchmark::DoNotOptimize(info->RecordCount());
        // Closing inside the loop makes the next pass open from the closed state again.
        info->Close();
    }
    // Counts table rows, not the labels they expand to.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PutinInfoOpenWithCountField)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every label of the run in order, as printing asks: position → record, move, field text.
void BM_PutinInfoFieldTextPerLabel(benchmark::State& state) {
    TFixture fixture(static_cast<int>(state.range(0)));
    auto info = mergeInfo(fixture);
    QString message;
    info->Open(message);
    // The count includes the repeats: ages average 47.5, so 10,000 rows give about 475,000 labels,
    // and positions run from 0 to labels - 1.
    const int64_t labels = info->RecordCount();
    QStringList lines;
    for (auto _ : state) {
        for (int64_t i = 0; i < labels; ++i) {
            info->SetDataIndex(i);
            info->GetFieldText(QStringLiteral(u"名前"), lines);
        }
    }
    // The rate here is per label, so it can't be compared directly with the per-row rate of the
    // open benchmark.
    state.SetItemsProcessed(state.iterations() * labels);
}
BENCHMARK(BM_PutinInfoFieldTextPerLabel)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
