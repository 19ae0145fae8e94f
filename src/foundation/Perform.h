#pragma once
// The undo history: operations that can be done, undone and redone, sequences that run several
// operations as one step, and the performer that keeps the operations of one card.
//
// An operation owns whatever it needs to redo or undo itself. Objects change hands through
// std::unique_ptr as the operation is done and undone, so whatever an operation holds when it is
// destroyed is freed exactly once, whatever its state.

#include <cstdint>
#include <memory>
#include <vector>

class TObjOperation {
public:
    TObjOperation() = default;
    TObjOperation(const TObjOperation&) = delete;
    TObjOperation& operator=(const TObjOperation&) = delete;
    virtual ~TObjOperation() = default;

    // Marks the operation done; subclasses apply their change after calling it. notify is true
    // when the history runs the operation directly and false when a sequence runs it as a member;
    // fine-grained change notifications are sent only with notify true.
    //
    // A Do that raises must leave nothing changed (undo its own partial work before passing the
    // exception on): the history then drops the operation.
    virtual void Do(bool notify);
    // Marks the operation not done; subclasses reverse their change.
    virtual void Undo(bool notify);

    bool Done() const { return m_done; }

protected:
    void SetDone(bool done) { m_done = done; }

private:
    bool m_done = false;
};

// Several operations run as one step. Members are owned.
class TOpeSequence : public TObjOperation {
public:
    // Appends a member (taking ownership); none is ignored.
    void Add(std::unique_ptr<TObjOperation> operation);
    int Count() const { return static_cast<int>(m_members.size()); }
    TObjOperation* Members(int index) const;

    // Runs Do(false) of every member from the first to the last. When a member raises, the
    // members already done are undone, last first, and the exception passes on.
    void Do(bool notify) override;
    // Runs Undo(false) of every member from the last to the first.
    void Undo(bool notify) override;

private:
    std::vector<std::unique_ptr<TObjOperation>> m_members;
};

// The history of one card. Operations before Position are done; those at Position and after
// are the redo part. There is no limit on the number of operations kept.
class TPerformer {
public:
    TPerformer() = default;
    TPerformer(const TPerformer&) = delete;
    TPerformer& operator=(const TPerformer&) = delete;
    ~TPerformer();

    // Runs the operation's Do(true), then discards the redo part and appends the operation. When
    // Do raises, the operation is freed and the exception passes on with the history untouched,
    // its redo part included: a step that failed is never offered for undo. None does nothing.
    void Perform(std::unique_ptr<TObjOperation> operation);
    // Undoes the most recently done operation; false (and nothing happens) when there is none.
    bool Undo();
    // Redoes the first operation of the redo part; false when there is none.
    bool Redo();

    bool CanUndo() const { return m_position > 0; }
    bool CanRedo() const { return m_position < Count(); }
    // The card counts as modified while any operation is done.
    bool HasChanges() const { return CanUndo(); }
    // Frees every operation (the last first); nothing can be undone or redone afterwards.
    void Clear();

    // The operation at Position − n − 1 (n = 0: the most recently done one), or none.
    TObjOperation* LastDone(int n = 0) const;
    int DoneCount() const { return m_position; }
    int RedoCount() const { return Count() - m_position; }
    int Count() const { return static_cast<int>(m_operations.size()); }
    int Position() const { return m_position; }

private:
    // Frees the operations from index first to the end, the last first.
    void FreeFrom(int first);

    std::vector<std::unique_ptr<TObjOperation>> m_operations;
    int32_t m_position = 0;
};
