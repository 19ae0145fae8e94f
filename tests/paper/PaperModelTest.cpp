// Copying and comparing papers, the paper kind registry and the guide image names.

#include "PaperTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Checks copying, comparing and numbering of the paper kinds, and how a paper leads to its guide
// image file. onePerKind builds new papers on each call, so a test may change them freely. Their
// order, fixed, free, single sheet, must stay: the tests pick papers by index 0, 1 and 2.
std::vector<std::unique_ptr<TPaperType>> onePerKind() {
    std::vector<std::unique_ptr<TPaperType>> v;
    v.push_back(MakeFixed(u"F"_s, u"G"_s, 21000, 29700, {1000, 2000}, {200, 100}, {6000, 4000}, 2, 3));
    v.push_back(MakeFree(u"L"_s, u"G"_s, 21000, 29700, {TLabelType(100, 100, 500, 500), TLabelType(700, 100, 500, 500)}));
    v.push_back(MakeOne(u"O"_s, u"G"_s, 21000, 29700, TCoordRect(1, 2, 3, 4)));
    // Values that a clone would not have by default, so a field that is or is not carried over
    // shows up in the comparison.
    for (auto& p : v) {
        p->SearchName = u"MB-1/MB1"_s;
        p->System = true;
    }
    return v;
}

}  // namespace

TEST(PaperModel, CloneIsTheSamePaperButNotMarked) {
    for (const auto& p : onePerKind()) {
        auto c = p->Clone();
        // Compares addresses: a clone must refer to the very same class object, not to an equal
        // one.
        EXPECT_EQ(&c->PaperClass(), &p->PaperClass());
        EXPECT_TRUE(c->SameAs(*p)) << p->Name.toStdString();
        EXPECT_TRUE(p->SameAs(*c));
        EXPECT_FALSE(c->System) << "System is not copied";
        EXPECT_EQ(c->PerLabelDesign, p->PerLabelDesign);
    }
    // Only free paper starts with a separate design for each label; the guide image names below
    // follow the same division.
    EXPECT_FALSE(TFixedPaperType().PerLabelDesign);
    EXPECT_TRUE(TFreePaperType().PerLabelDesign);
    EXPECT_FALSE(TOnePaperType().PerLabelDesign);
}

TEST(PaperModel, SameAsComparesEveryStoredFieldButSystem) {
    using Change = std::function<void(TPaperType&)>;
    // Each row makes one change to a clone and says whether it still counts as the same paper as
    // its source.
    struct Case {
        int kind;  // index into onePerKind
        const char* what;
        Change change;
        bool same;
    } cases[] = {
        {0, "System", [](TPaperType& p) { p.System = false; }, true},
        {0, "Name", [](TPaperType& p) { p.Name += u"x"_s; }, false},
        {0, "Group", [](TPaperType& p) { p.Group += u"x"_s; }, false},
        {0, "SearchName", [](TPaperType& p) { p.SearchName.clear(); }, false},
        {0, "width", [](TPaperType& p) { p.Size.X.Value += 1; }, false},
        {0, "height", [](TPaperType& p) { p.Size.Y.Value += 1; }, false},
        {0, "margin", [](TPaperType& p) { static_cast<TFixedPaperType&>(p).Margin.Y.Value += 1; }, false},
        {0, "gap", [](TPaperType& p) { static_cast<TFixedPaperType&>(p).Gap.X.Value += 1; }, false},
        {0, "label size", [](TPaperType& p) { static_cast<TFixedPaperType&>(p).LabelSize.Y.Value += 1; }, false},
        {0, "rows", [](TPaperType& p) { static_cast<TFixedPaperType&>(p).Rows += 1; }, false},
        {0, "columns", [](TPaperType& p) { static_cast<TFixedPaperType&>(p).Columns += 1; }, false},
        {1, "label position", [](TPaperType& p) { static_cast<TFreePaperType&>(p).Labels(1).Position.X.Value += 1; }, false},
        {1, "label size", [](TPaperType& p) { static_cast<TFreePaperType&>(p).Labels(0).Size.Y.Value += 1; }, false},
        {1, "label order", [](TPaperType& p) {
             auto& f = static_cast<TFreePaperType&>(p);
             // The copy must be taken before DeleteLabel removes the original. Moving it to the
             // end turns the positions 100, 700 into 700, 100: the same labels in another order,
             // which counts as a different paper.
             auto first = f.Labels(0).Clone();
             f.DeleteLabel(0);
             f.AddLabel(std::move(first));
         }, false},
        {1, "label count", [](TPaperType& p) { static_cast<TFreePaperType&>(p).DeleteLabel(1); }, false},
        {2, "print area", [](TPaperType& p) { static_cast<TOnePaperType&>(p).PrintArea.Bottom().Value += 1; }, false},
    };
    for (const Case& c : cases) {
        auto base = onePerKind();
        // Clone leaves System behind, so each pair already differs in that field before the change
        // is made.
        auto other = base[static_cast<size_t>(c.kind)]->Clone();
        c.change(*other);
        EXPECT_EQ(base[static_cast<size_t>(c.kind)]->SameAs(*other), c.same) << c.what;
        // Asked from both sides, since a comparison that looked at one paper's fields only could
        // answer differently when turned round.
        EXPECT_EQ(other->SameAs(*base[static_cast<size_t>(c.kind)]), c.same) << c.what;
    }
    // Different kinds with the same common fields are never the same.
    auto v = onePerKind();
    // Name is the only common field that onePerKind sets differently, so after this the papers
    // differ just in kind and in the fields of that kind.
    for (auto& p : v) p->Name = u"X"_s;
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = 0; j < v.size(); ++j)
            if (i != j) {
                EXPECT_FALSE(v[i]->SameAs(*v[j])) << i << " " << j;
            }
}

TEST(PaperModel, AssignReplacesLabelsAndRefusesAnotherKind) {
    auto v = onePerKind();
    // Starts with three labels and other common fields, so labels left over from before, or labels
    // added to the old ones, would give a wrong count.
    auto target = MakeFree(u"T"_s, u"H"_s, 1, 1, {TLabelType(1, 1, 1, 1), TLabelType(2, 2, 2, 2), TLabelType(3, 3, 3, 3)});
    target->Assign(*v[1]);
    EXPECT_TRUE(target->SameAs(*v[1]));
    EXPECT_EQ(target->LabelCount(), 2);
    // The labels are copies, not shared.
    static_cast<TFreePaperType&>(*v[1]).Labels(0).Size.X.Value = 1;
    // The source label is now 1 wide; a shared label would show 1 here as well.
    EXPECT_EQ(target->Labels(0).Size.X.Value, 500);

    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = 0; j < v.size(); ++j) {
            if (i == j) continue;
            auto t = v[i]->Clone();
            EXPECT_THROW(t->Assign(*v[j]), EInvalidCast) << i << " " << j;
            // The names F, L and O differ, so a copy begun before the kind check would be visible.
            EXPECT_EQ(t->Name, v[i]->Name) << "nothing is copied before the refusal";
        }
}

TEST(PaperModel, KindRegistry) {
    RegisterPaperKinds();
    RegisterPaperKinds();  // harmless when repeated
    const TPaperManager& m = PaperManager();
    ASSERT_TRUE(m.Initialized());
    ASSERT_EQ(m.Kinds().size(), 3u);
    // The numbers follow the order of registration and run from 0 to 2; anything outside is an
    // EListError.
    EXPECT_EQ(m.PaperTypeToNumber(TFixedPaperType::Class()), 0);
    EXPECT_EQ(m.PaperTypeToNumber(TFreePaperType::Class()), 1);
    EXPECT_EQ(m.PaperTypeToNumber(TOnePaperType::Class()), 2);
    EXPECT_EQ(&m.NumberToPaperType(1), &TFreePaperType::Class());
    EXPECT_THROW(m.NumberToPaperType(3), EListError);
    EXPECT_THROW(m.NumberToPaperType(-1), EListError);

    // A separate manager, so the empty state and a second Initialize can be tried without touching
    // the shared one. Unlike RegisterPaperKinds, Initialize refuses to run twice.
    TPaperManager own;
    EXPECT_FALSE(own.Initialized());
    own.Initialize({&TOnePaperType::Class()});
    EXPECT_EQ(ErrorOf([&] { own.Initialize({&TOnePaperType::Class()}); }), u"Initialize"_s);
    // Only the single sheet was registered here, so the fixed kind has no number.
    EXPECT_EQ(ErrorOf([&] { own.PaperTypeToNumber(TFixedPaperType::Class()); }), u"PaperTypeToNumber"_s);
}

TEST(PaperModel, GuideImageNames) {
    auto v = onePerKind();
    v[0]->Name = u"MB-2112 A4 12面"_s;
    v[1]->Name = u"MB-5102 CD"_s;
    // Upright names end in _T, turned ones in _Y. Free paper adds the label number counted from 1,
    // so label 1 gives _2. Fixed paper ignores the label: 11 is accepted although the grid has 6.
    struct Case {
        size_t kind;
        uint8_t orientation;
        int label;
        QString name;
    } cases[] = {
        {0, kPaperUpright, 0, u"GuideImage/MB-2112 A4 12面_T.EMF"_s},
        {0, kPaperTurned, 11, u"GuideImage/MB-2112 A4 12面_Y.EMF"_s},
        {1, kPaperUpright, 0, u"GuideImage/MB-5102 CD_1_T.EMF"_s},
        {1, kPaperTurned, 1, u"GuideImage/MB-5102 CD_2_Y.EMF"_s},
        {2, kPaperTurned, 0, u"GuideImage/O_Y.EMF"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuideImageName(*v[c.kind], c.orientation, c.label), c.name);
        EXPECT_EQ(GuideImagePath(*v[c.kind], c.orientation, c.label, u"/data"_s), u"/data/"_s + c.name);
    }
    // A name with a path separator never leads out of the folder.
    for (const QString& bad : {u"../../etc/x"_s, u"a\\b"_s, u"A4/B5"_s, QString()}) {
        v[0]->Name = bad;
        EXPECT_EQ(GuideImageName(*v[0], kPaperUpright, 0), QString()) << bad.toStdString();
        // The path is empty too, not the bare data folder, so a caller can test either result for
        // a missing image.
        EXPECT_EQ(GuideImagePath(*v[0], kPaperUpright, 0, u"/data"_s), QString());
    }
    EXPECT_EQ(PaperCatalogPath(1, u"/data"_s), u"/data/PAPER1.PPR"_s);
    EXPECT_TRUE(ProgramDataFolder().endsWith(u"/share/moribantera"_s)) << ProgramDataFolder().toStdString();
}

TEST(PaperModel, FindGuideImageIgnoresLetterCase) {
    QTemporaryDir dir;
    // The folder and the first file differ in case from the GuideImage and _T.EMF that
    // GuideImageName produces, so on a case-sensitive file system an exact lookup would miss them.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"guideimage"_s));
    auto write = [&](const QString& rel) {
        QFile f(dir.path() + u"/"_s + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    write(u"guideimage/mb-1_t.emf"_s);
    write(u"guideimage/MB-1_Y.EMF"_s);
    auto p = MakeOne(u"MB-1"_s, u"G"_s, 100, 100, TCoordRect());
    // The result carries the spelling found on disk, which is the one that can be opened.
    EXPECT_EQ(FindGuideImage(*p, kPaperUpright, 0, dir.path()), dir.path() + u"/guideimage/mb-1_t.emf"_s);
    EXPECT_EQ(FindGuideImage(*p, kPaperTurned, 0, dir.path()), dir.path() + u"/guideimage/MB-1_Y.EMF"_s);
    p->Name = u"MB-2"_s;
    // No file belongs to this name, and the answer is an empty string instead of a path that does
    // not exist.
    EXPECT_EQ(FindGuideImage(*p, kPaperUpright, 0, dir.path()), QString());
}
