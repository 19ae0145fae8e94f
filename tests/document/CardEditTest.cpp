#include "CardEditFixture.h"

#include "common/ScriptedPrompt.h"
#include "document/RectProperty.h"

#include <functional>

namespace {

class CardOps : public RegistryTest {
protected:
    void TearDown() override {
        Card.history.Clear();
        Card.objects.Clear();
        RegistryTest::TearDown();
    }
    // Puts shapes named by the letters on the card, top first, each 100 wide at x = 1000 × i.
    void Fill(const QString& letters) {
        for (int i = 0; i < letters.size(); ++i) Card.Put(letters.mid(i, 1), 1000 * i, 0, 1000 * i + 100, 100);
        Card.TakeLog();
    }
    TDrawObject* At(int index) const { return Card.objects.Items(index); }
    TDrawObjList List(std::initializer_list<int> indices) const {
        TDrawObjList list;
        for (int i : indices) list.Add(At(i));
        return list;
    }
    static int32_t Left(const TDrawObject* o) {
        TCoordRect box;
        o->GetCoordBox(box);
        return box.Left().Value;
    }

    TRecordingCard Card;
};

// A shape with a fill colour that ChangeColor knows (part 0 only), and one that refuses to move.
class TColorUndo : public TColorUndoInfo {
public:
    explicit TColorUndo(TColor c) : Old(c) {}
    TColor Old;
};

class TColorShape : public TTestShape {
public:
    TColor Fill = clWhite;
    std::unique_ptr<TColorUndoInfo> ChangeColor(TColor color, int part) override {
        if (part != 0) return nullptr;
        auto undo = std::make_unique<TColorUndo>(Fill);
        Fill = color;
        return undo;
    }
    void RestoreColor(const TColorUndoInfo& undo, int part) override {
        if (part == 0) Fill = static_cast<const TColorUndo&>(undo).Old;
    }
};

class TStuckShape : public TTestShape {
public:
    void MoveBy(int32_t, int32_t) override { throw EDrawObjectException(QStringLiteral("stuck")); }
};

}  // namespace

TEST_F(CardOps, AddPutsObjectsOnTopInTheirOrderAndUndoHandsThemBackToTheOperation) {
    Fill(QStringLiteral("C"));
    std::vector<std::unique_ptr<TDrawObject>> added;
    auto a = MakeShape(0, 0, 10, 10);
    a->Label = QStringLiteral("A");
    auto b = MakeShape(0, 0, 10, 10);
    b->Label = QStringLiteral("B");
    TDrawObject* rawA = a.get();
    added.push_back(std::move(a));
    added.push_back(std::move(b));
    const int liveBefore = TTestShape::Live;

    CardEdit::AddObjects(Card, std::move(added));
    EXPECT_EQ(Card.Order(), QStringLiteral("A B C"));
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("list chg:B ins:B chg:A ins:A"));
    EXPECT_EQ(rawA->Card(), &Card);

    ASSERT_TRUE(Card.history.Undo());
    EXPECT_EQ(Card.Order(), QStringLiteral("C"));
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("list chg:A chg:B"));
    EXPECT_EQ(rawA->Card(), nullptr);
    EXPECT_EQ(TTestShape::Live, liveBefore) << "the operation holds A and B";

    ASSERT_TRUE(Card.history.Redo());
    EXPECT_EQ(Card.Order(), QStringLiteral("A B C"));
    ASSERT_TRUE(Card.history.Undo());
    Card.history.Clear();
    EXPECT_EQ(TTestShape::Live, liveBefore - 2) << "freed with the operation that held them";
}

TEST_F(CardOps, DeleteAndUndoPutObjectsBackWhereTheyStood) {
    Fill(QStringLiteral("ABCDEF"));
    CardEdit::DeleteObjects(Card, List({4, 1}));
    EXPECT_EQ(Card.Order(), QStringLiteral("A C D F"));
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("list chg:B chg:E"));
    EXPECT_EQ(Card.ListAtChanging, QStringLiteral("A B C D E F"));

    ASSERT_TRUE(Card.history.Undo());
    EXPECT_EQ(Card.Order(), QStringLiteral("A B C D E F"));
    // Observers hear of the change while the list is still as it was.
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("list chg:B chg:E ins:B ins:E"));
    EXPECT_EQ(Card.ListAtChanging, QStringLiteral("A C D F"));
    EXPECT_EQ(At(1)->Card(), &Card);
}

TEST_F(CardOps, BringToFrontAndSendToBackKeepTheMovedObjectsInTheirOrder) {
    struct Case {
        bool front;
        QString order;
    } cases[] = {{true, QStringLiteral("B D A C E")}, {false, QStringLiteral("A C E B D")}};
    for (const Case& c : cases) {
        TRecordingCard& card = Card;
        card.history.Clear();
        card.objects.Clear();
        Fill(QStringLiteral("ABCDE"));
        const TDrawObjList list = List({3, 1});
        c.front ? CardEdit::BringToFront(card, list) : CardEdit::SendToBack(card, list);
        EXPECT_EQ(card.Order(), c.order) << c.front;
        EXPECT_EQ(card.TakeLog(), QStringLiteral("chg:B chg:D"));
        card.history.Undo();
        EXPECT_EQ(card.Order(), QStringLiteral("A B C D E")) << c.front;
        card.history.Redo();
        EXPECT_EQ(card.Order(), c.order) << c.front;
    }
}

TEST_F(CardOps, GroupStandsWhereTheTopmostMemberStoodAndUndoRestoresEachIndex) {
    Fill(QStringLiteral("ABCDEF"));
    CardEdit::GroupObjects(Card, List({5, 2}));
    EXPECT_EQ(Card.Order(), QStringLiteral("A B G(C F) D E"));
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("list chg:G() chg:G(C F) ins:G(C F)"));
    auto* group = dynamic_cast<TDrawGroup*>(At(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Card(), &Card);
    EXPECT_FALSE(group->FlagProperty().Locked);

    ASSERT_TRUE(Card.history.Undo());
    EXPECT_EQ(Card.Order(), QStringLiteral("A B C D E F"));
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("list ins:C ins:F"));
    ASSERT_TRUE(Card.history.Redo());
    EXPECT_EQ(Card.Order(), QStringLiteral("A B G(C F) D E"));
    EXPECT_EQ(At(2), group) << "the same group object on redo";
}

TEST_F(CardOps, GroupLockQuestion) {
    struct Case {
        bool lockFirst, lockSecond;
        TPromptAnswer answer;
        bool asked, locked;
    } cases[] = {
        {false, false, TPromptAnswer::Yes, false, false},
        {true, true, TPromptAnswer::No, false, true},
        {true, false, TPromptAnswer::Yes, true, true},
        {false, true, TPromptAnswer::No, true, false},
    };
    for (const Case& c : cases) {
        TRecordingCard card;
        TTestShape* a = card.Put(QStringLiteral("A"));
        TTestShape* b = card.Put(QStringLiteral("B"));
        a->FlagProperty().Locked = c.lockFirst;
        b->FlagProperty().Locked = c.lockSecond;
        TScriptedPrompt prompt;
        prompt.Answer(c.answer);
        CardEdit::GroupObjects(card, {a, b});
        ASSERT_EQ(prompt.Log().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(prompt.Log().front().Message,
                      QStringLiteral(u"ロック状態のものとそうでないものがあります\rグループ化後もロック状態にしますか？"));
        }
        EXPECT_EQ(card.objects.Items(0)->FlagProperty().Locked, c.locked);
        EXPECT_EQ(a->FlagProperty().Locked, c.lockFirst) << "members keep their own flags";
    }
}

TEST_F(CardOps, UngroupPutsTheMembersWhereTheGroupStood) {
    Fill(QStringLiteral("ABCDE"));
    CardEdit::GroupObjects(Card, List({3, 1}));  // A G(B D) C E
    auto* group = dynamic_cast<TDrawGroup*>(At(1));
    ASSERT_NE(group, nullptr);
    Card.TakeLog();
    CardEdit::UngroupObject(Card, *group);
    EXPECT_EQ(Card.Order(), QStringLiteral("A B D C E"));
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("list ins:D ins:B"));
    ASSERT_TRUE(Card.history.Undo());
    EXPECT_EQ(Card.Order(), QStringLiteral("A G(B D) C E"));
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("list ins:G(B D)"));
    ASSERT_TRUE(Card.history.Undo());
    EXPECT_EQ(Card.Order(), QStringLiteral("A B C D E"));
}

TEST_F(CardOps, RepeatedNudgesOfOneSelectionUndoAsOneStep) {
    Fill(QStringLiteral("ABC"));
    const TDrawObjList sel = List({0, 1});
    for (int i = 0; i < 3; ++i) CardEdit::MoveObjects(Card, sel, 10, -5, true);
    EXPECT_EQ(Card.history.Count(), 1);
    EXPECT_EQ(Left(At(0)), 30);
    EXPECT_EQ(Left(At(1)), 1030);
    Card.history.Undo();
    EXPECT_EQ(Left(At(0)), 0);
    EXPECT_EQ(Left(At(1)), 1000);
    EXPECT_FALSE(Card.history.CanUndo());

    // With a redo part present a nudge starts a new step.
    CardEdit::MoveObjects(Card, sel, 10, 0, true);
    EXPECT_EQ(Card.history.Count(), 1);
    EXPECT_EQ(Left(At(0)), 10);

    struct Case {
        const char* what;
        std::function<void()> second;
    } cases[] = {
        {"without extend", [&] { CardEdit::MoveObjects(Card, sel, 10, 0, false); }},
        {"another selection", [&] { CardEdit::MoveObjects(Card, List({0}), 10, 0, true); }},
        {"the same objects in another order", [&] { CardEdit::MoveObjects(Card, List({1, 0}), 10, 0, true); }},
    };
    for (const Case& c : cases) {
        Card.history.Clear();
        CardEdit::MoveObjects(Card, sel, 10, 0, true);
        c.second();
        EXPECT_EQ(Card.history.Count(), 2) << c.what;
    }
    // A step that was not extendable takes no later nudge either.
    Card.history.Clear();
    CardEdit::MoveObjects(Card, sel, 10, 0, false);
    CardEdit::MoveObjects(Card, sel, 10, 0, true);
    EXPECT_EQ(Card.history.Count(), 2);
    TMoveOperation plain(Card, sel, 1, 1, false);
    EXPECT_THROW(plain.ExtendMove(1, 1), Exception);
}

TEST_F(CardOps, MoveLeavesLockedObjectsAndNeverMergesASelectionWithOne) {
    Fill(QStringLiteral("AB"));
    At(1)->FlagProperty().Locked = true;
    const TDrawObjList sel = List({0, 1});
    CardEdit::MoveObjects(Card, sel, 5, 0, true);
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("chg:A chg:A geo"));
    CardEdit::MoveObjects(Card, sel, 5, 0, true);
    EXPECT_EQ(Card.history.Count(), 2);
    EXPECT_EQ(Left(At(0)), 10);
    EXPECT_EQ(Left(At(1)), 1000);
}

TEST_F(CardOps, AFailedMoveChangesNothingAndIsNotKept) {
    Fill(QStringLiteral("A"));
    auto stuck = std::make_unique<TStuckShape>();
    stuck->RectProperty().Rect = TCoordRect(0, 0, 10, 10);
    TDrawObject* s = Card.objects.Add(std::move(stuck));
    EXPECT_THROW(CardEdit::MoveObjects(Card, {At(0), s}, 7, 7, true), EDrawObjectException);
    EXPECT_EQ(Left(At(0)), 0);
    EXPECT_EQ(Card.history.Count(), 0);
}

TEST_F(CardOps, Arrange) {
    struct Case {
        int mode;
        std::vector<TCoordRect> boxes;
        std::vector<int32_t> moves;
    } cases[] = {
        {0, {{10, 0, 20, 5}, {30, 0, 45, 5}, {50, 0, 60, 5}}, {0, -20, -40}},
        {1, {{10, 0, 20, 5}, {30, 0, 45, 5}, {50, 0, 60, 5}}, {40, 15, 0}},
        {2, {{0, 10, 5, 20}, {0, 40, 5, 41}}, {0, -30}},
        {3, {{0, 10, 5, 20}, {0, 40, 5, 41}}, {21, 0}},
        // Centres: (10 + 41) div 2 = 25 against (10 + 20) div 2 = 15 and (40 + 41) div 2 = 40.
        {6, {{0, 10, 5, 20}, {0, 40, 5, 41}}, {10, -15}},
        {7, {{-15, 0, -2, 5}, {0, 0, 4, 5}}, {3, -7}},  // (−15 + 4) div 2 = −5 and −17 div 2 = −8: toward zero
        // Equal spacing: widths 10 at 0, 15 and 90; only the middle moves, to 45.
        {4, {{90, 0, 100, 5}, {0, 0, 10, 5}, {15, 0, 25, 5}}, {0, 0, 30}},
        {5, {{0, 15, 5, 25}, {0, 90, 5, 100}, {0, 0, 5, 10}}, {30, 0, 0}},
        // Four objects: gap (100 − 40) ÷ 3 = 20; middles ordered by their midpoints.
        {4, {{0, 0, 10, 5}, {70, 0, 80, 5}, {20, 0, 30, 5}, {90, 0, 100, 5}}, {0, -10, 10, 0}},
        // Ties go to even: gap (11 − 6) ÷ 2 = 2.5, so the middle lands at nearest(4.5) = 4.
        {4, {{0, 0, 2, 5}, {3, 0, 4, 5}, {8, 0, 11, 5}}, {0, 1, 0}},
        // One object spans them all: it stays first, the largest end of the rest stays last.
        {4, {{0, 0, 100, 5}, {10, 0, 20, 5}, {50, 0, 60, 5}}, {0, 80, 0}},
        {4, {{10, 0, 20, 5}, {50, 0, 60, 5}, {0, 0, 100, 5}}, {80, 0, 0}},
        // Fewer than three objects never move.
        {4, {{0, 0, 10, 5}, {50, 0, 60, 5}}, {0, 0}},
    };
    for (const Case& c : cases) {
        TRecordingCard card;
        TDrawObjList list;
        std::vector<TCoordRect> before;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const TCoordRect& b = c.boxes[i];
            list.Add(card.Put(QString::number(i), b.Left().Value, b.Top().Value, b.Right().Value, b.Bottom().Value));
        }
        card.TakeLog();
        CardEdit::ArrangeObjects(card, list, c.mode);
        const bool horizontal = c.mode == 0 || c.mode == 1 || c.mode == 4 || c.mode == 7;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            TCoordRect expected = c.boxes[i];
            expected.Offset(horizontal ? c.moves[i] : 0, horizontal ? 0 : c.moves[i]);
            TCoordRect got;
            list.Items(int(i))->GetCoordBox(got);
            EXPECT_EQ(got, expected) << "mode " << c.mode << " object " << i;
        }
        EXPECT_TRUE(card.TakeLog().endsWith(QStringLiteral("geo content"))) << c.mode;
        card.history.Undo();
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            TCoordRect got;
            list.Items(int(i))->GetCoordBox(got);
            EXPECT_EQ(got, c.boxes[i]) << "undo, mode " << c.mode << " object " << i;
        }
    }
    TRecordingCard card;
    TDrawObjList one{card.Put(QStringLiteral("A"))};
    EXPECT_THROW(CardEdit::ArrangeObjects(card, one, 8), Exception);
    EXPECT_THROW(CardEdit::ArrangeObjects(card, {}, 0), Exception);
    EXPECT_EQ(card.history.Count(), 0);
}

TEST_F(CardOps, LockAndUnlockChangeOnlyTheLockedFlag) {
    Fill(QStringLiteral("AB"));
    At(1)->FlagProperty().NoPrint = true;
    CardEdit::LockObjects(Card, List({0, 1}));
    EXPECT_TRUE(At(0)->FlagProperty().Locked);
    EXPECT_TRUE(At(1)->FlagProperty().Locked);
    EXPECT_TRUE(At(1)->FlagProperty().NoPrint) << "only Locked is copied";
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("chg:A chg:B geo content"));
    CardEdit::UnlockObjects(Card, List({1}));
    EXPECT_FALSE(At(1)->FlagProperty().Locked);
    Card.history.Undo();
    EXPECT_TRUE(At(1)->FlagProperty().Locked);
    Card.history.Undo();
    EXPECT_FALSE(At(0)->FlagProperty().Locked);
    EXPECT_FALSE(At(1)->FlagProperty().Locked);
    EXPECT_TRUE(At(1)->FlagProperty().NoPrint);
}

TEST_F(CardOps, ChangeOnePropertyCopiesEachFieldKindAndRefusesTheRestBeforeChangingAnything) {
    TRecordingCard card;
    auto styled = std::make_unique<TTestStyled>();
    TTestStyled* s = styled.get();
    card.objects.Add(std::move(styled));
    TTestStyleProperty p;
    p.Color = 0x123456;
    p.Scale = 2.5;
    p.Name = QStringLiteral(u"見本");
    CardEdit::ChangeOneProperty(card, {s}, p, {QStringLiteral("Scale"), QStringLiteral("Name")});
    EXPECT_EQ(s->Style().Color, 0xFFFFFFu);
    EXPECT_EQ(s->Style().Scale, 2.5);
    EXPECT_EQ(s->Style().Name, QStringLiteral(u"見本"));
    CardEdit::ChangeOneProperty(card, {s}, p, {QStringLiteral("Color")});
    EXPECT_EQ(s->Style().Color, 0x123456u);
    card.history.Undo();
    card.history.Undo();
    EXPECT_EQ(s->Style().Scale, 1.0);
    EXPECT_TRUE(s->Style().Name.isEmpty());

    card.history.Clear();
    TTestShape* plain = card.Put(QStringLiteral("P"));
    // The rectangle is a field that cannot be copied by value; the plain shape has no style
    // property; an unknown name fails at once.
    TRectProperty r;
    r.Rect = TCoordRect(1, 2, 3, 4);
    EXPECT_THROW(CardEdit::ChangeOneProperty(card, {plain}, r, {QStringLiteral("Rect")}), EOperateException);
    EXPECT_THROW(CardEdit::ChangeOneProperty(card, {s, plain}, p, {QStringLiteral("Color")}), EOperateException);
    EXPECT_EQ(s->Style().Color, 0xFFFFFFu) << "the first object was not changed either";
    EXPECT_THROW(CardEdit::ChangeOneProperty(card, {s}, p, {QStringLiteral("Colour")}), EObjPropertyException);
    EXPECT_EQ(card.history.Count(), 0) << "no failed step is kept";
    EXPECT_EQ(plain->RectProperty().Rect, TCoordRect(0, 0, 100, 100));
}

TEST_F(CardOps, ChangePropertiesExchangesWholePropertiesAsOneStep) {
    auto styled = std::make_unique<TTestStyled>();
    TTestStyled* s = styled.get();
    Card.objects.Add(std::move(styled));
    TTestStyleProperty p;
    p.Color = 0xABCDEF;
    TRectProperty r;
    r.Rect = TCoordRect(5, 6, 7, 8);
    CardEdit::ChangeProperties(Card, *s, {&p, &r});
    EXPECT_EQ(s->Style().Color, 0xABCDEFu);
    EXPECT_EQ(s->RectProperty().Rect, TCoordRect(5, 6, 7, 8));
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("chg:? chg:? geo content"));
    Card.history.Undo();
    EXPECT_EQ(s->Style().Color, 0xFFFFFFu);
    EXPECT_EQ(s->RectProperty().Rect, TCoordRect());
    Card.history.Redo();
    EXPECT_EQ(s->Style().Color, 0xABCDEFu);

    // Two of one class, or a property the object lacks, are refused before anything changes.
    EXPECT_THROW(CardEdit::ChangeProperties(Card, *s, {&r, &r}), Exception);
    TTestShape* plain = Card.Put(QStringLiteral("P"));
    TRectProperty moved;
    moved.Rect = TCoordRect(1, 1, 2, 2);
    EXPECT_THROW(CardEdit::ChangeProperties(Card, *plain, {&moved, &p}), EOperateException);
    EXPECT_EQ(plain->RectProperty().Rect, TCoordRect(0, 0, 100, 100));
    EXPECT_EQ(Card.history.Count(), 1);
}

TEST_F(CardOps, ChangeColorKeepsOneRecordPerObjectThatHasTheColour) {
    auto c1 = std::make_unique<TColorShape>();
    auto c2 = std::make_unique<TColorShape>();
    c1->Label = QStringLiteral("X");
    c2->Label = QStringLiteral("Y");
    c2->FlagProperty().Locked = true;
    TColorShape* x = c1.get();
    TColorShape* y = c2.get();
    Card.objects.Add(std::move(c1));
    Card.objects.Add(std::move(c2));
    TTestShape* plain = Card.Put(QStringLiteral("P"));
    Card.TakeLog();
    CardEdit::ChangeColor(Card, {x, y, plain}, 0x0000FF, 0);
    EXPECT_EQ(x->Fill, 0x0000FFu);
    EXPECT_EQ(y->Fill, clWhite) << "locked";
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("chg:X content"));
    CardEdit::ChangeColor(Card, {x}, 0x00FF00, 1);
    EXPECT_EQ(x->Fill, 0x0000FFu) << "no line colour";
    Card.history.Undo();
    Card.history.Undo();
    EXPECT_EQ(x->Fill, clWhite);
    EXPECT_EQ(Card.TakeLog(), QStringLiteral("content content chg:X content"));
}

// Every operation in every state: done and destroyed, undone and destroyed, redone and
// destroyed. Shapes are counted (the fixture checks none is left), and the ASan build catches
// any object freed twice.
TEST_F(CardOps, OwnershipInEveryState) {
    using Step = std::function<void(TRecordingCard&)>;
    auto two = [](TRecordingCard& c) { return TDrawObjList{c.objects.Items(1), c.objects.Items(3)}; };
    const std::pair<const char*, Step> steps[] = {
        {"add", [](TRecordingCard& c) { CardEdit::AddObject(c, MakeShape(0, 0, 1, 1)); }},
        {"delete", [&](TRecordingCard& c) { CardEdit::DeleteObjects(c, two(c)); }},
        {"group", [&](TRecordingCard& c) { CardEdit::GroupObjects(c, two(c)); }},
        {"ungroup",
         [&](TRecordingCard& c) {
             CardEdit::GroupObjects(c, two(c));
             c.history.Clear();  // the group now belongs to the card
             CardEdit::UngroupObject(c, *static_cast<TDrawGroup*>(c.objects.Items(1)));
         }},
        {"front", [&](TRecordingCard& c) { CardEdit::BringToFront(c, two(c)); }},
        {"back", [&](TRecordingCard& c) { CardEdit::SendToBack(c, two(c)); }},
        {"move", [&](TRecordingCard& c) { CardEdit::MoveObjects(c, two(c), 1, 1, true); }},
        {"arrange", [&](TRecordingCard& c) { CardEdit::ArrangeObjects(c, two(c), 4); }},
        {"lock", [&](TRecordingCard& c) { CardEdit::LockObjects(c, two(c)); }},
        {"properties",
         [&](TRecordingCard& c) { CardEdit::ChangeProperties(c, *c.objects.Items(0), TRectProperty()); }},
    };
    const int live = TTestShape::Live;  // the registry's own shapes
    for (const auto& [name, step] : steps) {
        for (int state = 0; state < 3; ++state) {
            {
                TRecordingCard card;
                for (int i = 0; i < 5; ++i) card.Put(QString::number(i), i * 10, 0, i * 10 + 5, 5);
                step(card);
                if (state >= 1) card.history.Undo();
                if (state == 2) card.history.Redo();
            }
            EXPECT_EQ(TTestShape::Live, live) << name << " state " << state;
        }
    }
}
