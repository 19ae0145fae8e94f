/*
 * Stores, streams and evaluates the source of a merge object's value. useMacro decides which of
 * fieldName and macro counts: GetValue reads the field or runs the macro, and the stream holds
 * only the member in use.
 */
#include "merge/objects/PutinProperty.h"

#include "foundation/Stream.h"
#include "merge/PutinInfo.h"
#include "merge/StrFilter.h"

const TPropertyClass& TPutinProperty::Class() {
    using namespace property_fields;
    static const TPropertyField fields[] = {
        Value<&TPutinProperty::useMacro>("useMacro"),
        Value<&TPutinProperty::fieldName>("fieldName"),
        Object("macro"),
    };
    static const TPropertyClass cls{"TPutinProperty", false, &Make<TPutinProperty>, fields};
    return cls;
}

void TPutinProperty::Assign(const TObjProperty& source) {
    // A property of another class is refused before any member is written, so a failed Assign
    // leaves this one unchanged.
    const auto* same = dynamic_cast<const TPutinProperty*>(&source);
    if (!same) throw EObjPropertyException(QStringLiteral("TPutinProperty.Assign"));
    useMacro = same->useMacro;
    fieldName = same->fieldName;
    macro = same->macro;
}

bool TPutinProperty::GetValue(TPutinInfo& info, QStringList& lines) const {
    if (!useMacro) return info.GetFieldText(fieldName, lines);
    try {
        TStrFilter::Evaluate(&info, macro, lines);
        return true;
    } catch (const Exception&) {  // a macro error (or a record that cannot be read)
        // Replaces whatever the macro had put into lines before it failed, so no partial result
        // reaches the caller.
        lines = QStringList{QString()};
        return false;
    }
}

QByteArray TPutinProperty::GetBlob(TPutinInfo& info) const {
    if (useMacro) return {};
    return info.GetFieldBlob(fieldName);
}

void TPutinProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    const int32_t mode = r.ReadInteger();
    // Checked before the next read, because the mode decides whether a string list or a single
    // string follows.
    if (mode != 0 && mode != 1) throw EDataFileException(FileStructureMessage());
    useMacro = mode == 1;
    if (useMacro) {
        QStringList lines;
        r.ReadStrings(lines);
        macro = lines;
        // The unused member was not saved, so a value left from before loading must not survive
        // here.
        fieldName.clear();
    } else {
        fieldName = r.ReadString();
        macro.clear();
    }
}

void TPutinProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteInteger(useMacro ? 1 : 0);
    if (useMacro)
        w.WriteStrings(macro);
    else
        w.WriteString(fieldName);
}
