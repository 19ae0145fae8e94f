#pragma once
// What the merge objects need from the merge dialogs above them: the merge item dialog, which
// makes a new merge object from the user's choice of a field or a macro wizard, and edits the
// macro options of an existing one. The dialogs register it at start; the model and the card
// editor reach it only through this interface.

#include <QString>
#include <QStringList>

#include <memory>

class TDrawRectShape;
class TPutinInfo;
class TPutinProperty;
class TSheetObject;

class IFilterEasyClick {
public:
    virtual ~IFilterEasyClick() = default;
    // The merge item dialog for a new object: a merge text or a merge barcode with its merge
    // property filled, or none when the user cancels. info may be none (no merge data).
    virtual std::unique_ptr<TDrawRectShape> NewPutinObject(TPutinInfo* info) = 0;
    // The option page on an existing object's merge property; true after OK (the property then
    // holds the new macro).
    virtual bool EditPutinOptions(TPutinProperty& property, TPutinInfo* info) = 0;
};

// The program's single holder of the easy-click service.
class TDrawPutinPlugins {
public:
    static TDrawPutinPlugins& Instance();

    bool HasEasyClick() const { return m_easyClick != nullptr; }
    // The registered service; without one raises "TPutinPropEditor.FilterEasyClick".
    IFilterEasyClick& EasyClick() const;
    // Registers the service (not owned); none removes it. Answers the previous one.
    IFilterEasyClick* SetEasyClick(IFilterEasyClick* easyClick);

private:
    IFilterEasyClick* m_easyClick = nullptr;
};

// The merge information of a sheet, or none.
TPutinInfo* SheetPutinInfo(const TSheetObject* sheet);

// The names of the fields of the information's query whose category (bit n for category n)
// is among categories, in field order; empty without information or query.
QStringList PutinFieldNames(const TPutinInfo* info, uint32_t categories);

// The check of a merge property before the property dialog applies it: macro mode evaluates
// the macro once against the information (on its current record, the first one when none is
// current; without open data FLD gives empty values), field mode needs a field. Answers the
// message to show, empty when the property is acceptable.
QString CheckPutinProperty(const TPutinProperty& property, TPutinInfo* info);
QString SelectFieldMessage();  // "フィールドを選択してください"
