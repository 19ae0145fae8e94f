#pragma once
// The flags every draw object carries.

#include "document/properties/ObjProperty.h"

class TFlagProperty : public TPropertyImpl<TFlagProperty> {
public:
    // The object may not be moved, resized or edited.
    bool Locked = false;
    // The object is shown on the screen but not printed.
    bool NoPrint = false;

    static const TPropertyClass& Class();

    // Record: one Word, bit 0 Locked, bit 1 NoPrint, the other bits 0 (no version word).
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
