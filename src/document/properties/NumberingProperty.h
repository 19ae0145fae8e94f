#pragma once
// The settings of a numbering object: the format, the initial value and step of the running
// number, and the full-width choice.

#include "document/properties/ObjProperty.h"

#include <QString>

#include <cstdint>

class TNumberingProperty : public TPropertyImpl<TNumberingProperty> {
public:
    QString Format;
    int32_t InitValue = 1;
    int32_t StepValue = 1;
    bool FullWidth = false;

    static const TPropertyClass& Class();

    // The number printed for a numbering index: InitValue + index × StepValue, in 64 bits.
    int64_t ValueAt(int64_t index) const { return int64_t(InitValue) + index * int64_t(StepValue); }

    // Record (no version word): Word FullWidth (on reading only bit 0 counts), the format as a
    // string, Integer InitValue, Integer StepValue.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
