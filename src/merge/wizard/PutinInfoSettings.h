#pragma once
// The rules of the merge table settings ("差込データベース設定") without widgets. The dialog works
// on copies of the sheet's database and query: it validates them (repairing the query to fit),
// lists the tables, lets the user choose the data again when the file moved ("再指定"), sorts,
// previews, and on OK proves the query before it builds the new merge information. Cancel puts
// the sheet's own information back as it was, reopened.

#include "merge/PutinInfo.h"

#include <functional>
#include <memory>

class IUserPrompt;

class TPutinInfoSettings {
public:
    enum TResult { rsCancel, rsOk, rsRemove };
    // Runs the database choice (the current kind and location as a start); none: cancelled.
    using TChooser = std::function<std::unique_ptr<TPutinDatabase>(uint8_t kind, const QString& location)>;

    // sheetInfo: the sheet's merge information, or none for a sheet without merge data.
    TPutinInfoSettings(TPutinInfo* sheetInfo, IUserPrompt& prompt, TChooser chooser);
    ~TPutinInfoSettings();

    // Redraws the sheet's cards (called when its data has been closed for the dialog).
    std::function<void()> OnRedraw;

    // Without merge data: the database choice (false when it is cancelled) and the first table.
    // With merge data: closes it, copies it, connects and validates the copy (with repair); what
    // went wrong is kept for ShowPendingMessage.
    bool Begin();
    // Shows the message Begin kept (once the dialog is on screen).
    void ShowPendingMessage();
    const QString& PendingMessage() const { return m_pending; }

    QString KindName() const;
    QString Location() const;
    bool Active() const;
    // The tables of the active database (none when inactive) and the query's one among them.
    QStringList Tables() const;
    int TableIndex() const;
    bool CanSort() const { return Active() && easySQL(); }
    bool CanPreview() const { return Active() && m_sql; }
    bool CanOk() const { return CanPreview(); }
    bool SortBold() const;
    // "抽出条件" is bold while the query has conditions.
    bool ConditionBold() const;
    bool CanRemove() const { return m_sheetInfo != nullptr; }

    // Another table: its fields replace the query's (conditions and sort order go).
    void ChooseTable(int index);
    // "再指定": the database chosen again; cancelled: the old one back, quietly.
    void Respecify();
    // "プレビュー": the query's records, or none after showing why.
    std::unique_ptr<IDataSet> Preview();
    // The form-built query the sort editor works on; none for typed SQL.
    TEasySQL* EasySQL() const { return easySQL(); }
    // "差込解除": the question; true when the user confirms.
    bool ConfirmRemove();
    // OK: proves the query (a failure is shown, false), then builds and opens the new merge
    // information. The count and link fields stay when the new records still have them.
    bool Ok();
    std::unique_ptr<TPutinInfo> TakeResult() { return std::move(m_result); }
    // Cancel: the user name and password learned go back to the sheet's database, which is
    // reopened.
    void Cancel();

    TPutinDatabase* Database() const { return m_db.get(); }

private:
    TEasySQL* easySQL() const { return dynamic_cast<TEasySQL*>(m_sql.get()); }
    void readFirstTable();
    // A new form-built query on that table with its fields (a failure to read them is shown).
    void setTable(const QString& table);
    void validate(QString& message);

    TPutinInfo* m_sheetInfo;
    IUserPrompt& m_prompt;
    TChooser m_chooser;
    std::unique_ptr<TPutinDatabase> m_db;
    std::unique_ptr<TSQLSetting> m_sql;
    std::unique_ptr<TPutinInfo> m_result;
    QString m_pending;
    bool m_sortBold = false;
};
