#include "foundation/Perform.h"

#include "foundation/Exceptions.h"

void TObjOperation::Do(bool) { m_done = true; }

void TObjOperation::Undo(bool) { m_done = false; }

void TOpeSequence::Add(std::unique_ptr<TObjOperation> operation) {
    if (operation) m_members.push_back(std::move(operation));
}

TObjOperation* TOpeSequence::Members(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return m_members[static_cast<size_t>(index)].get();
}

void TOpeSequence::Do(bool notify) {
    TObjOperation::Do(notify);
    for (size_t i = 0; i < m_members.size(); ++i) {
        try {
            m_members[i]->Do(false);
        } catch (...) {
            // Put back what the earlier members did, so the sequence as a whole changed nothing.
            for (size_t j = i; j-- > 0;) {
                try {
                    m_members[j]->Undo(false);
                } catch (...) {
                }
            }
            SetDone(false);
            throw;
        }
    }
}

void TOpeSequence::Undo(bool notify) {
    TObjOperation::Undo(notify);
    for (size_t i = m_members.size(); i-- > 0;) m_members[i]->Undo(false);
}

TPerformer::~TPerformer() { Clear(); }

void TPerformer::FreeFrom(int first) {
    while (Count() > first) m_operations.pop_back();
}

void TPerformer::Perform(std::unique_ptr<TObjOperation> operation) {
    if (!operation) return;
    // The step runs before the history changes: when it raises, it did not happen, is freed with
    // the exception on its way, and the history (the redo part too) stays exactly as it was.
    // Room is made first, so that nothing can fail once the step is done.
    m_operations.reserve(m_operations.size() + 1);
    operation->Do(true);
    FreeFrom(m_position);
    m_operations.push_back(std::move(operation));
    ++m_position;
}

bool TPerformer::Undo() {
    if (!CanUndo()) return false;
    --m_position;
    m_operations[static_cast<size_t>(m_position)]->Undo(true);
    return true;
}

bool TPerformer::Redo() {
    if (!CanRedo()) return false;
    m_operations[static_cast<size_t>(m_position)]->Do(true);
    ++m_position;
    return true;
}

void TPerformer::Clear() {
    FreeFrom(0);
    m_position = 0;
}

TObjOperation* TPerformer::LastDone(int n) const {
    const int index = m_position - n - 1;
    if (n < 0 || index < 0) return nullptr;
    return m_operations[static_cast<size_t>(index)].get();
}
