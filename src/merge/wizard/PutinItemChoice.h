#pragma once
// The rules of the merge item selection ("差込項目選択"): what a new merge object shows (one field
// of the record, or the macro one of the wizards builds), and the options of an existing merge
// object (its macro, through the first four wizards). The objects themselves are made through
// IPutinObjectFactory (by default the merge object kinds of this library).

#include "merge/wizard/MacroWizard.h"

#include <QStringList>

#include <memory>

class IUserPrompt;
class TDrawRectShape;
class TPutinInfo;

// What the user chose: a field or a macro, and whether it is a barcode (its symbology).
struct TPutinItemChoice {
    bool useMacro = false;
    QString fieldName;
    QStringList macro;
    uint8_t barcodeKind = macrowiz::kNoBarcode;
    bool IsBarcode() const { return barcodeKind != macrowiz::kNoBarcode; }
};

// Makes the merge text and merge barcode objects for a choice.
class IPutinObjectFactory {
public:
    virtual ~IPutinObjectFactory() = default;
    virtual std::unique_ptr<TDrawRectShape> MakePutinText(const TPutinItemChoice& choice) = 0;
    virtual std::unique_ptr<TDrawRectShape> MakePutinBarCode(const TPutinItemChoice& choice) = 0;
};
// The program-wide factory: by default the merge text (TDrawPutin) and merge barcode
// (TDrawPutinBarCode, the wizard's symbology) of this library; another can be set (nullptr puts
// the default back). Returns the previous one.
IPutinObjectFactory* PutinObjectFactory();
IPutinObjectFactory* SetPutinObjectFactory(IPutinObjectFactory* factory);
// The object for a choice through the factory: a merge barcode when the choice is one, else a
// merge text.
std::unique_ptr<TDrawRectShape> MakePutinObject(const TPutinItemChoice& choice);

class TPutinItemSelection {
public:
    enum TMode { mdField = 0, mdOption = 1 };
    // editOptions: the options of an existing object (only the option page, four wizards).
    TPutinItemSelection(TPutinInfo* info, IUserPrompt& prompt, bool editOptions);
    ~TPutinItemSelection();

    // "差込", "差込オプション指定".
    static QStringList ModeNames();
    // "姓・名項目の連結" … "郵便局カスタマバーコード" (four when editing options).
    QStringList OptionNames() const;
    bool EditingOptions() const { return m_edit; }

    // The fields a merge text or barcode can show (categories text to memo).
    const QStringList& Fields() const { return m_fields; }
    TMode Mode() const { return m_mode; }
    void SetMode(TMode mode) { m_mode = m_edit ? mdOption : mode; }
    int FieldIndex() const { return m_fieldIndex; }
    void SetFieldIndex(int index) { m_fieldIndex = index; }

    // Shows an option: its wizard starts on the information (with these macro lines). -1: none.
    int OptionIndex() const { return m_option; }
    void ChooseOption(int index);
    TMacroWizard* Wizard() { return m_option < 0 ? nullptr : &m_wizards.At(m_option); }
    TMacroWizardSet& Wizards() { return m_wizards; }

    // OK: field mode needs a field ("フィールドを選択してください"); option mode needs the wizard to
    // accept its macro. False keeps the dialog open.
    bool Ok();
    const TPutinItemChoice& Choice() const { return m_choice; }

private:
    TPutinInfo* m_info;
    IUserPrompt& m_prompt;
    bool m_edit;
    QStringList m_fields;
    TMode m_mode;
    int m_fieldIndex = -1;
    int m_option = -1;
    TMacroWizardSet m_wizards;
    QStringList m_lines;
    uint8_t m_barcodeKind = macrowiz::kNoBarcode;
    TPutinItemChoice m_choice;
};
