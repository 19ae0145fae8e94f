#pragma once
// Open arrowheads at either or both ends of a line.

#include "document/properties/ObjProperty.h"
#include "foundation/Coordinate.h"

#include <cstdint>

// Where a line has arrowheads: bit 0 at the start point, bit 1 at the end point.
enum class TArrowKind : uint8_t { None = 0, Start = 1, End = 2, Both = 3 };

class TArrowProperty : public TPropertyImpl<TArrowProperty> {
public:
    // The length of each arrowhead stroke; new: 1 mm.
    TCoordValue ArrowLength{100};
    // Degrees between the line and each stroke; the editor offers 0 to 180.
    int32_t ArrowAngle = 30;
    TArrowKind ArrowKind = TArrowKind::None;

    static const TPropertyClass& Class();

    bool HasStartArrow() const { return (static_cast<uint8_t>(ArrowKind) & 1) != 0; }
    bool HasEndArrow() const { return (static_cast<uint8_t>(ArrowKind) & 2) != 0; }

    // Record: Word 0 (version), ArrowLength (6 bytes), Word angle, Word kind (12 bytes).
    // A kind above 3 is a malformed file.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
