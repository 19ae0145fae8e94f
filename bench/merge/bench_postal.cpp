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

// n addresses made from random entries of the dictionary, written in several ways.
const std::vector<std::pair<QString, QString>>& addresses(int n = 10000) {
    static const std::vector<std::pair<QString, QString>> list = [n] {
        std::vector<std::pair<QString, QString>> out;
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
            out.emplace_back(address, code);
        }
        return out;
    }();
    return list;
}

int64_t lookupAll(TYubinDictionary& dict) {
    TYubin7 y(dict);
    int64_t found = 0;
    for (const auto& [address, code] : addresses()) {
        found += !y.FindZip7(address, code).isEmpty();
        found += !y.CustomerBarcodeData(address, code).isEmpty();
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
    lookupAll(dict);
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
