/*
 * Sends a colour change, or its undo, to the filling or the outline according to the part number.
 * Undoing needs the same part as the change, because the part determines which record type is
 * expected.
 */
#include "document/properties/ColorChange.h"

#include "document/properties/FillProperty.h"
#include "document/properties/LineProperty.h"

std::unique_ptr<TColorUndoInfo> ChangeShapeColor(TFillProperty* fill, TLineProperty* line, TColor color, int part) {
    // A part whose property is null falls through to the null result.
    if (part == 0 && fill) return fill->ChangeColor(color);
    if (part == 1 && line) return line->ChangeColor(color);
    return nullptr;
}

void RestoreShapeColor(TFillProperty* fill, TLineProperty* line, const TColorUndoInfo& undo, int part) {
    if (part == 0 && fill) {
        const auto* record = dynamic_cast<const TFillColorUndoInfo*>(&undo);
        // Checked before restoring, so a mismatched record leaves the colours unchanged.
        if (!record) throw EInvalidCast();
        fill->RestoreColor(*record);
    } else if (part == 1 && line) {
        const auto* record = dynamic_cast<const TLineColorUndoInfo*>(&undo);
        if (!record) throw EInvalidCast();
        line->RestoreColor(*record);
    }
}
