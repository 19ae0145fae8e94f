#pragma once
// The rules of the condition editor ("抽出条件設定") on a form-built query: the fields that can
// take a condition (text, numbers, dates and truth values; never memo, BLOB or picture fields),
// per field either alternatives of an operator and a value (ORed; a range takes a second value)
// or, for a truth-value field, one truth value. Conditions of different fields are ANDed. The
// editor works on copies and writes them into the query's field list on Apply.

#include "merge/SQLSetting.h"

#include <QStringList>

#include <memory>
#include <vector>

class TConditionEditLogic {
public:
    explicit TConditionEditLogic(TEasySQL& sql);

    // The fields that can take a condition, in field order.
    QStringList Fields() const;
    // True when that field (an index into Fields()) takes a truth value instead of alternatives.
    bool IsBoolean(int field) const;
    // The operators the field offers: every operator for text, all but "含む" for numbers and
    // dates, none for a truth value.
    std::vector<uint16_t> Operators(int field) const;
    // The caption of an operator ("=", "範囲", "含む" …).
    static QString OperatorCaption(uint16_t op);

    // The conditions as listed: per field in field order, its alternatives in order ("都道府県 =
    // 東京都", then "または 都道府県 = 大阪府"), or its truth value ("会員 = はい").
    QStringList Texts() const;
    bool HasConditions() const;

    // "追加": one more alternative for the field. The values must convert to the field's type
    // (the conversion's message is thrown), a range needs both values.
    void AddAlternative(int field, uint16_t op, const QString& value, const QString& value2 = {});
    // "追加" on a truth-value field: its condition becomes that value.
    void SetBoolean(int field, bool value);
    // "削除": the listed condition (an index into Texts()) goes.
    void Remove(int entry);
    // "すべて削除".
    void Clear();
    // OK: the conditions become the constraints of the query's fields.
    void Apply();

    // True when any field of the list has a condition.
    static bool HasConditions(const TFieldList& fields);

private:
    struct TEntry {
        int fieldIndex;   // into the query's field list
        int alternative;  // -1: the truth value
    };
    std::vector<TEntry> entries() const;
    int fieldIndex(int field) const;  // Fields() index → field list index (throws when out of range)

    TEasySQL& m_sql;
    std::vector<std::unique_ptr<TConstraint>> m_constraints;  // one per field of the list
};
