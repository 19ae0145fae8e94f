/*
 * Carries the merge settings dialog from opening to OK or Cancel. Begin closes the sheet's data
 * and clones its database and query, or has the user choose a database when there is none; the
 * later edits touch only m_db and m_sql. Ok moves both into a new TPutinInfo that the caller
 * fetches with TakeResult, while Cancel drops them and reopens the sheet's own information.
 * Database errors mostly end up as prompts, so the dialog can stay open.
 */
#include "merge/wizard/PutinInfoSettings.h"

#include "foundation/UserPrompt.h"
#include "merge/wizard/ConditionEdit.h"

TPutinInfoSettings::TPutinInfoSettings(TPutinInfo* sheetInfo, IUserPrompt& prompt, TChooser chooser)
    : m_sheetInfo(sheetInfo), m_prompt(prompt), m_chooser(std::move(chooser)) {}

TPutinInfoSettings::~TPutinInfoSettings() = default;

bool TPutinInfoSettings::Begin() {
    if (!m_sheetInfo) {
        m_db = m_chooser ? m_chooser(static_cast<uint8_t>(TDatabaseKind::Access), QString()) : nullptr;
        if (!m_db) return false;
        readFirstTable();
        return true;
    }
    m_sheetInfo->Close();
    if (OnRedraw) OnRedraw();
    if (m_sheetInfo->database) m_db = m_sheetInfo->database->Clone();
    if (m_sheetInfo->sql) m_sql = m_sheetInfo->sql->Clone();
    if (!m_db) return true;
    try {
        m_db->SetActive(true);
    } catch (const Exception& e) {
        // Still answers true: the dialog has to open so that the user can choose the data again.
        // The message waits in m_pending until there is a window to show it over.
        m_pending = QStringLiteral(u"データベースに接続できません\r再設定してください\r(") + e.Message() + QLatin1Char(')');
        return true;
    }
    validate(m_pending);
    m_sortBold = SortBold();
    return true;
}

// Leaves message empty on success. Without a query there is nothing to check, so a fresh one on
// the first table takes its place.
void TPutinInfoSettings::validate(QString& message) {
    message.clear();
    if (!m_sql) {
        readFirstTable();
        return;
    }
    try {
        m_sql->Validate(*m_db, true, message);
    } catch (const Exception& e) {
        message = e.Message();
    }
}

void TPutinInfoSettings::readFirstTable() { setTable(m_db && !m_db->Tables().isEmpty() ? m_db->Tables().first() : QString()); }

// The new query replaces the old one even when its fields cannot be read; it then keeps the table
// name, and the user has seen the error.
void TPutinInfoSettings::setTable(const QString& table) {
    auto sql = std::make_unique<TEasySQL>();
    sql->tableName = table;
    if (m_db && !table.isEmpty()) {
        try {
            sql->ReadFields(*m_db);
        } catch (const Exception& e) {
            m_prompt.Error(e.Message());
        }
    }
    m_sql = std::move(sql);
}

void TPutinInfoSettings::ShowPendingMessage() {
    if (m_pending.isEmpty()) return;
    m_prompt.Error(m_pending);
    m_pending.clear();
}

QString TPutinInfoSettings::KindName() const { return m_db ? DatabaseKindName(m_db->kind) : QString(); }
QString TPutinInfoSettings::Location() const { return m_db ? m_db->location : QString(); }
bool TPutinInfoSettings::Active() const { return m_db && m_db->GetActive(); }
QStringList TPutinInfoSettings::Tables() const { return Active() ? m_db->Tables() : QStringList(); }

int TPutinInfoSettings::TableIndex() const {
    const TEasySQL* sql = easySQL();
    // Gives -1 for typed SQL, for an inactive database and for a table that is no longer in the
    // list.
    return sql ? static_cast<int>(Tables().indexOf(sql->tableName)) : -1;
}

bool TPutinInfoSettings::SortBold() const {
    const TEasySQL* sql = easySQL();
    return sql && !sql->sortFields.empty();
}

bool TPutinInfoSettings::ConditionBold() const {
    const TEasySQL* sql = easySQL();
    return sql && TConditionEditLogic::HasConditions(sql->fields);
}

void TPutinInfoSettings::ChooseTable(int index) {
    const QStringList tables = Tables();
    if (index >= 0 && index < tables.size()) setTable(tables[index]);
}

void TPutinInfoSettings::Respecify() {
    // Must be read before the database is deactivated below, as it decides both what a cancel
    // restores and what happens to the query.
    const bool wasActive = Active();
    const uint8_t kind = m_db ? m_db->kind : 0;
    const QString location = m_db ? m_db->location : QString();
    if (m_db) m_db->SetActive(false);
    std::unique_ptr<TPutinDatabase> chosen = m_chooser ? m_chooser(kind, location) : nullptr;
    if (!chosen) {
        if (wasActive) {
            try {
                m_db->SetActive(true);
            } catch (const Exception&) {
                // Quietly: the dialog shows the data as unavailable.
            }
        }
        return;
    }
    m_db = std::move(chosen);
    // If the old data was reachable, the user is moving to other data, so the query starts afresh.
    // If it was not, the same data has probably just moved, so the query with its conditions and
    // sort order is kept and validated against the new place.
    if (wasActive || !m_sql) {
        readFirstTable();
        return;
    }
    QString message;
    validate(message);
    if (!message.isEmpty()) m_prompt.Error(message);
}

std::unique_ptr<IDataSet> TPutinInfoSettings::Preview() {
    if (!CanPreview()) return nullptr;
    try {
        return m_sql->OpenDataset(*m_db, true);
    } catch (const Exception& e) {
        m_prompt.Error(e.Message());
        return nullptr;
    }
}

bool TPutinInfoSettings::ConfirmRemove() {
    return m_prompt.OkCancel(QStringLiteral(u"差込テーブル設定を解除します\rよろしいですか？"), TPromptAnswer::Cancel) == TPromptAnswer::Ok;
}

bool TPutinInfoSettings::Ok() {
    if (!CanOk()) return false;
    try {
        // The opened dataset is discarded at once; the call only proves that the query runs. On
        // failure both copies are still in place and the user can go on editing.
        m_sql->OpenDataset(*m_db, false);
    } catch (const Exception& e) {
        m_prompt.Error(e.Message());
        return false;
    }
    m_db->SetActive(false);
    auto info = std::make_unique<TPutinInfo>();
    // The count and link fields of the sheet's setting are kept while the records have them: a
    // count field that is gone would leave every record out.
    if (m_sheetInfo) {
        // The field list has to be consulted before m_sql is moved into the new information below.
        const TFieldList& fields = m_sql->GetFieldList();
        if (!m_sheetInfo->countField.isEmpty() && fields.IndexOf(m_sheetInfo->countField) >= 0) info->countField = m_sheetInfo->countField;
        if (!m_sheetInfo->linkField.isEmpty() && fields.IndexOf(m_sheetInfo->linkField) >= 0) info->linkField = m_sheetInfo->linkField;
    }
    info->database = std::move(m_db);
    info->sql = std::move(m_sql);
    QString message;
    info->Open(message);
    // A message from opening does not stop the OK: the query has already been proved, and the new
    // settings are handed over anyway.
    if (!message.isEmpty()) m_prompt.Error(message);
    m_result = std::move(info);
    return true;
}

void TPutinInfoSettings::Cancel() {
    // The login is copied back only if kind and location are unchanged, since after a new choice
    // it belongs to a different database. This must happen before m_db is reset, and before the
    // reopening that uses it.
    if (m_sheetInfo && m_sheetInfo->database && m_db && m_db->kind == m_sheetInfo->database->kind &&
        m_db->location == m_sheetInfo->database->location) {
        m_sheetInfo->database->userName = m_db->userName;
        m_sheetInfo->database->password = m_db->password;
    }
    m_db.reset();
    m_sql.reset();
    if (m_sheetInfo) {
        QString ignored;
        try {
            m_sheetInfo->Open(ignored);
        } catch (const Exception&) {
            // The sheet stays without open data, as on activation.
        }
    }
}
