// The postal-code dictionary as merge printing uses it: FindZip7 and CustomerBarcodeData for
// every address of a list. "Cold" opens the dictionary and looks every address up once;
// "warm" repeats the lookups on an open dictionary whose answers are already memorised.
// Besides the benchmarks it prints the dictionary's size on disk.

#include "merge/Yubin7.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

struct TAddress {
    QString address, code;
    QString zip7;  // the code of the entry it was made from, when that entry has no condition
};

// n addresses made from random entries of the dictionary, written in several ways.
const std::vector<TAddress>& addresses(int n = 10000) {
    static const std::vector<TAddress> list = [n] {
        std::vector<TAddress> out;
        TYubinDictionary dict;
        std::mt19937 rng(2023);
        const QStringList prefs{QStringLiteral(u"北海道"), QStringLiteral(u"東京都"), QStringLiteral(u"大阪府"),
                                QStringLiteral(u"愛知県"), QStringLiteral(u"福岡県"), QStringLiteral(u"宮城県"),
                                QStringLiteral(u"広島県"), QStringLiteral(u"沖縄県"), QStringLiteral(u"長野県"),
                                QStringLiteral(u"神奈川県")};
        std::vector<TYubinDictionary::TEntry> entries;
        for (const QString& p : prefs) {
            auto e = dict.Lookup(TYubinDictionary::iTodoufuken, {p}, TYubinDictionary::TRange::Exact);
            entries.insert(entries.end(), e.begin(), e.end());
        }
        while (int(out.size()) < n && !entries.empty()) {
            const auto& e = entries[rng() % entries.size()];
            if (e.Cyouiki == u"以下に掲載がない場合") continue;
            const int a = int(rng() % 9 + 1), b = int(rng() % 30 + 1), c = int(rng() % 20 + 1);
            QString address;
            QString code;
            switch (out.size() % 4) {
            case 0: address = e.Todoufuken + e.Shikucyouson + e.Cyouiki + QStringLiteral(u"%1丁目%2番%3号").arg(a).arg(b).arg(c); break;
            case 1: address = e.Todoufuken + e.Shikucyouson + e.Cyouiki + QStringLiteral("%1-%2-%3").arg(a).arg(b).arg(c); break;
            case 2: address = e.Shikucyouson + e.Cyouiki + QStringLiteral("%1-%2").arg(a).arg(b); code = e.ZIP7.left(3); break;
            default: address = e.Todoufuken + e.Shikucyouson + e.Cyouiki + QStringLiteral(u"%1番地の%2").arg(b).arg(c); break;
            }
            out.push_back({address, code, e.Banchi.isEmpty() ? e.ZIP7 : QString()});
        }
        return out;
    }();
    return list;
}

// Looks every address up; counts the codes found and those equal to their entry's code.
int64_t lookupAll(TYubinDictionary& dict, int64_t* right = nullptr, int64_t* checked = nullptr) {
    TYubin7 y(dict);
    int64_t found = 0;
    for (const TAddress& a : addresses()) {
        const QString zip = y.FindZip7(a.address, a.code);
        found += !zip.isEmpty();
        found += !y.CustomerBarcodeData(a.address, a.code).isEmpty();
        if (right && !a.zip7.isEmpty()) {
            ++*checked;
            *right += zip == a.zip7;
        }
    }
    return found;
}

void BM_OpenDictionary(benchmark::State& state) {
    for (auto _ : state) {
        TYubinDictionary dict;
        benchmark::DoNotOptimize(dict.IsOpen());
    }
}
BENCHMARK(BM_OpenDictionary)->Unit(benchmark::kMillisecond);

void BM_Cold(benchmark::State& state) {
    addresses();
    int64_t found = 0;
    for (auto _ : state) {
        TYubinDictionary dict;
        found = lookupAll(dict);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(addresses().size()));
    state.counters["found"] = double(found);
}
BENCHMARK(BM_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Warm(benchmark::State& state) {
    TYubinDictionary dict;
    int64_t right = 0, checked = 0;
    lookupAll(dict, &right, &checked);
    state.counters["right"] = double(right) / double(checked);
    const int64_t before = dict.QueryCount();
    int64_t found = 0;
    for (auto _ : state) found = lookupAll(dict);
    state.SetItemsProcessed(state.iterations() * int64_t(addresses().size()));
    state.counters["found"] = double(found);
    state.counters["queries"] = double(dict.QueryCount() - before) / double(state.iterations());
}
BENCHMARK(BM_Warm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::printf("dictionary %s: %lld bytes\n", qPrintable(TYubinDictionary::DefaultPath()),
                static_cast<long long>(QFileInfo(TYubinDictionary::DefaultPath()).size()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
