#pragma once
// The macro wizards: each builds a merge macro from a few choices (family and given name with an
// honorific, several joined fields, a 7-digit postal code, text before and after a field, the
// customer barcode data) and checks it at once by evaluating it on the current record of the
// sheet's merge information. Presenters only: the dialog binds its controls to the choices and
// calls Build after every change.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class IStrFilterInfo;
class IUserPrompt;
class TPutinInfo;

namespace macrowiz {
// The barcode kind a wizard leaves for a merge text (no barcode).
inline constexpr uint8_t kNoBarcode = 255;
// The customer barcode's symbology.
inline constexpr uint8_t kCustomerBarcode = 8;
// Empty for empty text, else the text in double quotes with its double quotes doubled.
QString Quote(const QString& text);
// "FLD(" + Quote(field) + ")".
QString Field(const QString& field);
// The names of the fields a macro may show (categories text to memo), in field order; empty
// without merge information or fields.
QStringList MergeFields(const TPutinInfo* info);
}  // namespace macrowiz

// The fields chosen from a list into a joined list (field joining, the customer barcode's
// address): "＞" moves an available field to the end of the joined list, "＜" moves a joined
// field back to the available list at its place in field order, "<<" moves all back.
class TFieldJoinList {
public:
    void Reset(const QStringList& fields);
    const QStringList& Available() const { return m_available; }
    const QStringList& Joined() const { return m_joined; }
    // False when index is outside the list.
    bool Add(int availableIndex);
    bool Remove(int joinedIndex);
    void RemoveAll();

private:
    QStringList m_fields;
    QStringList m_available;
    QStringList m_joined;
};

class TMacroWizard {
public:
    virtual ~TMacroWizard() = default;

    virtual QString Title() const = 0;
    // Two lines, "\r" between them.
    virtual QString Description() const = 0;
    virtual QString Sample() const = 0;

    // Fills the field lists from the information (may be none), resets the choices and builds.
    // lines receives the macro; barcodeKind (may be null) is set by Accept when the wizard makes
    // a barcode. Neither is owned.
    void Start(TPutinInfo* info, QStringList* lines, uint8_t* barcodeKind);
    // Regenerates the macro from the choices and checks it.
    void Build();
    // True when the macro is valid; otherwise "指定されていません" and false.
    virtual bool Accept(IUserPrompt& prompt);
    void Finish();

    const QStringList& Fields() const { return m_fields; }
    const QStringList& Lines() const { return m_ownLines; }
    bool Valid() const { return m_valid; }
    // The result of the last check on the current record (empty when it failed) and its error.
    const QStringList& CheckResult() const { return m_result; }
    const QString& CheckError() const { return m_error; }

protected:
    // The macro lines for the current choices; none when a required choice is missing.
    virtual QStringList Generate() const = 0;
    virtual void ResetChoices() = 0;
    uint8_t* barcodeKind() const { return m_barcodeKind; }

private:
    TPutinInfo* m_info = nullptr;
    QStringList* m_lines = nullptr;
    uint8_t* m_barcodeKind = nullptr;
    QStringList m_fields;
    QStringList m_ownLines;
    QStringList m_result;
    QString m_error;
    bool m_valid = false;
};

// 姓･名ﾌｨｰﾙﾄﾞの連結.
class TConcatNameMacroWizard : public TMacroWizard {
public:
    enum TSeparator { sepNone = 0, sepBlank = 1, sepWideBlank = 2 };
    static QStringList SeparatorNames();
    static QStringList Honorifics();

    QString Title() const override;
    QString Description() const override;
    QString Sample() const override;

    QString familyField;
    QString givenField;
    int separator = sepNone;
    QString honorific;

protected:
    QStringList Generate() const override;
    void ResetChoices() override;
};

// 住所などのフィールドの連結.
class TConcatAddrMacroWizard : public TMacroWizard {
public:
    static QStringList JoinNames();

    QString Title() const override;
    QString Description() const override;
    QString Sample() const override;

    TFieldJoinList join;
    bool lineEach = false;  // ﾌｨｰﾙﾄﾞごとに行を分ける (else 一行にする)

protected:
    QStringList Generate() const override;
    void ResetChoices() override;
};

// 郵便番号(７桁).
class TZip7MacroWizard : public TMacroWizard {
public:
    enum TFormat { fmtPlain = 0, fmtHyphen = 1, fmtFirst3 = 2, fmtLast4 = 3 };
    static QStringList FormatNames();
    static QStringList MarkNames();

    QString Title() const override;
    QString Description() const override;
    QString Sample() const override;

    QString zipField;
    int format = fmtPlain;
    bool mark = false;
    // The mark cannot be chosen for the last four digits (it is then off).
    bool MarkEnabled() const { return format != fmtLast4; }
    void SetFormat(int f);

protected:
    QStringList Generate() const override;
    void ResetChoices() override;
};

// フィールドの前後に文字を付加.
class TPrecSuccMacroWizard : public TMacroWizard {
public:
    static QStringList BeforeTexts();
    static QStringList AfterTexts();

    QString Title() const override;
    QString Description() const override;
    QString Sample() const override;

    QString field;
    QString before;
    QString after;

protected:
    QStringList Generate() const override;
    void ResetChoices() override;
};

// 郵便局ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ: the address fields joined, then the customer barcode data of the postal
// field; accepting makes a barcode.
class TCustomerMacroWizard : public TMacroWizard {
public:
    QString Title() const override;
    QString Description() const override;
    QString Sample() const override;
    bool Accept(IUserPrompt& prompt) override;

    // The postal-code list: an empty first entry, then the fields.
    QStringList ZipChoices() const;
    QString zipField;
    TFieldJoinList address;

protected:
    QStringList Generate() const override;
    void ResetChoices() override;
};

// The five wizards in the order the dialog lists them.
class TMacroWizardSet {
public:
    TMacroWizardSet();
    static constexpr int kCount = 5;
    TMacroWizard& At(int i) { return *m_wizards[static_cast<size_t>(i)]; }
    TConcatNameMacroWizard& Name() { return static_cast<TConcatNameMacroWizard&>(At(0)); }
    TConcatAddrMacroWizard& Address() { return static_cast<TConcatAddrMacroWizard&>(At(1)); }
    TZip7MacroWizard& Zip7() { return static_cast<TZip7MacroWizard&>(At(2)); }
    TPrecSuccMacroWizard& PrecSucc() { return static_cast<TPrecSuccMacroWizard&>(At(3)); }
    TCustomerMacroWizard& Customer() { return static_cast<TCustomerMacroWizard&>(At(4)); }

private:
    std::array<std::unique_ptr<TMacroWizard>, kCount> m_wizards;
};
