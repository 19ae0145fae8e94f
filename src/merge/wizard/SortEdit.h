#pragma once
// The rules of the sort-order editor ("並べ替え設定") on a form-built query: the sort keys on the
// right ("昇順:" or "降順:" and the field name), the fields that can still be keys on the left
// (text, numbers, dates and truth values; never memo, BLOB or picture fields), in field order.

#include "merge/SQLSetting.h"

#include <QList>
#include <QStringList>

#include <vector>

class TSortEditLogic {
public:
    explicit TSortEditLogic(TEasySQL& sql);

    // "ソートキーとしない項目": the sortable fields not used as keys, in field order.
    QStringList Unused() const;
    // "ソートキーとする項目": each key as "昇順:name" or "降順:name".
    QStringList Keys() const;
    const std::vector<TSortField>& KeyFields() const { return m_keys; }

    // "昇順 >" / "降順 >": the selected unused fields (indices into Unused()) go to the end of
    // the keys in the order they stand on the left.
    void AddKeys(QList<int> unusedIndices, bool descending);
    // "<": the selected keys go back to the left list (which stays in field order).
    void RemoveKeys(QList<int> keyIndices);
    // "<<": every key goes back.
    void RemoveAll() { m_keys.clear(); }
    // OK: the keys become the query's sort fields, in order.
    void Apply();

    static QString KeyText(const TSortField& key);

private:
    TEasySQL& m_sql;
    std::vector<TSortField> m_keys;
};
