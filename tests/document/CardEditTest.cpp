/*
 * Checks a card's editing operations by what they leave behind: the order of the objects, the
 * notifications sent, the properties and the undo history. Tests built on the fixture's card fill
 * it with lettered shapes, call an operation through the card, then undo and often redo it,
 * comparing the state after these steps. Taking the log also empties it, so an expected string
 * covers what happened since the last take, and adding a shape through the helper empties it too.
 * The tests that are table-driven build a new card or clear the history per case, so that step
 * counts do not carry over.
 */
#include "CardEditFixture.h"

#include "document/objects/DrawRectangle.h"

#include "document/properties/RectProperty.h"

#include <functional>

namespace {

class CardOps : public SheetTest {
protected:
    // The base class is set up first because building the card's sheet may need what it provides;
    // TearDown undoes this in reverse.
    void SetUp() override {
        SheetTest::SetUp();
        C = std::make_unique<TObservedCard>();
    }
    // The card, with its history and the shapes that history holds, has to be gone before the base
    // class tears down.
    void TearDown() override {
        C.reset();
        SheetTest::TearDown();
    }
    // Puts shapes named by the letters on the card, top first, each 100 wide at x = 1000 × i.
    void Fill(const QString& letters) {
        // Put appends at the bottom, so letter i lands at index i: "ABC" gives A, B and C at
        // indices 0, 1 and 2 with left edges 0, 1000 and 2000. The distinct left edges let a test
        // tell which shape moved and by how much.
        for (int i = 0; i < letters.size(); ++i) C->Put(letters.mid(i, 1), 1000 * i, 0, 1000 * i + 100, 100);
    }
    TDrawObject* At(int index) const { return C->Card.Objects().Items(index); }
    // Indices are resolved against the order at the time of the call, so build the list before an
    // operation reorders the card. The given order is kept, which lets tests pass a selection that
    // runs against the card's order.
    TDrawObjList List(std::initializer_list<int> indices) const {
        TDrawObjList list;
        for (int i : indices) list.Add(At(i));
        return list;
    }
    // Reads the position through the object's coordinate box, so it works for a plain TDrawObject
    // without knowing its class.
    static int32_t Left(const TDrawObject* o) {
        TCoordRect box;
        o->GetCoordBox(box);
        return box.Left().Value;
    }

    std::unique_ptr<TObservedCard> C;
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
    // A null result tells the caller that this shape has no such colour, and Fill stays as it was.
    // Otherwise the old colour goes into the record before Fill is overwritten, because undo has
    // no other source for it.
    std::unique_ptr<TColorUndoInfo> ChangeColor(TColor color, int part) override {
        if (part != 0) return nullptr;
        auto undo = std::make_unique<TColorUndo>(Fill);
        Fill = color;
        return undo;
    }
    // The unchecked cast holds as long as a record is handed back to the kind of shape that made
    // it; an operation that mixed up its records would break here.
    void RestoreColor(const TColorUndoInfo& undo, int part) override {
        if (part == 0) Fill = static_cast<const TColorUndo&>(undo).Old;
    }
};

class TStuckShape : public TTestShape {
public:
    // Makes a move of several objects fail at this one, so that a test can see what became of the
    // others in the list.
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
    // A, B and C already exist here, so an undone add must leave the count unchanged, although A
    // and B are then in no card.
    const int liveBefore = TTestShape::Live;

    C->Card.AddObjects(std::move(added));
    EXPECT_EQ(C->Order(), QStringLiteral("A B C"));
    // B goes in before A. Inserting from the last object to the first, each on top of the previous
    // one, is what leaves A above B.
    EXPECT_EQ(C->Log.Take(), QStringLiteral("list chg:B ins:B chg:A ins:A"));
    EXPECT_EQ(rawA->Card(), &C->Card);

    ASSERT_TRUE(C->Card.History().Undo());
    EXPECT_EQ(C->Order(), QStringLiteral("C"));
    EXPECT_EQ(C->Log.Take(), QStringLiteral("list chg:A chg:B"));
    EXPECT_EQ(rawA->Card(), nullptr);
    EXPECT_EQ(TTestShape::Live, liveBefore) << "the operation holds A and B";

    ASSERT_TRUE(C->Card.History().Redo());
    EXPECT_EQ(C->Order(), QStringLiteral("A B C"));
    ASSERT_TRUE(C->Card.History().Undo());
    // After the undo the operation sits in the redo part and holds A and B, so clearing the
    // history must destroy both, and the count drops by 2.
    C->Card.History().Clear();
    EXPECT_EQ(TTestShape::Live, liveBefore - 2) << "freed with the operation that held them";
}

TEST_F(CardOps, DeleteAndUndoPutObjectsBackWhereTheyStood) {
    Fill(QStringLiteral("ABCDEF"));
    // The list names E before B, yet the log below reports B first: the operation goes by the
    // card's order, not by the selection's.
    C->Card.DeleteObjects(List({4, 1}));
    EXPECT_EQ(C->Order(), QStringLiteral("A C D F"));
    EXPECT_EQ(C->Log.Take(), QStringLiteral("list chg:B chg:E"));
    // The observer copied this order inside the notification, so it proves that "list" was sent
    // before the first object was taken out.
    EXPECT_EQ(C->Log.ListAtChanging, QStringLiteral("A B C D E F"));

    ASSERT_TRUE(C->Card.History().Undo());
    // The order of reinsertion matters. From A C D F, B at index 1 and then E at index 4 gives A B
    // C D E F; with E first, the list would become A C D F E and end as A B C D F E.
    EXPECT_EQ(C->Order(), QStringLiteral("A B C D E F"));
    // Observers hear of the change while the list is still as it was.
    EXPECT_EQ(C->Log.Take(), QStringLiteral("list chg:B chg:E ins:B ins:E"));
    EXPECT_EQ(C->Log.ListAtChanging, QStringLiteral("A C D F"));
    EXPECT_EQ(At(1)->Card(), &C->Card);
}

TEST_F(CardOps, BringToFrontAndSendToBackKeepTheMovedObjectsInTheirOrder) {
    struct Case {
        bool front;
        QString order;
    } cases[] = {{true, QStringLiteral("B D A C E")}, {false, QStringLiteral("A C E B D")}};
    for (const Case& c : cases) {
        // A new card starts the case with the plain order and an empty history and log.
        C = std::make_unique<TObservedCard>();
        Fill(QStringLiteral("ABCDE"));
        // D is named before B, but both expected orders keep B above D, so the selection's order
        // must not leak into the result.
        const TDrawObjList list = List({3, 1});
        c.front ? C->Card.BringToFront(list) : C->Card.SendToBack(list);
        EXPECT_EQ(C->Order(), c.order) << c.front;
        // Reordering reports the moved objects but sends no "list" and no "ins", unlike adding or
        // deleting.
        EXPECT_EQ(C->Log.Take(), QStringLiteral("chg:B chg:D"));
        C->Card.History().Undo();
        EXPECT_EQ(C->Order(), QStringLiteral("A B C D E")) << c.front;
        C->Card.History().Redo();
        EXPECT_EQ(C->Order(), c.order) << c.front;
    }
}

TEST_F(CardOps, GroupStandsWhereTheTopmostMemberStoodAndUndoRestoresEachIndex) {
    Fill(QStringLiteral("ABCDEF"));
    // C and F leave A B D E behind, and the group goes in at 2, the lower of the two former
    // indices. The members are taken in card order, although F was named first.
    C->Card.GroupObjects(List({5, 2}));
    EXPECT_EQ(C->Order(), QStringLiteral("A B G(C F) D E"));
    // Names are written at the moment of the notification, so the log shows the group's state: it
    // reports once while still empty, once with both members, and is inserted after that.
    EXPECT_EQ(C->Log.Take(), QStringLiteral("list chg:G() chg:G(C F) ins:G(C F)"));
    auto* group = dynamic_cast<TDrawGroup*>(At(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Card(), &C->Card);
    EXPECT_FALSE(group->FlagProperty().Locked);

    ASSERT_TRUE(C->Card.History().Undo());
    EXPECT_EQ(C->Order(), QStringLiteral("A B C D E F"));
    // From A B D E, C returns to index 2 and F to index 5. As with delete, the lower index has to
    // go first for the stored indices to fit.
    EXPECT_EQ(C->Log.Take(), QStringLiteral("list ins:C ins:F"));
    ASSERT_TRUE(C->Card.History().Redo());
    EXPECT_EQ(C->Order(), QStringLiteral("A B G(C F) D E"));
    // The pointer was taken before the undo, so the operation has to keep the removed group alive
    // rather than build a new one on redo.
    EXPECT_EQ(At(2), group) << "the same group object on redo";
}

TEST_F(CardOps, GroupLockQuestion) {
    // The question is put when the members' flags differ. When they agree, the group takes their
    // common flag and the prepared answer plays no part: the second case answers No and still ends
    // locked.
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
        TObservedCard oc;
        TTestShape* a = oc.Put(QStringLiteral("A"));
        TTestShape* b = oc.Put(QStringLiteral("B"));
        a->FlagProperty().Locked = c.lockFirst;
        b->FlagProperty().Locked = c.lockSecond;
        TScriptedPrompt prompt;
        prompt.Answer(c.answer);
        oc.Card.GroupObjects({a, b});
        ASSERT_EQ(prompt.Log().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(prompt.Log().front().Message,
                      QStringLiteral(u"ロック状態のものとそうでないものがあります\rグループ化後もロック状態にしますか？"));
        }
        // The two shapes have collapsed into one object, so index 0 is now the group; a and b stay
        // valid because the group holds them.
        EXPECT_EQ(oc.Card.Objects().Items(0)->FlagProperty().Locked, c.locked);
        EXPECT_EQ(a->FlagProperty().Locked, c.lockFirst) << "members keep their own flags";
    }
}

TEST_F(CardOps, UngroupPutsTheMembersWhereTheGroupStood) {
    Fill(QStringLiteral("ABCDE"));
    C->Card.GroupObjects(List({3, 1}));  // A G(B D) C E
    auto* group = dynamic_cast<TDrawGroup*>(At(1));
    ASSERT_NE(group, nullptr);
    // Drops the notifications of the grouping, so that the next take shows the ungrouping alone.
    C->Log.Take();
    C->Card.UngroupObject(*group);
    EXPECT_EQ(C->Order(), QStringLiteral("A B D C E"));
    // Both members go in at the group's index 1, last one first: A C E becomes A D C E and then A
    // B D C E.
    EXPECT_EQ(C->Log.Take(), QStringLiteral("list ins:D ins:B"));
    ASSERT_TRUE(C->Card.History().Undo());
    EXPECT_EQ(C->Order(), QStringLiteral("A G(B D) C E"));
    EXPECT_EQ(C->Log.Take(), QStringLiteral("list ins:G(B D)"));
    // This undoes the grouping itself, which works because the previous undo put the same group
    // back on the card.
    ASSERT_TRUE(C->Card.History().Undo());
    EXPECT_EQ(C->Order(), QStringLiteral("A B C D E"));
}

TEST_F(CardOps, RepeatedNudgesOfOneSelectionUndoAsOneStep) {
    Fill(QStringLiteral("ABC"));
    const TDrawObjList sel = List({0, 1});
    // Three moves by (10, −5) merge into one step holding the sum, so A ends at 30 and B at 1030,
    // and a single undo takes back the whole 30.
    for (int i = 0; i < 3; ++i) C->Card.MoveObjects(sel, 10, -5, true);
    EXPECT_EQ(C->Card.History().Count(), 1);
    EXPECT_EQ(Left(At(0)), 30);
    EXPECT_EQ(Left(At(1)), 1030);
    C->Card.History().Undo();
    EXPECT_EQ(Left(At(0)), 0);
    EXPECT_EQ(Left(At(1)), 1000);
    EXPECT_FALSE(C->Card.History().CanUndo());

    // With a redo part present a nudge starts a new step.
    C->Card.MoveObjects(sel, 10, 0, true);
    EXPECT_EQ(C->Card.History().Count(), 1);
    EXPECT_EQ(Left(At(0)), 10);

    // Each case breaks one condition for merging: the extend argument, the set of objects, or
    // their order in the list. Two steps must then remain.
    struct Case {
        const char* what;
        std::function<void()> second;
    } cases[] = {
        {"without extend", [&] { C->Card.MoveObjects(sel, 10, 0, false); }},
        {"another selection", [&] { C->Card.MoveObjects(List({0}), 10, 0, true); }},
        {"the same objects in another order", [&] { C->Card.MoveObjects(List({1, 0}), 10, 0, true); }},
    };
    for (const Case& c : cases) {
        // Clearing the history leaves the shapes where they are, which does no harm here because
        // these cases look at the step count and not at positions.
        C->Card.History().Clear();
        C->Card.MoveObjects(sel, 10, 0, true);
        c.second();
        EXPECT_EQ(C->Card.History().Count(), 2) << c.what;
    }
    // A step that was not extendable takes no later nudge either.
    C->Card.History().Clear();
    C->Card.MoveObjects(sel, 10, 0, false);
    C->Card.MoveObjects(sel, 10, 0, true);
    EXPECT_EQ(C->Card.History().Count(), 2);
    // Built directly rather than through the card, to show that the operation itself refuses an
    // extension when it was made without the extend argument.
    TMoveOperation plain(C->Card, sel, 1, 1, false);
    EXPECT_THROW(plain.ExtendMove(1, 1), Exception);
}

TEST_F(CardOps, MoveLeavesLockedObjectsAndNeverMergesASelectionWithOne) {
    Fill(QStringLiteral("AB"));
    At(1)->FlagProperty().Locked = true;
    const TDrawObjList sel = List({0, 1});
    C->Card.MoveObjects(sel, 5, 0, true);
    // B is missing from the log: a locked object is not moved and not reported either.
    EXPECT_EQ(C->Log.Take(), QStringLiteral("chg:A chg:A geo"));
    C->Card.MoveObjects(sel, 5, 0, true);
    // Both calls allow extending and name the same list, yet two steps remain, because the list
    // holds a locked object. A still moved twice, 5 + 5 = 10.
    EXPECT_EQ(C->Card.History().Count(), 2);
    EXPECT_EQ(Left(At(0)), 10);
    EXPECT_EQ(Left(At(1)), 1000);
}

TEST_F(CardOps, AFailedMoveChangesNothingAndIsNotKept) {
    Fill(QStringLiteral("A"));
    auto stuck = std::make_unique<TStuckShape>();
    stuck->RectProperty().Rect = TCoordRect(0, 0, 10, 10);
    // Added straight to the list and not through an operation, so the history is still empty and
    // the count below speaks for the failed move alone.
    TDrawObject* s = C->Card.Objects().Add(std::move(stuck));
    // A stands before the stuck shape in the list, so a move already made to it would have to be
    // taken back when the exception comes.
    EXPECT_THROW(C->Card.MoveObjects({At(0), s}, 7, 7, true), EDrawObjectException);
    EXPECT_EQ(Left(At(0)), 0);
    EXPECT_EQ(C->Card.History().Count(), 0);
}

TEST_F(CardOps, Arrange) {
    struct Case {
        // Modes 0 and 1 align left and right edges to the outermost one, 2 and 3 do the same with
        // tops and bottoms, 6 and 7 align the vertical and horizontal centres, and 4 and 5 even
        // out the gaps across and down.
        int mode;
        std::vector<TCoordRect> boxes;
        // The expected shift of the box at the same position, along x or y as the mode has it. In
        // mode 1 the largest right edge is 60, so boxes ending at 20, 45 and 60 move by 40, 15 and
        // 0.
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
        TObservedCard oc;
        TDrawObjList list;
        std::vector<TCoordRect> before;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const TCoordRect& b = c.boxes[i];
            // The list follows the table's order, not the order of position, so the spacing cases
            // with unsorted boxes show that the operation sorts for itself and still shifts the
            // right object.
            list.Add(oc.Put(QString::number(i), b.Left().Value, b.Top().Value, b.Right().Value, b.Bottom().Value));
        }
        oc.Log.Take();
        oc.Card.ArrangeObjects(list, c.mode);
        // Must agree with the table: these modes move along x and the others along y, and the
        // comparison also fails if a box shifts on the other axis.
        const bool horizontal = c.mode == 0 || c.mode == 1 || c.mode == 4 || c.mode == 7;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            TCoordRect expected = c.boxes[i];
            expected.Offset(horizontal ? c.moves[i] : 0, horizontal ? 0 : c.moves[i]);
            TCoordRect got;
            list.Items(int(i))->GetCoordBox(got);
            EXPECT_EQ(got, expected) << "mode " << c.mode << " object " << i;
        }
        // The two closing notifications come even when no box had to move, as in the case with two
        // objects.
        EXPECT_TRUE(oc.Log.Take().endsWith(QStringLiteral("geo content"))) << c.mode;
        // Positions cannot be worked back from an alignment: three boxes brought to left edge 10
        // no longer tell where they stood. Undo therefore depends on what the step stored.
        oc.Card.History().Undo();
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            TCoordRect got;
            list.Items(int(i))->GetCoordBox(got);
            EXPECT_EQ(got, c.boxes[i]) << "undo, mode " << c.mode << " object " << i;
        }
    }
    TObservedCard oc;
    TDrawObjList one{oc.Put(QStringLiteral("A"))};
    // Modes run from 0 to 7, so 8 is refused, and the failed call leaves no step behind.
    EXPECT_THROW(oc.Card.ArrangeObjects(one, 8), Exception);
    // The operation's constructor throws on an empty list, whereas ArrangeObjects on the card
    // accepts one and records nothing.
    EXPECT_THROW(TArrangeObjects(oc.Card, 0, {}), Exception);
    EXPECT_EQ(oc.Card.History().Count(), 0);
}

TEST_F(CardOps, LockAndUnlockChangeOnlyTheLockedFlag) {
    Fill(QStringLiteral("AB"));
    // Set beforehand on one shape so that copying the whole flag property, rather than its one
    // field, would show as a lost NoPrint.
    At(1)->FlagProperty().NoPrint = true;
    C->Card.LockObjects(List({0, 1}));
    EXPECT_TRUE(At(0)->FlagProperty().Locked);
    EXPECT_TRUE(At(1)->FlagProperty().Locked);
    EXPECT_TRUE(At(1)->FlagProperty().NoPrint) << "only Locked is copied";
    EXPECT_EQ(C->Log.Take(), QStringLiteral("chg:A chg:B geo content"));
    C->Card.UnlockObjects(List({1}));
    EXPECT_FALSE(At(1)->FlagProperty().Locked);
    C->Card.History().Undo();
    EXPECT_TRUE(At(1)->FlagProperty().Locked);
    // The second undo takes back the lock of both shapes; the first had put back the lock that the
    // unlock removed from B.
    C->Card.History().Undo();
    EXPECT_FALSE(At(0)->FlagProperty().Locked);
    EXPECT_FALSE(At(1)->FlagProperty().Locked);
    EXPECT_TRUE(At(1)->FlagProperty().NoPrint);
}

TEST_F(CardOps, ChangeOnePropertyCopiesEachFieldKindAndRefusesTheRestBeforeChangingAnything) {
    TObservedCard oc;
    auto styled = std::make_unique<TTestStyled>();
    TTestStyled* s = styled.get();
    oc.Card.Objects().Add(std::move(styled));
    TTestStyleProperty p;
    p.Color = 0x123456;
    p.Scale = 2.5;
    p.Name = QStringLiteral(u"見本");
    // The property also carries a new Color, but it is not among the names, so the object must
    // keep its white.
    oc.Card.ChangeOneProperty({s}, p, {QStringLiteral("Scale"), QStringLiteral("Name")});
    EXPECT_EQ(s->Style().Color, 0xFFFFFFu);
    EXPECT_EQ(s->Style().Scale, 2.5);
    EXPECT_EQ(s->Style().Name, QStringLiteral(u"見本"));
    oc.Card.ChangeOneProperty({s}, p, {QStringLiteral("Color")});
    EXPECT_EQ(s->Style().Color, 0x123456u);
    oc.Card.History().Undo();
    oc.Card.History().Undo();
    EXPECT_EQ(s->Style().Scale, 1.0);
    EXPECT_TRUE(s->Style().Name.isEmpty());

    // Drops the undone steps, so that the final count sees nothing but what the refused calls
    // might leave.
    oc.Card.History().Clear();
    TTestShape* plain = oc.Put(QStringLiteral("P"));
    // The rectangle is a field that cannot be copied by value; the plain shape has no style
    // property; an unknown name fails at once.
    TRectProperty r;
    r.Rect = TCoordRect(1, 2, 3, 4);
    EXPECT_THROW(oc.Card.ChangeOneProperty({plain}, r, {QStringLiteral("Rect")}), EOperateException);
    // The styled object comes first and could take the colour. It stays white only if the whole
    // list is checked before the first change.
    EXPECT_THROW(oc.Card.ChangeOneProperty({s, plain}, p, {QStringLiteral("Color")}), EOperateException);
    EXPECT_EQ(s->Style().Color, 0xFFFFFFu) << "the first object was not changed either";
    EXPECT_THROW(oc.Card.ChangeOneProperty({s}, p, {QStringLiteral("Colour")}), EObjPropertyException);
    EXPECT_EQ(oc.Card.History().Count(), 0) << "no failed step is kept";
    EXPECT_EQ(plain->RectProperty().Rect, TCoordRect(0, 0, 100, 100));
}

TEST_F(CardOps, ChangePropertiesExchangesWholePropertiesAsOneStep) {
    auto styled = std::make_unique<TTestStyled>();
    TTestStyled* s = styled.get();
    C->Card.Objects().Add(std::move(styled));
    TTestStyleProperty p;
    p.Color = 0xABCDEF;
    TRectProperty r;
    r.Rect = TCoordRect(5, 6, 7, 8);
    C->Card.ChangeProperties(*s, {&p, &r});
    EXPECT_EQ(s->Style().Color, 0xABCDEFu);
    EXPECT_EQ(s->RectProperty().Rect, TCoordRect(5, 6, 7, 8));
    // The styled object is neither a labelled test shape nor a group, so the log names it "?".
    EXPECT_EQ(C->Log.Take(), QStringLiteral("chg:? chg:? geo content"));
    C->Card.History().Undo();
    EXPECT_EQ(s->Style().Color, 0xFFFFFFu);
    EXPECT_EQ(s->RectProperty().Rect, TCoordRect());
    C->Card.History().Redo();
    EXPECT_EQ(s->Style().Color, 0xABCDEFu);

    // Two of one class, or a property the object lacks, are refused before anything changes.
    EXPECT_THROW(C->Card.ChangeProperties(*s, {&r, &r}), Exception);
    TTestShape* plain = C->Put(QStringLiteral("P"));
    TRectProperty moved;
    moved.Rect = TCoordRect(1, 1, 2, 2);
    // The rectangle would fit this shape and the style would not. The rectangle must stay as it
    // was, so the check covers the whole set of properties first.
    EXPECT_THROW(C->Card.ChangeProperties(*plain, {&moved, &p}), EOperateException);
    EXPECT_EQ(plain->RectProperty().Rect, TCoordRect(0, 0, 100, 100));
    // One step is left, the successful change that was undone and redone; the two refused calls
    // added none.
    EXPECT_EQ(C->Card.History().Count(), 1);
}

TEST_F(CardOps, ChangeColorKeepsOneRecordPerObjectThatHasTheColour) {
    auto c1 = std::make_unique<TColorShape>();
    auto c2 = std::make_unique<TColorShape>();
    c1->Label = QStringLiteral("X");
    c2->Label = QStringLiteral("Y");
    c2->FlagProperty().Locked = true;
    TColorShape* x = c1.get();
    TColorShape* y = c2.get();
    C->Card.Objects().Add(std::move(c1));
    C->Card.Objects().Add(std::move(c2));
    TTestShape* plain = C->Put(QStringLiteral("P"));
    C->Log.Take();
    // One object of each kind: x takes the colour, y is locked, and the plain shape has no colour
    // to change. None of the three stops the others.
    C->Card.ChangeColor({x, y, plain}, 0x0000FF, 0);
    EXPECT_EQ(x->Fill, 0x0000FFu);
    EXPECT_EQ(y->Fill, clWhite) << "locked";
    EXPECT_EQ(C->Log.Take(), QStringLiteral("chg:X content"));
    // x returns no record for part 1, so nothing changes, yet the call still makes a step that
    // needs its own undo below.
    C->Card.ChangeColor({x}, 0x00FF00, 1);
    EXPECT_EQ(x->Fill, 0x0000FFu) << "no line colour";
    C->Card.History().Undo();
    C->Card.History().Undo();
    EXPECT_EQ(x->Fill, clWhite);
    // The first "content" is the change to part 1, the second its undo, and "chg:X content" the
    // undo of the first change, the one step that holds a record.
    EXPECT_EQ(C->Log.Take(), QStringLiteral("content content chg:X content"));
}

TEST_F(CardOps, AnEmptyListRecordsNoStep) {
    TCardObject& card = C->Card;
    const TDrawObjList none;
    card.MoveObjects(none, 1, 1, true);
    card.BringToFront(none);
    card.SendToBack(none);
    card.GroupObjects(none);
    card.LockObjects(none);
    card.ArrangeObjects(none, 4);
    card.ChangeColor(none, clBlack, 0);
    // Put adds its shape straight to the list, so it makes no step of its own and the count below
    // can be zero.
    card.ChangeProperties(*C->Put(QStringLiteral("A")), std::vector<const TObjProperty*>{});
    EXPECT_EQ(card.History().Count(), 0);
    EXPECT_EQ(C->Log.Take(), QString());
}

TEST_F(CardOps, ChangeColorOfRectanglesChangesOnePartAndUndoes) {
    auto rect = std::make_unique<TDrawRectangle>();
    TDrawRectangle* r = rect.get();
    // AddObject is itself a step, the oldest in the history. The two undos below take back the
    // colours and stop short of it, so r stays on the card.
    C->Card.AddObject(std::move(rect));
    const TColor fill = r->FillProperty().Color, line = r->LineProperty().Color;
    C->Card.ChangeColor({r}, 0x00FF00, 0);
    C->Card.ChangeColor({r}, 0x0000FF, 1);
    EXPECT_EQ(r->FillProperty().Color, 0x00FF00u);
    EXPECT_EQ(r->LineProperty().Color, 0x0000FFu);
    // The last change goes back alone: the line has its old colour again while the fill keeps the
    // new one.
    C->Card.History().Undo();
    EXPECT_EQ(r->LineProperty().Color, line);
    EXPECT_EQ(r->FillProperty().Color, 0x00FF00u);
    C->Card.History().Undo();
    EXPECT_EQ(r->FillProperty().Color, fill);
}

// Every operation in every state: done and destroyed, undone and destroyed, redone and
// destroyed. Shapes are counted (the fixture checks none is left), and the ASan build catches
// any object freed twice.
TEST_F(CardOps, OwnershipInEveryState) {
    using Step = std::function<void(TObservedCard&)>;
    // Looks the objects up on the card passed in, when the step runs, since a new card is built
    // for each state. Indices 1 and 3 are not neighbours, so grouping them has to close a gap.
    auto two = [](TObservedCard& c) { return TDrawObjList{c.Card.Objects().Items(1), c.Card.Objects().Items(3)}; };
    const std::pair<const char*, Step> steps[] = {
        {"add", [](TObservedCard& c) { c.Card.AddObject(MakeShape(0, 0, 1, 1)); }},
        {"delete", [&](TObservedCard& c) { c.Card.DeleteObjects(two(c)); }},
        {"group", [&](TObservedCard& c) { c.Card.GroupObjects(two(c)); }},
        {"ungroup",
         [&](TObservedCard& c) {
             c.Card.GroupObjects(two(c));
             c.Card.History().Clear();  // the group now belongs to the card
             // Grouping the objects at 1 and 3 puts the group at index 1, which is what the
             // unchecked cast relies on.
             c.Card.UngroupObject(*static_cast<TDrawGroup*>(c.Card.Objects().Items(1)));
         }},
        {"front", [&](TObservedCard& c) { c.Card.BringToFront(two(c)); }},
        {"back", [&](TObservedCard& c) { c.Card.SendToBack(two(c)); }},
        {"move", [&](TObservedCard& c) { c.Card.MoveObjects(two(c), 1, 1, true); }},
        {"arrange", [&](TObservedCard& c) { c.Card.ArrangeObjects(two(c), 4); }},
        {"lock", [&](TObservedCard& c) { c.Card.LockObjects(two(c)); }},
        {"properties",
         [&](TObservedCard& c) { c.Card.ChangeProperties(*c.Card.Objects().Items(0), TRectProperty()); }},
    };
    const int live = TTestShape::Live;  // the registry's own shapes
    for (const auto& [name, step] : steps) {
        for (int state = 0; state < 3; ++state) {
            {
                // The inner scope destroys the sheet, and with it the card and its history, before
                // the shapes are counted below. State 0 leaves the step done, 1 undone and 2
                // redone.
                TObservedCard oc;
                for (int i = 0; i < 5; ++i) oc.Put(QString::number(i), i * 10, 0, i * 10 + 5, 5);
                step(oc);
                if (state >= 1) oc.Card.History().Undo();
                if (state == 2) oc.Card.History().Redo();
            }
            EXPECT_EQ(TTestShape::Live, live) << name << " state " << state;
        }
    }
}
