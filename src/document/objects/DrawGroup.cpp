/*
 * Makes several objects behave as one by passing each operation on to the members and joining
 * their boxes. The member list is owned, and its order matters for printing and storage. Groups
 * may hold groups, so loading, saving and copying recurse; loading counts its depth per thread and
 * stops at a fixed limit.
 */
#include "document/objects/DrawGroup.h"

#include "document/objects/DrawObjManager.h"
#include "foundation/Stream.h"

namespace {

// The depth of the group records being read (the reader runs on one thread at a time).
thread_local int t_readDepth = 0;

// Counts one level for as long as a LoadFromStream call runs, also when it ends by an exception.
class TReadDepthGuard {
public:
    TReadDepthGuard() {
        // Throws before counting: the destructor of a guard that was never built does not run, so
        // the depth stays balanced. With a limit of 64, the 65th nested group is refused.
        if (t_readDepth >= TDrawGroup::kMaxDepth) throw EDataFileException();
        ++t_readDepth;
    }
    ~TReadDepthGuard() { --t_readDepth; }
    TReadDepthGuard(const TReadDepthGuard&) = delete;
    TReadDepthGuard& operator=(const TReadDepthGuard&) = delete;
};

// The smallest object record: kind, version and the flag word every object has.
constexpr int64_t kMinObjectRecordBytes = 6;

}  // namespace

const TDrawObjectClass& TDrawGroup::Class() {
    static const TDrawObjectClass cls{"TDrawGroup", &ConstructDrawObject<TDrawGroup>};
    return cls;
}

TDrawGroup::TDrawGroup() = default;

TDrawGroup::~TDrawGroup() = default;

void TDrawGroup::GetCoordBox(TCoordRect& box) const { m_items.GetCoordBox(box); }

void TDrawGroup::GetBoundingBox(const TCoordSystem& system, TRect& box) const {
    box = {};
    bool first = true;
    for (TDrawObject* member : m_items) {
        TRect r;
        member->GetBoundingBox(system, r);
        // The first box is taken as it is. Joining it to the zero box would stretch the result to
        // the origin: a member from 100 to 200 would give 0 to 200.
        if (first)
            box = r;
        else
            ExtendRect(box, r);
        first = false;
    }
}

void TDrawGroup::GetPaintBox(const TCoordSystem& system, TRect& box) const {
    box = {};
    bool first = true;
    for (TDrawObject* member : m_items) {
        TRect r;
        member->GetPaintBox(system, r);
        if (first)
            box = r;
        else
            ExtendRect(box, r);
        first = false;
    }
}

bool TDrawGroup::HitTest(const TCoordSystem& system, QPoint point) const {
    for (TDrawObject* member : m_items)
        if (member->HitTest(system, point)) return true;
    return false;
}

void TDrawGroup::MoveBy(int32_t dx, int32_t dy) {
    for (TDrawObject* member : m_items) member->MoveBy(dx, dy);
}

void TDrawGroup::DrawGhost(const TCoordSystem& system, TCanvas& canvas, QPoint offset) {
    for (TDrawObject* member : m_items) member->DrawGhost(system, canvas, offset);
}

void TDrawGroup::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) {
    // What is printed later lies on top, so member 0 ends up uppermost.
    for (int i = m_items.Count() - 1; i >= 0; --i) m_items.Items(i)->PrintOn(output, offset, context);
}

void TDrawGroup::AdjustInCard(const IDrawObjectCard& card) {
    // An empty group has no coordinate box to fit into the card.
    if (m_items.IsEmpty()) return;
    TDrawObject::AdjustInCard(card);
    for (TDrawObject* member : m_items) member->AdjustInCard(card);
}

void TDrawGroup::SetCard(IDrawObjectCard* card) {
    TDrawObject::SetCard(card);
    for (TDrawObject* member : m_items) member->SetCard(card);
}

void TDrawGroup::ReleaseResources() {
    TDrawObject::ReleaseResources();
    for (TDrawObject* member : m_items) member->ReleaseResources();
}

void TDrawGroup::LoadFromStream(BinaryReader& r, TSharedImageList& shared) {
    TReadDepthGuard depth;
    TDrawObject::LoadFromStream(r, shared);
    ReadVersion(r);
    const uint16_t count = r.ReadWord();
    // No group is ever made empty; one from outside would have no box at all.
    if (count == 0) throw EDataFileException();
    // Compares the count with the data left before any member is made: 1000 members need at least
    // 6000 bytes.
    r.CheckAvailable(int64_t(count) * kMinObjectRecordBytes);
    m_items.Clear();
    for (uint16_t i = 0; i < count; ++i) m_items.Add(ReadObject(r, shared, i + 1));
}

void TDrawGroup::SaveToStream(BinaryWriter& w, TSharedImageList& shared) const {
    // The count is stored in 16 bits, where 65536 would become 0. The test comes before the first
    // write, so a refused group leaves nothing in the stream.
    if (m_items.Count() > 0xFFFF) throw Exception(QStringLiteral("TDrawGroup.SaveToStream"));
    TDrawObject::SaveToStream(w, shared);
    w.WriteVersion();
    w.WriteWord(static_cast<uint16_t>(m_items.Count()));
    for (TDrawObject* member : m_items) member->SaveToStream(w, shared);
}

void TDrawGroup::Assign(const TDrawObject& source, bool stylesOnly) {
    if (&source == this) return;
    // The kind is checked before the base copies its properties, so a source that is not a group
    // changes nothing.
    const auto* group = dynamic_cast<const TDrawGroup*>(&source);
    if (!group) throw EDrawObjectException(QStringLiteral("TDrawObject.Assign"));
    TDrawObject::Assign(source, stylesOnly);
    // Build the copies first, so a failure leaves the members as they were.
    TOwnedDrawObjList copies;
    for (TDrawObject* member : group->m_items) {
        // Creates the member's own concrete class; a nested group then copies its members through
        // its own Assign.
        auto copy = member->GetClass().Create();
        copy->Assign(*member, stylesOnly);
        copies.Add(std::move(copy));
    }
    // The former members move into the local list and are freed when it goes out of scope.
    m_items.Swap(copies);
}
