/*
 * Edits a copy of the query's sort fields, so changes reach the query when Apply() writes the copy
 * back. The left list is not stored: Unused() works it out from the query's fields and m_keys at
 * each call.
 */
#include "merge/wizard/SortEdit.h"

#include <algorithm>

TSortEditLogic::TSortEditLogic(TEasySQL& sql) : m_sql(sql), m_keys(sql.sortFields) {}

QString TSortEditLogic::KeyText(const TSortField& key) {
    return (key.Descending ? QStringLiteral(u"降順:") : QStringLiteral(u"昇順:")) + key.Name;
}

QStringList TSortEditLogic::Unused() const {
    QStringList names;
    const TFieldList& fields = m_sql.fields;
    for (int i = 0; i < fields.Count(); ++i) {
        const int category = FieldCategory(fields.Info(i).fieldType);
        // A range test, which depends on the order of the category constants.
        if (category < fcText || category > fcBoolean) continue;
        const QString& name = fields.Name(i);
        const bool used = std::any_of(m_keys.begin(), m_keys.end(),
                                      [&](const TSortField& k) { return k.Name.compare(name, Qt::CaseInsensitive) == 0; });
        if (!used) names << name;
    }
    return names;
}

QStringList TSortEditLogic::Keys() const {
    QStringList texts;
    for (const TSortField& k : m_keys) texts << KeyText(k);
    return texts;
}

void TSortEditLogic::AddKeys(QList<int> unusedIndices, bool descending) {
    // Taken once before adding, because each new key would shorten Unused() and shift the indices
    // still to be handled.
    const QStringList unused = Unused();
    std::sort(unusedIndices.begin(), unusedIndices.end());
    unusedIndices.erase(std::unique(unusedIndices.begin(), unusedIndices.end()), unusedIndices.end());
    for (int i : unusedIndices)
        if (i >= 0 && i < unused.size()) m_keys.push_back({unused[i], descending});
}

void TSortEditLogic::RemoveKeys(QList<int> keyIndices) {
    // Erases from the highest index down, so removing key 3 leaves index 1 valid. Duplicates must
    // go first, or a second erase would hit the key that moved up.
    std::sort(keyIndices.begin(), keyIndices.end(), std::greater<int>());
    keyIndices.erase(std::unique(keyIndices.begin(), keyIndices.end()), keyIndices.end());
    for (int i : keyIndices)
        if (i >= 0 && i < static_cast<int>(m_keys.size())) m_keys.erase(m_keys.begin() + i);
}

void TSortEditLogic::Apply() { m_sql.sortFields = m_keys; }
