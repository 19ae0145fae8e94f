#pragma once
// The merge property of the merge objects: where an object's value comes from — one field of
// the current record (field mode) or a macro over the record (macro mode).

#include "document/properties/ObjProperty.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class TPutinInfo;

class TPutinProperty : public TPropertyImpl<TPutinProperty> {
public:
    // The field categories the field list offers (bit n for category n of the query's field
    // list): text, integer, real, date/time, boolean and memo for text and barcode objects;
    // BLOB and graphic fields for images.
    static constexpr uint32_t kTextCategories = 126;
    static constexpr uint32_t kImageCategories = 128;

    bool useMacro = false;  // false: field mode, true: macro mode
    QString fieldName;      // field mode
    QStringList macro;      // macro mode: the macro's lines
    uint32_t allowedCategories = kTextCategories;  // not saved

    static const TPropertyClass& Class();

    // Copies the mode, the field name and the macro; the categories stay the object's own.
    void Assign(const TObjProperty& source) override;

    // The value for the current record of info: field mode its field's lines, macro mode the
    // macro's result. False when there is none (no such field, no current record, a macro
    // error: lines are then one empty line).
    bool GetValue(TPutinInfo& info, QStringList& lines) const;
    // Field mode: the bytes of the field in the current record; macro mode none.
    QByteArray GetBlob(TPutinInfo& info) const;

    // Record (no version word): Integer 1 macro mode / 0 field mode, then the macro lines as a
    // string list or the field name as a string. Another mode value is a malformed file.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
