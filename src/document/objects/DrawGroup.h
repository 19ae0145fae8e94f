#pragma once
// A group: several objects that are moved, printed and stored as one.

#include "document/objects/DrawObjList.h"
#include "document/objects/DrawObject.h"

class TDrawGroup : public TDrawObject {
public:
    TDrawGroup();
    ~TDrawGroup() override;

    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    // The members, owned (freed with the group).
    TOwnedDrawObjList& Items() { return m_items; }
    const TOwnedDrawObjList& Items() const { return m_items; }

    // The unions of the members' boxes; an empty group's device boxes are 0, 0, 0, 0, and its
    // coordinate box raises as that of an empty list.
    void GetCoordBox(TCoordRect& box) const override;
    void GetBoundingBox(const TCoordSystem& system, TRect& box) const override;
    void GetPaintBox(const TCoordSystem& system, TRect& box) const override;
    // True when any member is hit.
    bool HitTest(const TCoordSystem& system, QPoint point) const override;
    void MoveBy(int32_t dx, int32_t dy) override;
    void DrawGhost(const TCoordSystem& system, TCanvas& canvas, QPoint offset) override;
    // Prints the members from the last to the first.
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;
    // Moves the whole group as one box, then each member.
    void AdjustInCard(const IDrawObjectCard& card) override;
    void SetCard(IDrawObjectCard* card) override;
    void ReleaseResources() override;
    // The group's own properties, then Word 0, Word member count and each member's record.
    // Reading refuses an empty group and groups nested deeper than kMaxDepth.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
    bool CanEditProperties() const override { return false; }
    const char* GetModifierClass() const override { return "TGroupModifier"; }
    // Copies the group's own properties and replaces the members by copies of the source's.
    void Assign(const TDrawObject& source, bool stylesOnly) override;

    // Groups inside groups that a file may hold.
    static constexpr int kMaxDepth = 64;

private:
    TOwnedDrawObjList m_items;
};
