/*
 * Turns a handful of user choices into lines of macro text and tries them at once on the current
 * merge data. Start stores the borrowed pointers, reads the field names, resets the choices and
 * calls Build. Build asks the concrete wizard's Generate for the lines, copies them to the
 * caller's list and evaluates them, so validity, result and error always belong to the latest
 * lines. The dialog changes the public choices directly and must call Build after each change,
 * since Accept looks only at the outcome of the last one.
 */
#include "merge/wizard/MacroWizard.h"

#include "foundation/Exceptions.h"
#include "foundation/UserPrompt.h"
#include "merge/PutinInfo.h"
#include "merge/StrFilter.h"

namespace macrowiz {

// Doubling the inner quotes keeps the text one literal: 5"disk becomes "5""disk". Empty text gives
// nothing at all, not a pair of quotes, so callers that need an empty literal must write it
// themselves.
QString Quote(const QString& text) {
    if (text.isEmpty()) return {};
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString Field(const QString& field) { return QStringLiteral("FLD(") + Quote(field) + QLatin1Char(')'); }

// The category test is a range, so it relies on the order of the category enumerators between
// fcText and fcMemo. An exception ends the collection quietly, and the wizards then start with
// whatever names were gathered, usually none.
QStringList MergeFields(const TPutinInfo* info) {
    QStringList names;
    if (!info || !info->sql) return names;
    try {
        const TFieldList& fields = info->sql->GetFieldList();
        for (int i = 0; i < fields.Count(); ++i) {
            const int category = FieldCategory(fields.Info(i).fieldType);
            if (category >= fcText && category <= fcMemo) names << fields.Name(i);
        }
    } catch (const Exception&) {
        // SQL typed by the user that has never been opened has no field list yet.
    }
    return names;
}

}  // namespace macrowiz

using macrowiz::Field;
using macrowiz::Quote;

// ---- TFieldJoinList ----

void TFieldJoinList::Reset(const QStringList& fields) {
    // m_fields stays untouched until the next Reset; Remove and RemoveAll use it as the reference
    // for field order.
    m_fields = fields;
    m_available = fields;
    m_joined.clear();
}

bool TFieldJoinList::Add(int availableIndex) {
    if (availableIndex < 0 || availableIndex >= m_available.size()) return false;
    m_joined << m_available.takeAt(availableIndex);
    return true;
}

// Rebuilds the available list instead of inserting into it, which restores field order whatever
// the order of joining. With fields A, B, C and joined C, A, Remove(1) leaves C joined and A, B
// available.
bool TFieldJoinList::Remove(int joinedIndex) {
    if (joinedIndex < 0 || joinedIndex >= m_joined.size()) return false;
    m_joined.removeAt(joinedIndex);
    // The available list is the fields not joined, in field order.
    m_available.clear();
    for (const QString& f : m_fields)
        if (!m_joined.contains(f)) m_available << f;
    return true;
}

void TFieldJoinList::RemoveAll() {
    m_joined.clear();
    m_available = m_fields;
}

// ---- TMacroWizard ----

void TMacroWizard::Start(TPutinInfo* info, QStringList* lines, uint8_t* barcodeKind) {
    // The three pointers are borrowed and must stay valid until Finish. The field names have to be
    // read before ResetChoices, because the wizards take their default fields from Fields(), and
    // Build comes last because it generates from those defaults.
    m_info = info;
    m_lines = lines;
    m_barcodeKind = barcodeKind;
    m_fields = macrowiz::MergeFields(info);
    ResetChoices();
    Build();
}

void TMacroWizard::Build() {
    m_valid = false;
    m_result.clear();
    m_error.clear();
    m_ownLines = Generate();
    // The caller receives the lines before they are checked, so its list also holds a macro that
    // fails, and is emptied when a required choice is missing. In that empty case Build stops with
    // no error text, but the wizard is still not valid.
    if (m_lines) *m_lines = m_ownLines;
    if (m_ownLines.isEmpty()) return;
    // Without merge information there is no record to check the macro on.
    if (!m_info) {
        m_error = QStringLiteral(u"差込データがありません");
        return;
    }
    try {
        TStrFilter::Evaluate(m_info, m_ownLines, m_result);
        m_valid = true;
    } catch (const Exception& e) {
        // Evaluate fills m_result directly, so anything it wrote before throwing is dropped here.
        m_result.clear();
        m_error = e.Message();
    }
}

bool TMacroWizard::Accept(IUserPrompt& prompt) {
    if (m_valid) return true;
    prompt.Error(QStringLiteral(u"指定されていません"));
    return false;
}

// Lets go of everything borrowed from the caller. Accept has to run earlier, because the barcode
// kind can no longer be passed on once its pointer is null.
void TMacroWizard::Finish() {
    m_fields.clear();
    m_info = nullptr;
    m_lines = nullptr;
    m_barcodeKind = nullptr;
}

// ---- the five wizards ----

namespace {
// Shared by the name wizard and the before/after wizard. The full-width space is part of each
// honorific, so the generators append the text without adding a separator; the empty first entry
// means no honorific.
const QStringList& honorificList() {
    static const QStringList list{QString(), QStringLiteral(u"　様"), QStringLiteral(u"　御中"), QStringLiteral(u"　殿"),
                                  QStringLiteral(u"　先生"), QStringLiteral(u"　君")};
    return list;
}
QString firstOrEmpty(const QStringList& l) { return l.isEmpty() ? QString() : l.first(); }
}  // namespace

QStringList TConcatNameMacroWizard::SeparatorNames() {
    return {QStringLiteral(u"なし"), QStringLiteral(u"空白(半角)"), QStringLiteral(u"空白(全角)")};
}
QStringList TConcatNameMacroWizard::Honorifics() { return honorificList(); }
QString TConcatNameMacroWizard::Title() const { return QStringLiteral(u"姓･名ﾌｨｰﾙﾄﾞの連結"); }
QString TConcatNameMacroWizard::Description() const {
    return QStringLiteral(u"　差込フィールドが姓と名で分かれている場合に、これらを連結します\r"
                          u"　また、姓と名の間に空白を入れたり、最後に敬称(様、殿など)を付加することができます。");
}
QString TConcatNameMacroWizard::Sample() const { return QStringLiteral(u"FLD(\"姓\")+\" \"+FLD(\"名\")+\"　様\""); }

// Both names start on the same first field, so a macro exists from the beginning, and the user
// then picks the second field.
void TConcatNameMacroWizard::ResetChoices() {
    familyField = givenField = firstOrEmpty(Fields());
    separator = sepNone;
    honorific.clear();
}

QStringList TConcatNameMacroWizard::Generate() const {
    if (familyField.isEmpty() || givenField.isEmpty()) return {};
    QString line = Field(familyField);
    if (separator == sepBlank) line += QStringLiteral(u" + \" \"");
    else if (separator == sepWideBlank) line += QStringLiteral(u" + \"　\"");
    line += QStringLiteral(" + ") + Field(givenField);
    if (!honorific.isEmpty()) line += QStringLiteral(" + ") + Quote(honorific);
    return {line};
}

QStringList TConcatAddrMacroWizard::JoinNames() { return {QStringLiteral(u"一行にする"), QStringLiteral(u"ﾌｨｰﾙﾄﾞごとに行を分ける")}; }
QString TConcatAddrMacroWizard::Title() const { return QStringLiteral(u"住所などのフィールドの連結"); }
QString TConcatAddrMacroWizard::Description() const {
    return QStringLiteral(u"　複数のフィールドを連結します。\r"
                          u"　例えば、住所データが「住所１」、「住所２」の２つのフィールドに分割されている場合に、これを連結して印刷することができます。"
                          u"また、「住所１」を１行目に、「住所２」を２行目に印刷するということも出来ます。");
}
QString TConcatAddrMacroWizard::Sample() const { return QStringLiteral(u"FLD(\"住所1\") + FLD(\"住所2\")"); }

void TConcatAddrMacroWizard::ResetChoices() {
    join.Reset(Fields());
    lineEach = false;
}

QStringList TConcatAddrMacroWizard::Generate() const {
    if (join.Joined().isEmpty()) return {};
    QStringList parts;
    for (const QString& f : join.Joined()) parts << Field(f);
    // Both forms are a single macro line; only the operator differs. Two fields give
    // FLD("住所1")+FLD("住所2") on one printed line, or the same with & when each field gets its own.
    return {parts.join(lineEach ? QLatin1Char('&') : QLatin1Char('+'))};
}

QStringList TZip7MacroWizard::FormatNames() {
    return {QStringLiteral(u"7桁(-なし)"), QStringLiteral(u"７桁(-あり)"), QStringLiteral(u"前３桁"), QStringLiteral(u"後ろ４桁")};
}
QStringList TZip7MacroWizard::MarkNames() { return {QStringLiteral(u"なし"), QStringLiteral(u"あり")}; }
QString TZip7MacroWizard::Title() const { return QStringLiteral(u"郵便番号(７桁)"); }
QString TZip7MacroWizard::Description() const {
    return QStringLiteral(u"　７桁の郵便番号をさまざまな形に加工して印刷します。\r"
                          u"　例えば、フィールドの郵便番号から「－」を除去して、はがきや封筒の郵便番号欄に印刷できるように加工することができます。");
}
QString TZip7MacroWizard::Sample() const { return QStringLiteral(u"FLD(\"郵便番号\") | XLD(\"-\")"); }

void TZip7MacroWizard::SetFormat(int f) {
    format = f;
    // Switching to the last four digits clears the mark for good: returning to another format does
    // not bring it back. Generate tests MarkEnabled again because format is public and can be set
    // without passing through here.
    if (!MarkEnabled()) mark = false;
}

void TZip7MacroWizard::ResetChoices() {
    zipField = firstOrEmpty(Fields());
    format = fmtPlain;
    mark = false;
}

QStringList TZip7MacroWizard::Generate() const {
    if (zipField.isEmpty()) return {};
    const QString b = Field(zipField);
    const QString m = mark && MarkEnabled() ? QStringLiteral(u"\"〒\" + ") : QString();
    switch (format) {
    case fmtHyphen:
        return {m + QStringLiteral("(") + b + QStringLiteral(" | LT(1,3)) + \"-\" + (") + b + QStringLiteral(" | RT(1,4))")};
    case fmtFirst3:
        // The brackets tie the LT filter to the field once the mark stands in front: "〒" +
        // (FLD("郵便番号") | LT(1,3)). Without a mark there is just one term and they are not needed.
        return {m.isEmpty() ? b + QStringLiteral(" | LT(1,3)") : m + QStringLiteral("(") + b + QStringLiteral(" | LT(1,3))")};
    case fmtLast4:
        return {b + QStringLiteral(" | RT(1,4)")};
    default:
        // Seven digits without the hyphen: the hyphen a stored code carries is removed.
        return {m + b + QStringLiteral(" | XLD(\"-\")")};
    }
}

QStringList TPrecSuccMacroWizard::BeforeTexts() { return {QString(), QStringLiteral(u"¥"), QStringLiteral(u"￥")}; }
QStringList TPrecSuccMacroWizard::AfterTexts() { return honorificList(); }
QString TPrecSuccMacroWizard::Title() const { return QStringLiteral(u"フィールドの前後に文字を付加"); }
QString TPrecSuccMacroWizard::Description() const {
    return QStringLiteral(u"　氏名や金額などの前後に「￥」や「様」などを付加して印刷することができます。");
}
QString TPrecSuccMacroWizard::Sample() const { return QStringLiteral(u"FLD(\"氏名\")+ \"　様\""); }

void TPrecSuccMacroWizard::ResetChoices() {
    field = firstOrEmpty(Fields());
    before.clear();
    after.clear();
}

// Only the field is required. Before ¥ and an empty after give "¥"+FLD("金額").
QStringList TPrecSuccMacroWizard::Generate() const {
    if (field.isEmpty()) return {};
    QString line;
    if (!before.isEmpty()) line += Quote(before) + QLatin1Char('+');
    line += Field(field);
    if (!after.isEmpty()) line += QLatin1Char('+') + Quote(after);
    return {line};
}

QString TCustomerMacroWizard::Title() const { return QStringLiteral(u"郵便局ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ"); }
QString TCustomerMacroWizard::Description() const {
    return QStringLiteral(u"　郵便番号と住所をもとに、郵便局カスタマバーコードを印刷します。\r"
                          u"　フィールドの郵便番号が５桁の場合には自動的に７桁に変換して印刷します。");
}
QString TCustomerMacroWizard::Sample() const { return QStringLiteral(u"FLD(\"住所1\") + FLD(\"住所2\") | JPC(FLD(\"郵便番号\"))"); }

// The empty entry shifts the fields by one: entry 1 is the first field. It matches the cleared
// zipField that ResetChoices leaves.
QStringList TCustomerMacroWizard::ZipChoices() const { return QStringList{QString()} + Fields(); }

void TCustomerMacroWizard::ResetChoices() {
    zipField.clear();
    address.Reset(Fields());
}

// Writes one line per address field, each ending in + except the last, which ends in | to feed the
// JPC line. 住所1 and 住所2 with 郵便番号 give three lines: FLD("住所1") +, then FLD("住所2") |, then
// JPC(FLD("郵便番号")). The address is required but the postal field is not; without it JPC gets an
// explicit empty literal.
QStringList TCustomerMacroWizard::Generate() const {
    const QStringList& joined = address.Joined();
    if (joined.isEmpty()) return {};
    QStringList lines;
    for (int i = 0; i < joined.size(); ++i)
        lines << Field(joined[i]) + (i + 1 < joined.size() ? QStringLiteral(" +") : QStringLiteral(" |"));
    lines << (zipField.isEmpty() ? QStringLiteral("JPC(\"\")") : QStringLiteral("JPC(") + Field(zipField) + QLatin1Char(')'));
    return lines;
}

bool TCustomerMacroWizard::Accept(IUserPrompt& prompt) {
    // The base check comes first so that a refused macro leaves the caller's barcode kind
    // unchanged.
    if (!TMacroWizard::Accept(prompt)) return false;
    if (barcodeKind()) *barcodeKind() = macrowiz::kCustomerBarcode;
    return true;
}

// The order is binding: the typed accessors of the set cast At(0) to At(4) without a check, so
// each wizard must stay at the index its accessor uses.
TMacroWizardSet::TMacroWizardSet()
    : m_wizards{std::make_unique<TConcatNameMacroWizard>(), std::make_unique<TConcatAddrMacroWizard>(),
                std::make_unique<TZip7MacroWizard>(), std::make_unique<TPrecSuccMacroWizard>(),
                std::make_unique<TCustomerMacroWizard>()} {}
