/*
 * Keeps the one registered merge dialog service and answers what the dialogs ask about merge data:
 * the info of a sheet, its field names by category, and whether a merge property can be applied.
 * The service is held as a plain pointer, so it has to be withdrawn with SetEasyClick(nullptr)
 * before it is deleted.
 */
#include "merge/objects/DrawPutinPlugins.h"

#include "merge/PutinInfo.h"
#include "merge/StrFilter.h"
#include "merge/objects/PutinProperty.h"

TDrawPutinPlugins& TDrawPutinPlugins::Instance() {
    static TDrawPutinPlugins plugins;
    return plugins;
}

IFilterEasyClick& TDrawPutinPlugins::EasyClick() const {
    if (!m_easyClick) throw Exception(QStringLiteral("TPutinPropEditor.FilterEasyClick"));
    return *m_easyClick;
}

IFilterEasyClick* TDrawPutinPlugins::SetEasyClick(IFilterEasyClick* easyClick) {
    IFilterEasyClick* previous = m_easyClick;
    m_easyClick = easyClick;
    return previous;
}

TPutinInfo* SheetPutinInfo(const TSheetObject* sheet) {
    if (!sheet) return nullptr;
    const auto* ext = sheet->FindExtension<TSheetPutinExt>();
    return ext ? ext->Info() : nullptr;
}

QStringList PutinFieldNames(const TPutinInfo* info, uint32_t categories) {
    QStringList names;
    if (!info || !info->sql) return names;
    const TFieldList& fields = info->sql->GetFieldList();
    for (int i = 0; i < fields.Count(); ++i) {
        const int category = FieldCategory(fields.Info(i).fieldType);
        // The range test comes first because shifting a 32-bit value by a negative count or by 32
        // and more is undefined. With categories 126, category 7 gives 126 >> 7 = 0 and the field
        // is skipped.
        if (category >= 0 && category < 32 && (categories >> category) & 1u) names << fields.Name(i);
    }
    return names;
}

QString SelectFieldMessage() { return QStringLiteral(u"フィールドを選択してください"); }

QString CheckPutinProperty(const TPutinProperty& property, TPutinInfo* info) {
    if (!property.useMacro) return property.fieldName.isEmpty() ? SelectFieldMessage() : QString();
    IStrFilterInfo* source = nullptr;
    if (info && info->IsOpen()) {
        // The move to the first record stays in effect after the check, as info is the caller's
        // object.
        if (info->DataIndex() < 0 && info->RecordCount() > 0) info->SetDataIndex(0);
        source = info;
    }
    try {
        QStringList lines;
        TStrFilter::Evaluate(source, property.macro, lines);
        return {};
    } catch (const Exception& e) {
        return e.Message();
    }
}
