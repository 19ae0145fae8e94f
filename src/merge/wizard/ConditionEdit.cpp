/*
 * Edits the conditions on a query's fields in a private copy. The constructor clones the
 * constraints into m_constraints, one slot per query field and null where there is none; editing
 * changes these clones, and Apply() clones them back. Two numberings are in use: a "field"
 * argument counts only the fields that can take a condition, while slots count all of them, and
 * fieldIndex() converts the first into the second. A third, the entry, numbers the lines of
 * Texts() and is what Remove() expects.
 */
#include "merge/wizard/ConditionEdit.h"

#include <algorithm>

namespace {

// The range test depends on the order of the category constants: those from fcText to fcBoolean
// take conditions, so a constant added between them would be let in as well.
bool takesCondition(uint8_t type) {
    const int category = FieldCategory(type);
    return category >= fcText && category <= fcBoolean;
}

const TGeneralConst* general(const std::unique_ptr<TConstraint>& c) { return dynamic_cast<const TGeneralConst*>(c.get()); }
const TBooleanConst* boolean(const std::unique_ptr<TConstraint>& c) { return dynamic_cast<const TBooleanConst*>(c.get()); }

// A general constraint whose alternatives are all gone counts as not set. A boolean one counts as
// set even when its value is false.
bool isSet(const std::unique_ptr<TConstraint>& c) {
    if (const TGeneralConst* g = general(c)) return !g->alternatives.empty();
    return c != nullptr;
}

// The second value appears only for a range: field "Price" from 10 to 20 gives "Price 範囲 10～20".
QString alternativeText(const QString& name, const TGeneralConst::TAlternative& a) {
    QString text = name + QLatin1Char(' ') + TConditionEditLogic::OperatorCaption(a.Operator) + QLatin1Char(' ') + a.Value;
    if (a.Operator == coBetween) text += QStringLiteral(u"～") + a.Value2;
    return text;
}

}  // namespace

TConditionEditLogic::TConditionEditLogic(TEasySQL& sql) : m_sql(sql) {
    const TFieldList& fields = sql.fields;
    m_constraints.resize(static_cast<size_t>(fields.Count()));
    for (int i = 0; i < fields.Count(); ++i)
        if (const TConstraint* c = fields.Info(i).constraint.get()) m_constraints[static_cast<size_t>(i)] = c->Clone();
}

QStringList TConditionEditLogic::Fields() const {
    QStringList names;
    for (int i = 0; i < m_sql.fields.Count(); ++i)
        if (takesCondition(m_sql.fields.Info(i).fieldType)) names << m_sql.fields.Name(i);
    return names;
}

// Counts the fields that take conditions until the wanted one is reached. If the middle one of
// three fields takes none, field 1 skips it and yields query index 2. A negative or too large
// number matches nothing and throws.
int TConditionEditLogic::fieldIndex(int field) const {
    int seen = 0;
    for (int i = 0; i < m_sql.fields.Count(); ++i) {
        if (!takesCondition(m_sql.fields.Info(i).fieldType)) continue;
        if (seen++ == field) return i;
    }
    throw EPutinInfoException(QStringLiteral("TConditionEditLogic: field index"));
}

bool TConditionEditLogic::IsBoolean(int field) const {
    return FieldCategory(m_sql.fields.Info(fieldIndex(field)).fieldType) == fcBoolean;
}

// Only text fields offer coLike. Boolean fields offer no operator, which makes AddAlternative()
// refuse them; they are set through SetBoolean().
std::vector<uint16_t> TConditionEditLogic::Operators(int field) const {
    switch (FieldCategory(m_sql.fields.Info(fieldIndex(field)).fieldType)) {
        case fcText:
            return {coEqual, coNotEqual, coLess, coLessEqual, coGreater, coGreaterEqual, coBetween, coLike};
        case fcBoolean:
            return {};
        default:
            return {coEqual, coNotEqual, coLess, coLessEqual, coGreater, coGreaterEqual, coBetween};
    }
}

QString TConditionEditLogic::OperatorCaption(uint16_t op) {
    switch (op) {
        case coLess: return QStringLiteral("<");
        case coEqual: return QStringLiteral("=");
        case coGreater: return QStringLiteral(">");
        case coLessEqual: return QStringLiteral("<=");
        case coNotEqual: return QStringLiteral("<>");
        case coGreaterEqual: return QStringLiteral(">=");
        case coBetween: return QStringLiteral(u"範囲");
        case coLike: return QStringLiteral(u"含む");
        default: return QString::number(op);
    }
}

// Flattens the slots into display lines in field order. A general constraint in slot 3 with two
// alternatives gives {3, 0} and {3, 1}; another kind gives a single {3, -1}. Texts() and Remove()
// both use this list, which keeps their numbering in step.
std::vector<TConditionEditLogic::TEntry> TConditionEditLogic::entries() const {
    std::vector<TEntry> list;
    for (size_t i = 0; i < m_constraints.size(); ++i) {
        const int index = static_cast<int>(i);
        if (const TGeneralConst* g = general(m_constraints[i])) {
            for (size_t a = 0; a < g->alternatives.size(); ++a) list.push_back({index, static_cast<int>(a)});
        } else if (m_constraints[i]) {
            list.push_back({index, -1});
        }
    }
    return list;
}

QStringList TConditionEditLogic::Texts() const {
    QStringList texts;
    for (const TEntry& e : entries()) {
        const auto& c = m_constraints[static_cast<size_t>(e.fieldIndex)];
        const QString& name = m_sql.fields.Name(e.fieldIndex);
        // An alternative of -1 is read as a boolean constraint, so a further kind of constraint
        // would need its own branch here.
        if (e.alternative < 0) {
            texts << name + QStringLiteral(" = ") + (boolean(c)->value ? QStringLiteral(u"はい") : QStringLiteral(u"いいえ"));
        } else {
            const QString text = alternativeText(name, general(c)->alternatives[static_cast<size_t>(e.alternative)]);
            // Alternatives after the first are joined by "or": "Price < 10" is followed by "または
            // Price > 20".
            texts << (e.alternative > 0 ? QStringLiteral(u"または ") + text : text);
        }
    }
    return texts;
}

bool TConditionEditLogic::HasConditions() const {
    for (const auto& c : m_constraints)
        if (isSet(c)) return true;
    return false;
}

// Looks at the query's own fields, whereas the member version looks at the edited copy; the two
// can differ until Apply() has run.
bool TConditionEditLogic::HasConditions(const TFieldList& fields) {
    for (int i = 0; i < fields.Count(); ++i)
        if (isSet(fields.Info(i).constraint)) return true;
    return false;
}

// All checks come before the first change, so a refused operator or value throws with the existing
// conditions intact.
void TConditionEditLogic::AddAlternative(int field, uint16_t op, const QString& value, const QString& value2) {
    const int index = fieldIndex(field);
    const std::vector<uint16_t> ops = Operators(field);
    if (std::find(ops.begin(), ops.end(), op) == ops.end())
        throw EPutinInfoException(QStringLiteral(u"この項目にはその条件を指定できません"));
    const uint8_t type = m_sql.fields.Info(index).fieldType;
    if (op == coBetween && (value.isEmpty() || value2.isEmpty()))
        throw EPutinInfoException(QStringLiteral(u"範囲の両端を入力してください"));
    // The values are converted as the query will convert them, so that a wrong one is refused
    // here rather than when the records are opened.
    if (op != coLike) {
        TSqlParams probe;
        probe.Add(type, value);
        if (op == coBetween) probe.Add(type, value2);
    }
    auto& c = m_constraints[static_cast<size_t>(index)];
    // An empty slot or a constraint of another kind is replaced by a new general one; an existing
    // general one is kept and gains an alternative. The cast below relies on this.
    if (!general(c)) c = std::make_unique<TGeneralConst>();
    // A second value passed with any operator but coBetween is dropped.
    static_cast<TGeneralConst&>(*c).alternatives.push_back({op, value, op == coBetween ? value2 : QString()});
}

// Replaces whatever the slot held, so a boolean field has at most one condition, unlike the
// growing list of alternatives.
void TConditionEditLogic::SetBoolean(int field, bool value) {
    const int index = fieldIndex(field);
    if (!IsBoolean(field)) throw EPutinInfoException(QStringLiteral(u"この項目にはその条件を指定できません"));
    auto c = std::make_unique<TBooleanConst>();
    c->value = value;
    m_constraints[static_cast<size_t>(index)] = std::move(c);
}

// An entry outside the list is ignored. Removing one of two alternatives returns early and keeps
// the constraint; removing the last one falls through and empties the slot. Later entries move up
// by one, so numbers taken before the call no longer fit.
void TConditionEditLogic::Remove(int entry) {
    const std::vector<TEntry> list = entries();
    if (entry < 0 || entry >= static_cast<int>(list.size())) return;
    const TEntry& e = list[static_cast<size_t>(entry)];
    auto& c = m_constraints[static_cast<size_t>(e.fieldIndex)];
    if (e.alternative >= 0) {
        auto& alts = static_cast<TGeneralConst&>(*c).alternatives;
        alts.erase(alts.begin() + e.alternative);
        if (!alts.empty()) return;
    }
    c.reset();
}

void TConditionEditLogic::Clear() {
    for (auto& c : m_constraints) c.reset();
}

// Slot i is written to query field i, so the field list must not have changed since construction.
// Unset slots clear the query's constraint. Cloning, rather than moving, leaves the copy usable
// for further editing.
void TConditionEditLogic::Apply() {
    for (size_t i = 0; i < m_constraints.size(); ++i) {
        const auto& c = m_constraints[i];
        m_sql.fields.Info(static_cast<int>(i)).constraint = isSet(c) ? c->Clone() : nullptr;
    }
}
