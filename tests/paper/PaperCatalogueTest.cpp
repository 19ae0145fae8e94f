// Walks the paper catalogues the build made (PAPER0.PPR by product, PAPER1.PPR by use): every
// paper loads and is laid out soundly, product numbers are unique, and the use catalogue only
// lists papers of the product catalogue, apart from the few it means to have alone.

#include "PaperTestUtil.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

#ifdef MB_DATA_DIR

namespace {

// Papers of the use catalogue that are not our products (the post office's own postcards).
const QStringList kUseCatalogueOnly = {u"郵便ハガキ（日本郵便）100×148mm"_s, u"往復ハガキ（日本郵便）148×200mm"_s};

// Two capitals, a hyphen, four digits and at most one capital after them. The anchors make the
// whole string count, so extra text on either side fails.
const QRegularExpression kProductNumber(u"^[A-Z]{2}-[0-9]{4}[A-Z]?$"_s);

struct Catalogue {
    TPaperList list;
    TPaperHeader header = TPaperHeader::Standard();
    // Points into list, so these are valid only while the Catalogue lives and its list is left
    // unchanged.
    std::vector<const TPaperType*> papers;
};

// Returned by pointer so that the list stays in one place and the addresses collected from it
// remain good.
std::unique_ptr<Catalogue> load(int n) {
    auto c = std::make_unique<Catalogue>();
    c->list.LoadFromFile(PaperCatalogPath(n), c->header, false);
    // Group by group, then by place in the group. The test of the tool's listing compares line by
    // line in this same order.
    for (int g = 0; g < c->list.GroupCount(); ++g)
        for (int i = 0; i < c->list.Groups(g).Count(); ++i) c->papers.push_back(&c->list.Groups(g).Papers(i));
    return c;
}

// The part of the name before the first space; a name without a space comes back whole.
QString productNumber(const TPaperType& p) { return p.Name.section(u' ', 0, 0); }

// Left, top, right and bottom in 0.01 mm. Right and bottom are the edges themselves, so two labels
// that touch share a value.
struct Rect {
    int64_t l, t, r, b;
};

Rect labelRect(const TPaperType& p, int i) {
    TLabelGeometry g;
    p.GetLabelGeometry(i, kPaperUpright, g, 0, false);
    // Widened before the addition, so that a bad position or size gives a large edge which the
    // tests can report, not an overflow.
    return {g.X, g.Y, int64_t(g.X) + g.Width, int64_t(g.Y) + g.Height};
}

// A layout that fills the sheet: no gaps and at most 0.5 mm left at the edges.
bool isNoCut(const TFixedPaperType& f) {
    // Only the left and top margins are looked at. For the other two edges this relies on the
    // centring check in EveryPaperIsLaidOutSoundly, which lets opposite margins differ by 10 at
    // most.
    return f.Gap == TCoordPoint(0, 0) && f.Margin.X.Value <= 50 && f.Margin.Y.Value <= 50;
}

}  // namespace

TEST(PaperCatalogue, TheBuiltFilesAreTheProgramFoldersCatalogues) {
    // Both paths are normalised first, so a trailing slash or a dot segment makes no difference.
    EXPECT_EQ(QDir::cleanPath(ProgramDataFolder()), QDir::cleanPath(QStringLiteral(MB_DATA_DIR)));
    for (int n : {0, 1}) {
        auto c = load(n);
        EXPECT_EQ(c->header.Signature, QByteArray("VDR-PP")) << "a binary file, not the text source";
        EXPECT_EQ(c->header.Version, 100);
        // A lower bound, so papers can be added without touching this test.
        EXPECT_GE(c->papers.size(), 150u) << n;
        EXPECT_EQ(c->list.DecodeErrors(), 0);
    }
}

TEST(PaperCatalogue, EveryPaperIsLaidOutSoundly) {
    for (int n : {0, 1}) {
        auto c = load(n);
        for (const TPaperType* p : c->papers) {
            const std::string name = p->Name.toStdString();
            const int64_t w = p->Size.X.Value, h = p->Size.Y.Value;
            ASSERT_GE(p->LabelCount(), 1) << name;
            std::vector<Rect> rects;
            for (int i = 0; i < p->LabelCount(); ++i) {
                const Rect r = labelRect(*p, i);
                // An edge may lie exactly on the edge of the paper, as in a layout without
                // margins, but a label without width or height fails.
                EXPECT_TRUE(r.l >= 0 && r.t >= 0 && r.r <= w && r.b <= h && r.l < r.r && r.t < r.b)
                    << name << ": label " << i + 1 << " outside the paper";
                rects.push_back(r);
            }
            // Starting j at i + 1 compares each pair once and no label with itself.
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    const Rect &a = rects[i], &b = rects[j];
                    // Two labels overlap only if they share some extent both across and down. The
                    // strict comparison lets neighbours touch: labels from 500 to 10500 and from
                    // 10500 to 20500 give 10500 < 10500, which is false.
                    EXPECT_FALSE(std::max(a.l, b.l) < std::min(a.r, b.r) && std::max(a.t, b.t) < std::min(a.b, b.b))
                        << name << ": labels " << i + 1 << " and " << j + 1 << " overlap";
                }
            if (const auto* f = dynamic_cast<const TFixedPaperType*>(p)) {
                // The right and bottom margins are what is left; the layouts are centred.
                const int64_t right = w - f->Margin.X.Value - int64_t(f->Columns) * f->LabelSize.X.Value -
                                      int64_t(f->Columns - 1) * f->Gap.X.Value;
                const int64_t bottom = h - f->Margin.Y.Value - int64_t(f->Rows) * f->LabelSize.Y.Value -
                                       int64_t(f->Rows - 1) * f->Gap.Y.Value;
                // 10 units are 0.1 mm, which leaves room for rounding when the spare space does
                // not divide evenly.
                EXPECT_LE(std::abs(right - f->Margin.X.Value), 10) << name << ": left and right margins differ";
                EXPECT_LE(std::abs(bottom - f->Margin.Y.Value), 10) << name << ": top and bottom margins differ";
                // The wording of the name must agree with the layout. A paper with neither word in
                // its name is not checked for this.
                if (p->Name.contains(u"ノーカット"_s)) {
                    EXPECT_TRUE(isNoCut(*f)) << name;
                }
                if (p->Name.contains(u"余白付き"_s)) {
                    EXPECT_FALSE(isNoCut(*f)) << name;
                }
            }
            if (const auto* o = dynamic_cast<const TOnePaperType*>(p)) {
                const TCoordRect& a = o->PrintArea;
                // The print area may reach the edges of the sheet but must not be empty.
                EXPECT_TRUE(a.Left().Value >= 0 && a.Top().Value >= 0 && a.Right().Value <= w && a.Bottom().Value <= h &&
                            a.Left().Value < a.Right().Value && a.Top().Value < a.Bottom().Value)
                    << name << ": printable area";
            }
        }
    }
}

TEST(PaperCatalogue, ProductNumbersAreUniqueAndSearchable) {
    for (int n : {0, 1}) {
        auto c = load(n);
        // Created anew for each catalogue, since the same product may appear in both.
        std::map<QString, QString> owner;  // search field → paper
        QSet<QString> numbers;
        for (const TPaperType* p : c->papers) {
            const std::string name = p->Name.toStdString();
            // These papers may appear in the use catalogue only, and they skip the number checks
            // below, which they could not pass.
            if (kUseCatalogueOnly.contains(p->Name)) {
                EXPECT_EQ(n, 1) << name;
                EXPECT_TRUE(p->SearchName.isEmpty()) << name << ": not ours, so no product number";
                continue;
            }
            const QString pn = productNumber(*p);
            EXPECT_TRUE(kProductNumber.match(pn).hasMatch()) << name;
            EXPECT_FALSE(numbers.contains(pn)) << name << ": product number used twice";
            numbers.insert(pn);
            // Empty parts are kept, so an empty search name gives one empty field and fails the
            // checks instead of slipping through.
            const QStringList fields = p->SearchName.split(u'/');
            EXPECT_TRUE(fields.contains(pn)) << name << ": its own number is not searchable";
            for (const QString& f : fields) {
                // A number may also be given without its hyphen: AB1234 becomes AB-1234 before the
                // second match.
                EXPECT_TRUE(kProductNumber.match(f).hasMatch() || kProductNumber.match(f.left(2) + u'-' + f.mid(2)).hasMatch())
                    << name << ": " << f.toStdString();
                // emplace leaves an existing entry alone, so on a clash the iterator still names
                // the paper that had the field first. A field repeated within one paper is
                // reported as well.
                auto [it, fresh] = owner.emplace(f, p->Name);
                EXPECT_TRUE(fresh) << f.toStdString() << " finds both " << it->second.toStdString() << " and " << name;
            }
        }
    }
}

TEST(PaperCatalogue, TheUseCatalogueListsPapersOfTheProductCatalogue) {
    auto products = load(0);
    auto uses = load(1);
    std::map<QString, const TPaperType*> byName;
    // The map points into the product catalogue, which must therefore outlive it.
    for (const TPaperType* p : products->papers) byName[p->Name] = p;
    for (const TPaperType* p : uses->papers) {
        const std::string name = p->Name.toStdString();
        auto it = byName.find(p->Name);
        if (kUseCatalogueOnly.contains(p->Name)) {
            EXPECT_TRUE(it == byName.end()) << name;
            continue;
        }
        // Has to stop the test, as the iterator is dereferenced below.
        ASSERT_TRUE(it != byName.end()) << name << " is not in PAPER0.PPR";
        // The same paper stands in a different group in each catalogue. The group is evened out on
        // a copy, so that SameAs compares the rest and the loaded paper stays untouched.
        auto same = p->Clone();
        same->Group = it->second->Group;
        EXPECT_TRUE(same->SameAs(*it->second)) << name << ": the two catalogues disagree";
    }
    QStringList groups;
    for (int g = 0; g < uses->list.GroupCount(); ++g) groups << uses->list.Groups(g).Name;
    // Compares the order as well as the names.
    EXPECT_EQ(groups, (QStringList{u"宛名ラベル"_s, u"表示ラベル"_s, u"名刺・カード"_s, u"ハガキ"_s, u"インデックス"_s,
                                   u"CD・DVD"_s, u"封筒・用紙"_s}));
}

TEST(PaperCatalogue, TheProductLineIsComplete) {
    auto c = load(0);
    // Looks for a single paper that meets the whole condition, so size, label count and gaps
    // cannot be satisfied by different papers.
    auto has = [&](auto&& pred) { return std::any_of(c->papers.begin(), c->papers.end(), [&](const TPaperType* p) { return pred(*p); }); };
    // Gives null for a paper of another kind, which the conditions below use as their first test.
    auto fixed = [](const TPaperType& p) { return dynamic_cast<const TFixedPaperType*>(&p); };
    auto sized = [](const TPaperType& p, int w, int h) { return p.Size == TCoordPoint(w, h); };
    // Each of the 20 label counts is needed both with and without margins, 40 layouts in total.
    for (int faces : {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 21, 24, 27, 28, 33, 40, 44, 65, 84})
        for (bool nocut : {true, false})
            EXPECT_TRUE(has([&](const TPaperType& p) {
                const auto* f = fixed(p);
                return f && sized(p, 21000, 29700) && f->LabelCount() == faces && isNoCut(*f) == nocut;
            })) << "A4 " << faces << (nocut ? " ノーカット" : " 余白付き");
    struct Want {
        const char* what;
        std::function<bool(const TPaperType&)> pred;
    } wants[] = {
        {"B5 labels", [&](const TPaperType& p) { return fixed(p) && sized(p, 18200, 25700); }},
        {"A5 labels", [&](const TPaperType& p) { return fixed(p) && sized(p, 14800, 21000); }},
        {"名刺 A4 10面 without gaps", [&](const TPaperType& p) {
             const auto* f = fixed(p);
             return f && f->LabelCount() == 10 && f->LabelSize == TCoordPoint(9100, 5500) && f->Gap == TCoordPoint(0, 0);
         }},
        {"名刺 A4 10面 with gaps", [&](const TPaperType& p) {
             const auto* f = fixed(p);
             return f && f->LabelCount() == 10 && f->LabelSize == TCoordPoint(9100, 5500) && f->Gap.X.Value > 0;
         }},
        {"カード 85.6×54", [&](const TPaperType& p) { const auto* f = fixed(p); return f && f->LabelSize == TCoordPoint(8560, 5400); }},
        {"ハガキ 1面", [&](const TPaperType& p) { return fixed(p) && sized(p, 10000, 14800) && p.LabelCount() == 1; }},
        {"ハガキ A4 4面", [&](const TPaperType& p) {
             const auto* f = fixed(p);
             return f && sized(p, 21000, 29700) && f->LabelCount() == 4 && f->LabelSize == TCoordPoint(10000, 14800);
         }},
        {"往復ハガキ", [&](const TPaperType& p) { return fixed(p) && sized(p, 14800, 20000); }},
        {"CD・DVD with index strips", [&](const TPaperType& p) {
             const auto* f = dynamic_cast<const TFreePaperType*>(&p);
             // The count is tested before Labels is called. The first label must be a 117 mm disc
             // and the last one of another size, which stands for the strips.
             return f && f->LabelCount() > 2 && f->Labels(0).Size == TCoordPoint(11700, 11700) &&
                    !(f->Labels(f->LabelCount() - 1).Size == f->Labels(0).Size);
         }},
        {"index labels of two sizes", [&](const TPaperType& p) {
             const auto* f = dynamic_cast<const TFreePaperType*>(&p);
             // Comparing the first and last label is enough only because the sizes are listed one
             // after the other.
             return f && p.Group == u"インデックス"_s && !(f->Labels(0).Size == f->Labels(f->LabelCount() - 1).Size);
         }},
    };
    for (const Want& w : wants) EXPECT_TRUE(has(w.pred)) << w.what;
    for (auto [w, h] : {std::pair{21000, 29700}, {18200, 25700}, {14800, 21000}, {10000, 14800}, {12000, 23500}, {24000, 33200}})
        EXPECT_TRUE(has([&](const TPaperType& p) { return dynamic_cast<const TOnePaperType*>(&p) && sized(p, w, h); }))
            << "single sheet " << w << "x" << h;
}

#ifdef MB_CLI_PATH
TEST(PaperCatalogue, TheToolListsEveryPaper) {
    for (int n : {0, 1}) {
        auto c = load(n);
        QProcess cli;
        cli.start(QStringLiteral(MB_CLI_PATH), {u"papers"_s, PaperCatalogPath(n)});
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), 0);
        // The output ends in a newline, which would otherwise add an empty last line to the count.
        const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Must stop the test on a mismatch, as the loop indexes lines by paper.
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(c->papers.size())) << n;
        for (size_t i = 0; i < c->papers.size(); ++i)
            EXPECT_EQ(lines[static_cast<qsizetype>(i)].section(u'\t', 1, 1), c->papers[i]->Name);
    }
}
#endif

#endif
