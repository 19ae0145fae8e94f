/*
 * Turns what the user picks for a merge object, a field or a wizard's macro, into a
 * TPutinItemChoice, and makes the matching text or barcode object from it. ChooseOption() starts
 * the option's wizard on m_lines and m_barcodeKind, Ok() checks the current mode and fills
 * m_choice, and MakePutinObject() passes a choice to the current factory. Choice() is a usable
 * result after Ok() has returned true.
 */
#include "merge/wizard/PutinItemChoice.h"

#include "document/barcode/BarcodeEncoder.h"
#include "document/objects/DrawRectShape.h"
#include "foundation/UserPrompt.h"
#include "merge/objects/DrawPutin.h"

// The barcode kind of a choice is stored unchanged as the object's Symbology, so the two constants
// must have the same number.
static_assert(macrowiz::kCustomerBarcode == bsCustomer);

namespace {
void applyChoice(TPutinProperty& p, const TPutinItemChoice& choice) {
    // The side that was not chosen is emptied, so an object holds either a field name or macro
    // lines.
    p.useMacro = choice.useMacro;
    p.fieldName = choice.useMacro ? QString() : choice.fieldName;
    p.macro = choice.useMacro ? choice.macro : QStringList();
}

// The merge text and merge barcode kinds of this library.
class TMergeObjectFactory : public IPutinObjectFactory {
public:
    std::unique_ptr<TDrawRectShape> MakePutinText(const TPutinItemChoice& choice) override {
        auto object = std::make_unique<TDrawPutin>();
        applyChoice(object->PutinProperty(), choice);
        return object;
    }
    std::unique_ptr<TDrawRectShape> MakePutinBarCode(const TPutinItemChoice& choice) override {
        auto object = std::make_unique<TDrawPutinBarCode>();
        applyChoice(object->PutinProperty(), choice);
        object->BarCodeProperty().Symbology = choice.barcodeKind;
        return object;
    }
};

TMergeObjectFactory g_mergeObjects;
IPutinObjectFactory* g_factory = &g_mergeObjects;
}  // namespace

IPutinObjectFactory* PutinObjectFactory() { return g_factory; }
IPutinObjectFactory* SetPutinObjectFactory(IPutinObjectFactory* factory) {
    return std::exchange(g_factory, factory ? factory : &g_mergeObjects);
}

std::unique_ptr<TDrawRectShape> MakePutinObject(const TPutinItemChoice& choice) {
    return choice.IsBarcode() ? g_factory->MakePutinBarCode(choice) : g_factory->MakePutinText(choice);
}

TPutinItemSelection::TPutinItemSelection(TPutinInfo* info, IUserPrompt& prompt, bool editOptions)
    : m_info(info), m_prompt(prompt), m_edit(editOptions), m_fields(macrowiz::MergeFields(info)),
      m_mode(editOptions ? mdOption : mdField) {
    if (!m_fields.isEmpty()) m_fieldIndex = 0;
}

TPutinItemSelection::~TPutinItemSelection() {
    // The wizard was given the addresses of m_lines and m_barcodeKind, so it is finished here,
    // while those members still exist.
    if (TMacroWizard* w = Wizard()) w->Finish();
}

QStringList TPutinItemSelection::ModeNames() { return {QStringLiteral(u"差込"), QStringLiteral(u"差込オプション指定")}; }

QStringList TPutinItemSelection::OptionNames() const {
    QStringList names{QStringLiteral(u"姓・名項目の連結"), QStringLiteral(u"住所などの項目の連結"), QStringLiteral(u"郵便番号の表記"),
                      QStringLiteral(u"項目の前後に固定文字を付加"), QStringLiteral(u"郵便局カスタマバーコード")};
    // Dropping the last name leaves indices 0 to 3 pointing at the same wizards in both uses.
    if (m_edit) names.removeLast();
    return names;
}

void TPutinItemSelection::ChooseOption(int index) {
    if (index >= OptionNames().size()) index = -1;
    if (index == m_option) return;
    // Wizard() looks up by m_option, so the old wizard has to be finished before the index
    // changes.
    if (TMacroWizard* w = Wizard()) w->Finish();
    m_option = index;
    m_barcodeKind = macrowiz::kNoBarcode;
    if (TMacroWizard* w = Wizard()) w->Start(m_info, &m_lines, &m_barcodeKind);
}

bool TPutinItemSelection::Ok() {
    m_choice = TPutinItemChoice();
    if (m_mode == mdField) {
        if (m_fieldIndex < 0 || m_fieldIndex >= m_fields.size()) {
            m_prompt.Error(QStringLiteral(u"フィールドを選択してください"));
            return false;
        }
        m_choice.fieldName = m_fields[m_fieldIndex];
        return true;
    }
    TMacroWizard* w = Wizard();
    if (!w) {
        m_prompt.Error(QStringLiteral(u"指定されていません"));
        return false;
    }
    // The wizard received this variable's address at Start(); clearing it before Accept() keeps a
    // kind from an earlier OK out of the new choice.
    m_barcodeKind = macrowiz::kNoBarcode;
    if (!w->Accept(m_prompt)) return false;
    m_choice.useMacro = true;
    m_choice.macro = w->Lines();
    m_choice.barcodeKind = m_barcodeKind;
    return true;
}
