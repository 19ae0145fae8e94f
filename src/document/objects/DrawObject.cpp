/*
 * Supplies the behaviour shared by all draw objects, mostly by walking the ordered property list:
 * loading, saving, releasing, looking up by name and assigning. Hit and rubber-band tests rest on
 * the virtual GetBoundingBox, and AdjustInCard on GetCoordBox and MoveBy. Those three raise in the
 * base, so a kind has to override them before the methods built on them work. Creation and the
 * kind number written to the file come from the registry in use.
 */
#include "document/objects/DrawObject.h"

#include "document/objects/DrawObjManager.h"
#include "foundation/Stream.h"

std::unique_ptr<TDrawObject> TDrawObjectClass::Create() const { return DrawObjManager().NewObject(*this); }

// The flag property is added before a derived constructor runs, so it is the first in stored
// order. The property vector is declared ahead of the reference and therefore already exists here.
// The reference stays valid as the vector grows, since the property itself lives on the heap.
TDrawObject::TDrawObject() : m_flagProperty(AddProperty<TFlagProperty>()) {}

TDrawObject::~TDrawObject() = default;

TObjProperty* TDrawObject::PropertyAt(int index) const {
    if (index < 0 || index >= PropertyCount()) throw EListError();
    return m_properties[static_cast<size_t>(index)].get();
}

TObjProperty* TDrawObject::FindPublishedProperty(const QString& publishedName) const {
    for (const auto& p : m_properties)
        if (p->PublishedName() == publishedName) return p.get();
    return nullptr;
}

void TDrawObject::GetBoundingBox(const TCoordSystem&, TRect&) const {
    throw EDrawObjectException(QStringLiteral("TDrawObject.GetBoundingBox"));
}

void TDrawObject::GetPaintBox(const TCoordSystem& system, TRect& box) const { GetBoundingBox(system, box); }

void TDrawObject::SetCard(IDrawObjectCard* card) {
    // The old card is told while the object still points to it, and the new one only after the
    // switch. Setting the same card again therefore notifies it twice.
    if (m_card) m_card->ObjectChanged(*this);
    m_card = card;
    if (m_card)
        m_card->ObjectChanged(*this);
    else
        ReleaseResources();
}

void TDrawObject::LoadFromStream(BinaryReader& r, TSharedImageList& shared) {
    // The kind word has already been consumed by ReadObject to choose the class, so reading starts
    // at the version, although SaveToStream begins with the kind.
    ReadVersion(r);
    for (const auto& p : m_properties) p->LoadFromStream(r, shared);
}

void TDrawObject::SaveToStream(BinaryWriter& w, TSharedImageList& shared) const {
    // An unregistered class raises here, before anything is written. The cast loses nothing,
    // because the registry accepts at most 65536 kinds.
    w.WriteWord(static_cast<uint16_t>(DrawObjManager().IndexOfClass(GetClass())));
    w.WriteVersion();
    for (const auto& p : m_properties) p->SaveToStream(w, shared);
}

void TDrawObject::ReleaseResources() {
    // One try surrounds the whole loop, so properties after the one that fails are not released.
    try {
        for (const auto& p : m_properties) p->ReleaseResources();
    } catch (...) {
        // Releasing is a courtesy to the image cache; a failure must not stop the caller.
    }
}

void TDrawObject::PrintOn(IGraphicsOutput&, TFloatPoint, const TDrawingContext&) {
    throw Exception(QStringLiteral("TDrawObject.PrintOn Called !!!"));
}

bool TDrawObject::HitTest(const TCoordSystem& system, QPoint point) const {
    TRect box;
    GetBoundingBox(system, box);
    return point.x() >= box.Left && point.x() < box.Right && point.y() >= box.Top && point.y() < box.Bottom;
}

bool TDrawObject::IsInsideRect(const TCoordSystem& system, const TRect& rect) const {
    TRect box;
    GetBoundingBox(system, box);
    return box.Left >= rect.Left && box.Top >= rect.Top && box.Right <= rect.Right && box.Bottom <= rect.Bottom;
}

bool TDrawObject::IntersectsRect(const TCoordSystem& system, const TRect& rect) const {
    TRect box;
    GetBoundingBox(system, box);
    return box.Left < rect.Right && box.Right > rect.Left && box.Top < rect.Bottom && box.Bottom > rect.Top;
}

void TDrawObject::GetCoordBox(TCoordRect&) const {
    throw EDrawObjectException(QStringLiteral("TDrawObject.GetCoordBox"));
}

void TDrawObject::DrawGhost(const TCoordSystem&, TCanvas&, QPoint) {
    throw Exception(QStringLiteral("TDrawObject.DrawGhost Called !!!"));
}

void TDrawObject::MoveBy(int32_t, int32_t) { throw EDrawObjectException(QStringLiteral("TDrawObject.MoveBy")); }

// Works out one shift for each axis, first from the far edge and then from the near edge. On a
// card 10000 wide, a box from 9000 to 12000 gets dx = -2000 and ends at 7000 to 10000.
void TDrawObject::AdjustInCard(const IDrawObjectCard& card) {
    int32_t width = 0, height = 0;
    card.GetDrawingSize(width, height);
    TCoordRect box;
    GetCoordBox(box);
    // In 64 bits: coordinates from a file may be anywhere in the 32-bit range.
    int64_t dx = 0, dy = 0;
    if (width < box.Right().Value) dx = int64_t(width) - box.Right().Value;
    // Tested on the already shifted position, so the left edge wins when both cannot fit. On a
    // width of 10000, a box from 500 to 12500 first gets dx = -2500, which would put its left at
    // -2000, so dx becomes -500 and the left ends at 0.
    if (box.Left().Value + dx < 0) dx = -int64_t(box.Left().Value);
    if (height < box.Bottom().Value) dy = int64_t(height) - box.Bottom().Value;
    if (box.Top().Value + dy < 0) dy = -int64_t(box.Top().Value);
    if (dx != 0 || dy != 0) FlagProperty().Locked = false;
    // Called even when both shifts are 0, so an override must accept an empty move.
    MoveBy(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
}

std::unique_ptr<TColorUndoInfo> TDrawObject::ChangeColor(TColor, int) { return nullptr; }

void TDrawObject::RestoreColor(const TColorUndoInfo&, int) {}

void TDrawObject::BeginTextEdit(TCardEditor&) { throw Exception(QStringLiteral("TDrawObject.BeginTextEdit")); }

void TDrawObject::AddFlavors(std::vector<const TDataFlavor*>&) const {}

void TDrawObject::SetFlavorData(const TDataFlavor&, const QVariant&) {
    throw EDrawObjectException(QStringLiteral(u"データフレーバオブジェクトを設定できません"));
}

QVariant TDrawObject::GetFlavorData(const TDataFlavor&) const {
    throw EDrawObjectException(QStringLiteral(u"データフレーバオブジェクトを取得できません"));
}

void TDrawObject::Assign(const TDrawObject& source, bool stylesOnly) {
    if (&source == this) return;
    // Walks this object's properties, not the source's, so extra properties in the source are
    // ignored and the two classes need not be the same.
    for (const auto& p : m_properties) {
        // Skipped before the lookup, so with stylesOnly a missing property that is not a style
        // raises nothing.
        if (stylesOnly && !p->IsStyleProperty()) continue;
        const TObjProperty* from = source.FindPublishedProperty(p->PublishedName());
        // Properties copied before this point keep their new values.
        if (!from) throw EDrawObjectException(QStringLiteral("TDrawObject.Assign"));
        p->Assign(*from);
    }
}
