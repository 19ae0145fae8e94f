#include "foundation/Perform.h"

#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Something a card owns; counts how often it is destroyed.
struct TItem {
    explicit TItem(int* destroyed) : Destroyed(destroyed) {}
    ~TItem() { ++*Destroyed; }
    // Counter owned by the test; it must outlive the item because the destructor writes to it.
    int* Destroyed;
};

using TItemList = std::vector<std::unique_ptr<TItem>>;

// Removes one item from the list while done and owns it meanwhile, as a deletion does.
class TTakeOperation : public TObjOperation {
public:
    TTakeOperation(TItemList& list, TItem* item) : m_list(list), m_item(item) {}
    void Do(bool notify) override {
        TObjOperation::Do(notify);
        // Searches by address, since the index of an item shifts whenever an earlier one is taken
        // out.
        for (auto it = m_list.begin(); it != m_list.end(); ++it)
            if (it->get() == m_item) {
                // Moved out before the erase, which would otherwise destroy the item together with
                // its slot.
                m_held = std::move(*it);
                m_list.erase(it);
                return;
            }
    }
    void Undo(bool notify) override {
        TObjOperation::Undo(notify);
        // The item returns at the end of the list, not at its old place: with a and b taken from
        // a, b, c, undoing b gives c, b. The tests therefore check sizes, not positions.
        m_list.push_back(std::move(m_held));
    }
    bool Holds() const { return m_held != nullptr; }

private:
    TItemList& m_list;
    // Not owned, only compared. It stays usable for a redo because Undo puts the same object back.
    TItem* m_item;
    // Filled while the operation is done. Freeing the operation in that state frees the item too;
    // after Undo it is null.
    std::unique_ptr<TItem> m_held;
};

// Writes "do <name>" and "undo <name>" (with the notify flag) into a log; optionally fails in Do.
class TLogOperation : public TObjOperation {
public:
    TLogOperation(std::vector<std::string>& log, std::string name, bool fails = false)
        : m_log(log), m_name(std::move(name)), m_fails(fails) {}
    // Logging the destruction lets the tests check when an operation is freed, not just that it
    // is.
    ~TLogOperation() override { m_log.push_back("free " + m_name); }
    void Do(bool notify) override {
        // Throws before the base call and before logging, so a failed operation leaves no "do"
        // entry.
        if (m_fails) throw Exception(QStringLiteral("failed"));
        TObjOperation::Do(notify);
        m_log.push_back("do " + m_name + (notify ? "!" : ""));
    }
    void Undo(bool notify) override {
        TObjOperation::Undo(notify);
        m_log.push_back("undo " + m_name + (notify ? "!" : ""));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_fails;
};

using Log = std::vector<std::string>;

}  // namespace

// Three items are followed through a dropped redo part. Taking a and b and undoing b leaves b and
// c in the card; performing C then frees operation B while it holds nothing, so the count stays 0.
// Clear frees a and c with their operations, making 2, and the end of the block frees b with the
// card, making 3.
TEST(Performer, DroppedRedoPartFreesEachHeldObjectExactlyOnce) {
    int destroyed = 0;
    {
        TItemList card;
        for (int i = 0; i < 3; ++i) card.push_back(std::make_unique<TItem>(&destroyed));
        TItem* a = card[0].get();
        TItem* b = card[1].get();
        TItem* c = card[2].get();

        TPerformer history;
        history.Perform(std::make_unique<TTakeOperation>(card, a));
        auto opB = std::make_unique<TTakeOperation>(card, b);
        // Only valid until C is performed, which frees operation B.
        TTakeOperation* rawB = opB.get();
        history.Perform(std::move(opB));
        EXPECT_EQ(card.size(), 1u);
        ASSERT_TRUE(history.Undo());
        EXPECT_FALSE(rawB->Holds()) << "B gave its object back to the card";
        EXPECT_EQ(history.RedoCount(), 1);

        history.Perform(std::make_unique<TTakeOperation>(card, c));
        EXPECT_EQ(destroyed, 0) << "B was freed, but the object it deleted belongs to the card again";
        EXPECT_EQ(history.Count(), 2);
        EXPECT_EQ(history.DoneCount(), 2);
        EXPECT_FALSE(history.CanRedo());
        EXPECT_EQ(card.size(), 1u);

        // A and C are done and hold a and c; the card holds b.
        history.Clear();
        EXPECT_EQ(destroyed, 2);
        EXPECT_FALSE(history.CanUndo());
        EXPECT_FALSE(history.CanRedo());
        EXPECT_FALSE(history.HasChanges());
    }
    EXPECT_EQ(destroyed, 3) << "every object freed exactly once";
}

TEST(Performer, UndoRedoWalkThePositionAndNeverFreeOperations) {
    Log log;
    TPerformer history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo()) << "nothing to undo: nothing happens";
    EXPECT_FALSE(history.Redo());
    history.Perform(nullptr);
    EXPECT_EQ(history.Count(), 0);

    history.Perform(std::make_unique<TLogOperation>(log, "A"));
    history.Perform(std::make_unique<TLogOperation>(log, "B"));
    // LastDone counts back from the current position: 0 is B, 1 is A, and 2 is past the start and
    // gives null.
    TObjOperation* b = history.LastDone(0);
    EXPECT_EQ(history.LastDone(1)->Done(), true);
    EXPECT_EQ(history.LastDone(2), nullptr);
    EXPECT_TRUE(history.HasChanges());

    EXPECT_TRUE(history.Undo());
    EXPECT_FALSE(b->Done());
    EXPECT_TRUE(history.Undo());
    EXPECT_FALSE(history.HasChanges()) << "after undoing everything the card is unmodified";
    EXPECT_EQ(history.RedoCount(), 2);
    EXPECT_EQ(history.LastDone(0), nullptr);
    EXPECT_TRUE(history.Redo());
    EXPECT_TRUE(history.Redo());
    EXPECT_FALSE(history.CanRedo());
    // The same pointer as before the undo, so a redo reuses the stored operation.
    EXPECT_EQ(history.LastDone(0), b);
    // The "!" shows that the history passes notify as true to a single operation, for undo and
    // redo as well.
    EXPECT_EQ(log, (Log{"do A!", "do B!", "undo B!", "undo A!", "do A!", "do B!"}));
    history.Clear();
    EXPECT_EQ(log.back(), "free A") << "cleared last first";
}

TEST(Performer, SequenceRunsMembersInOrderAndUndoesThemInReverseAsOneStep) {
    Log log;
    TPerformer history;
    auto seq = std::make_unique<TOpeSequence>();
    seq->Add(std::make_unique<TLogOperation>(log, "1"));
    seq->Add(std::make_unique<TLogOperation>(log, "2"));
    // A null member is ignored, which is why the count below is 3 after four calls.
    seq->Add(nullptr);
    seq->Add(std::make_unique<TLogOperation>(log, "3"));
    EXPECT_EQ(seq->Count(), 3);
    history.Perform(std::move(seq));
    EXPECT_EQ(history.DoneCount(), 1);
    history.Undo();
    history.Redo();
    EXPECT_EQ(log, (Log{"do 1", "do 2", "do 3", "undo 3", "undo 2", "undo 1", "do 1", "do 2", "do 3"}))
        << "members run without notify, undone 3, 2, 1";
}

TEST(Performer, FailedStepIsRolledBackAndLeavesTheHistoryAsItWas) {
    Log log;
    TPerformer history;
    history.Perform(std::make_unique<TLogOperation>(log, "A"));
    history.Perform(std::make_unique<TLogOperation>(log, "R"));
    history.Undo();
    // Drops the setup entries, leaving A done and R waiting to be redone.
    log.clear();

    auto seq = std::make_unique<TOpeSequence>();
    seq->Add(std::make_unique<TLogOperation>(log, "1"));
    seq->Add(std::make_unique<TLogOperation>(log, "2"));
    seq->Add(std::make_unique<TLogOperation>(log, "3", true));
    EXPECT_THROW(history.Perform(std::move(seq)), Exception);

    // Member 3 throws before it logs, so it has neither a "do" nor an "undo" entry. No "free R"
    // appears either, which shows that the redo part survived.
    EXPECT_EQ(log, (Log{"do 1", "do 2", "undo 2", "undo 1", "free 1", "free 2", "free 3"}))
        << "the failed sequence puts back what it did and is freed; the redo part is not touched";
    EXPECT_EQ(history.Count(), 2);
    EXPECT_EQ(history.DoneCount(), 1);
    EXPECT_EQ(history.RedoCount(), 1);
    log.clear();
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(log, (Log{"do R!"})) << "what could be redone before the failure still can";
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    log.clear();

    // A single failing operation leaves the history alone as well: everything still redoes.
    EXPECT_THROW(history.Perform(std::make_unique<TLogOperation>(log, "X", true)), Exception);
    EXPECT_EQ(log, (Log{"free X"}));
    EXPECT_EQ(history.Count(), 2);
    EXPECT_EQ(history.RedoCount(), 2);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.Redo());
    EXPECT_TRUE(history.Redo());

    // A step that succeeds still drops the redo part.
    history.Undo();
    log.clear();
    history.Perform(std::make_unique<TLogOperation>(log, "B"));
    // The order matters: R is freed only after B has succeeded. Freeing it first would lose the
    // redo part when the new step throws.
    EXPECT_EQ(log, (Log{"do B!", "free R"}));
    EXPECT_EQ(history.Count(), 2);
    EXPECT_FALSE(history.CanRedo());
}
