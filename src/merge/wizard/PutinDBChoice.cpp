/*
 * Holds the table of database kinds and the state of the dialog that picks one. The selected index
 * leads to a table row, and that row decides the label, the file filter and the kind passed to the
 * opener. Ok runs the opener on the chosen path and keeps the database until TakeDatabase moves it
 * out.
 */
#include "merge/wizard/PutinDBChoice.h"

#include "foundation/UserPrompt.h"

const std::vector<TDBDefinition>& DBDefinitions() {
    static const std::vector<TDBDefinition> table{
        {0, DatabaseKindOdbcDriver(0), QStringLiteral("MSACCESS"), QStringLiteral(u"MDBﾌｧｲﾙ (*.MDB)|*.MDB|すべてのﾌｧｲﾙ (*.*)|*.*")},
        {1, DatabaseKindOdbcDriver(1), QStringLiteral("STANDARD"), QString()},
        {2, DatabaseKindOdbcDriver(2), QStringLiteral("STANDARD"), QString()},
        {3, DatabaseKindOdbcDriver(3), QString(), QString()},
        {4, DatabaseKindOdbcDriver(4), QString(), QStringLiteral(u"XLSﾌｧｲﾙ (*.XLS)|*.XLS|すべてのﾌｧｲﾙ (*.*)|*.*")},
    };
    return table;
}

// Walks the parts in pairs of description and patterns; a leftover part without a partner is
// ignored, so an empty filter gives an empty result. "XLSﾌｧｲﾙ (*.XLS)|*.XLS" becomes "XLSﾌｧｲﾙ
// (*.XLS *.xls)".
QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // The description repeats the patterns in brackets; Qt reads them from there.
        const int bracket = description.lastIndexOf(QLatin1Char('('));
        if (bracket > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(bracket).trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (t == QLatin1String("*.*") || t == QLatin1String("*")) {
                // A match-all pattern replaces those collected so far and makes the rest
                // pointless.
                patterns = QStringList{QStringLiteral("*")};
                break;
            }
            patterns << t;
            if (t.toLower() != t) patterns << t.toLower();
        }
        entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

TPutinDBChoice::TPutinDBChoice(IUserPrompt& prompt, TOpener opener) : m_prompt(prompt), m_opener(std::move(opener)) {
    if (!m_opener) m_opener = [](uint8_t kind, const QString& p) { return OpenDatabase(kind, p); };
}

QStringList TPutinDBChoice::KindNames() const {
    QStringList names;
    for (const TDBDefinition& d : DBDefinitions()) names << DatabaseKindName(d.kind);
    return names;
}

void TPutinDBChoice::SetKindIndex(int index) {
    // An index outside the table, such as the -1 of an empty selection, is ignored; Definition
    // indexes the table unchecked and depends on this.
    if (index >= 0 && index < static_cast<int>(DBDefinitions().size())) m_kindIndex = index;
}

const TDBDefinition& TPutinDBChoice::Definition() const { return DBDefinitions()[static_cast<size_t>(m_kindIndex)]; }

QString TPutinDBChoice::PathLabel() const {
    return NamesFile() ? QStringLiteral(u"データベースファイル") : QStringLiteral(u"データベースディレクトリ");
}

QString TPutinDBChoice::FolderTitle() const { return DatabaseKindName(Definition().kind) + QStringLiteral(u"ﾃﾞｨﾚｸﾄﾘ"); }

bool TPutinDBChoice::Ok() {
    if (!OkEnabled()) return false;
    try {
        m_database = m_opener(Definition().kind, path);
        // An opener that returns nothing counts as a cancel: false without a message. Only an
        // exception is shown.
        return m_database != nullptr;
    } catch (const Exception& e) {
        m_prompt.Error(e.Message());
        return false;
    }
}
