/*
 * Turns a stored merge query into an open dataset, and saves and loads that query as a binary
 * stream. One kind of setting is assembled from a table, constrained fields and sort fields; the
 * other holds literal SQL lines. For the assembled kind, the constraints append their conditions
 * to one list of lines and bind their values through one shared TSqlParams, so the names in the
 * text match the parameter list. Opening runs inside a progress scope, and the fallbacks that
 * retry a failed open give up once the user has cancelled. A literal query has a field list only
 * after it was opened, loaded or assigned.
 */
#include "merge/SQLSetting.h"

#include "merge/QueryProgress.h"

#include "merge/MemoryDB.h"

#include "foundation/FixedFormat.h"
#include "foundation/Stream.h"

namespace {

// Null marks operators without a plain infix form; BuildSQL handles BETWEEN and LIKE before asking
// here and raises on null.
const char* operatorText(uint16_t op) {
    switch (op) {
        case coLess: return "<";
        case coEqual: return "=";
        case coGreater: return ">";
        case coLessEqual: return "<=";
        case coNotEqual: return "<>";
        case coGreaterEqual: return ">=";
        default: return nullptr;
    }
}

// Surrounding spaces and a leading plus are dropped, so " +12 " gives 12. Empty text, trailing
// letters or a number beyond 64 bits raise EConvertError, quoting the text as it was given.
qlonglong parseInteger(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    const qlonglong n = (t.startsWith(QLatin1Char('+')) ? t.mid(1) : t).toLongLong(&ok);
    if (!ok) throw EConvertError(QStringLiteral(u"'%1' は正しい整数値ではありません").arg(text));
    return n;
}

}  // namespace

// The value passes through its text form, and the field type decides what is bound. The returned
// name has no colon; callers write it into the SQL themselves. The counter advances only after the
// conversion succeeded, so a value that raises leaves neither a parameter nor a gap in the
// numbering.
QString TSqlParams::Add(uint8_t fieldType, const QVariant& value) {
    QVariant v;
    const QString text = value.toString();
    switch (fieldType) {
        case ftString:
            v = text;
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            v = parseInteger(text);
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            v = ParseFixedFloat(text);
            break;
        case ftDate:
            v = ParseFixedDate(text);
            break;
        case ftTime:
            v = ParseFixedTime(text);
            break;
        case ftDateTime:
            v = ParseFixedDateTime(text);
            break;
        // Text is true only as "1" or "true" in any case; other text, "yes" or empty included,
        // becomes false and does not raise.
        case ftBoolean:
            // A truth value is bound as one.
            v = value.typeId() == QMetaType::Bool ? value.toBool() : (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
            break;
        default:
            throw EPutinInfoException(QStringLiteral("NOT YET"));
    }
    const QString name = QStringLiteral("Param%1").arg(Counter++);
    Params.push_back({name, fieldType, v});
    return name;
}

// ---- constraints ----

std::unique_ptr<TConstraint> TConstraint::ClassLoadFromStream(BinaryReader& r) {
    // The kind word is consumed here, so the object's own LoadFromStream starts right behind it.
    // The numbers must stay equal to those ClassSaveToStream writes, or saved constraints load as
    // the wrong class.
    const uint16_t kind = r.ReadWord();
    std::unique_ptr<TConstraint> c;
    if (kind == 0) c = std::make_unique<TGeneralConst>();
    else if (kind == 1) c = std::make_unique<TBooleanConst>();
    else throw EPutinInfoException(QStringLiteral("TConstraint.ClassLoadFromStream"));
    c->LoadFromStream(r);
    return c;
}

void TConstraint::ClassSaveToStream(BinaryWriter& w, const TConstraint& c) {
    if (dynamic_cast<const TGeneralConst*>(&c)) w.WriteWord(0);
    else if (dynamic_cast<const TBooleanConst*>(&c)) w.WriteWord(1);
    else throw EPutinInfoException(QStringLiteral("TConstraint.SaveToStream"));
    c.SaveToStream(w);
}

void TGeneralConst::LoadFromStream(BinaryReader& r) {
    ReadVersion(r);
    const uint16_t count = r.ReadWord();
    // Asks for 6 bytes per alternative before the loop, so a count of 1000 is checked against 6000
    // bytes. The 64-bit product cannot overflow.
    r.CheckAvailable(int64_t{count} * 6);
    alternatives.clear();
    for (uint16_t i = 0; i < count; ++i) {
        TAlternative a;
        a.Operator = r.ReadWord();
        // An operator this program does not know cannot be turned into SQL.
        if (a.Operator > coLike) throw EDataFileException();
        a.Value = r.ReadString();
        // The second value is in the stream only for BETWEEN, exactly as SaveToStream writes it;
        // reading it for another operator would shift everything that follows.
        if (a.Operator == coBetween) a.Value2 = r.ReadString();
        alternatives.push_back(a);
    }
}

void TGeneralConst::SaveToStream(BinaryWriter& w) const {
    w.WriteVersion();
    // The count is stored in 16 bits: without this test 65537 alternatives would be saved with a
    // count of 1.
    if (alternatives.size() > 0xFFFF) throw EWriteError();
    w.WriteWord(static_cast<uint16_t>(alternatives.size()));
    for (const auto& a : alternatives) {
        w.WriteWord(a.Operator);
        w.WriteString(a.Value);
        if (a.Operator == coBetween) w.WriteString(a.Value2);
    }
}

// Alternatives are joined with OR inside one outer pair of parentheses, because the caller joins
// the constraints of different fields with AND, which binds tighter. "Less than 10" and "between
// 20 and 30" thus give two conditions and take three parameters, numbered in the order they appear
// in the text.
void TGeneralConst::BuildSQL(const ISqlDialect& dialect, const QString& table, TSqlParams& params, QStringList& lines,
                             const QString& fieldName, uint8_t fieldType) const {
    if (alternatives.empty()) return;
    const QString field = dialect.QuoteField(table, fieldName);
    lines << QStringLiteral("(");
    bool first = true;
    for (const auto& a : alternatives) {
        if (!first) lines << QStringLiteral("OR");
        first = false;
        if (a.Operator == coBetween) {
            const QString p1 = params.Add(fieldType, a.Value);
            const QString p2 = params.Add(fieldType, a.Value2);
            // The arg overload with several strings substitutes in one pass, so a percent sign and
            // digit inside a field name are not taken for a placeholder.
            lines << QStringLiteral("(%1 BETWEEN :%2 AND :%3)").arg(field, p1, p2);
        } else if (a.Operator == coLike) {
            // "Contains": the text is a parameter, its wildcards escaped.
            const QString p = params.Add(ftString, dialect.ContainsPattern(a.Value));
            // The pattern is bound as a string whatever the field's type, since a wildcard pattern
            // would fail a numeric conversion. The escape clause must come from the same dialect
            // that escaped the pattern.
            lines << QStringLiteral("(%1 LIKE :%2%3)").arg(field, p, dialect.LikeEscapeClause());
        } else if (const char* op = operatorText(a.Operator)) {
            const QString p = params.Add(fieldType, a.Value);
            lines << QStringLiteral("(%1 %2 :%3)").arg(field, QLatin1String(op), p);
        } else {
            throw EPutinInfoException(QStringLiteral("TGeneralConst.BuildSQL"));
        }
    }
    lines << QStringLiteral(")");
}

// A bare word without a version in front; any nonzero word reads as true, and saving writes 1.
void TBooleanConst::LoadFromStream(BinaryReader& r) { value = r.ReadWord() != 0; }
void TBooleanConst::SaveToStream(BinaryWriter& w) const { w.WriteWord(value ? 1 : 0); }

void TBooleanConst::BuildSQL(const ISqlDialect& dialect, const QString& table, TSqlParams& params, QStringList& lines,
                             const QString& fieldName, uint8_t) const {
    // Binds a boolean regardless of the field type passed in, which is why that parameter has no
    // name.
    const QString p = params.Add(ftBoolean, value);
    lines << QStringLiteral("(%1 = :%2)").arg(dialect.QuoteField(table, fieldName), p);
}

// ---- field lists ----

TFieldList& TFieldList::operator=(const TFieldList& other) {
    // Clearing the infos below would destroy the source in a self-assignment. Constraints are
    // cloned one by one, so the two lists never share one.
    if (this == &other) return *this;
    m_names = other.m_names;
    m_infos.clear();
    for (const auto& i : other.m_infos) m_infos.push_back({i.fieldType, i.constraint ? i.constraint->Clone() : nullptr});
    return *this;
}

// Ignores case and returns the first match, or -1.
int TFieldList::IndexOf(const QString& name) const {
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Names and infos are parallel vectors: entry i of one belongs to entry i of the other, so both
// must grow and shrink together.
void TFieldList::Add(const QString& name, uint8_t type, std::unique_ptr<TConstraint> constraint) {
    m_names.push_back(name);
    m_infos.push_back({type, std::move(constraint)});
}

void TFieldList::Clear() {
    m_names.clear();
    m_infos.clear();
}

void TFieldList::LoadFromStream(BinaryReader& r) {
    ReadVersion(r);
    const uint16_t count = r.ReadWord();
    r.CheckAvailable(int64_t{count} * 8);
    // Reading goes into a local list that replaces this one only at the end; a damaged stream
    // leaves the existing fields as they were.
    TFieldList list;
    for (uint16_t i = 0; i < count; ++i) {
        // This flag, not the field type, tells whether a constraint record follows the type word.
        const bool constrained = r.ReadWord() != 0;
        const QString name = r.ReadString();
        const uint16_t type = r.ReadWord();
        std::unique_ptr<TConstraint> c;
        if (constrained) c = TConstraint::ClassLoadFromStream(r);
        list.Add(name, static_cast<uint8_t>(type), std::move(c));
    }
    *this = std::move(list);
}

void TFieldList::SaveToStream(BinaryWriter& w) const {
    w.WriteVersion();
    if (m_names.size() > 0xFFFF) throw EWriteError();
    w.WriteWord(static_cast<uint16_t>(m_names.size()));
    for (size_t i = 0; i < m_names.size(); ++i) {
        w.WriteWord(m_infos[i].constraint ? 1 : 0);
        w.WriteString(m_names[i]);
        w.WriteWord(m_infos[i].fieldType);
        if (m_infos[i].constraint) TConstraint::ClassSaveToStream(w, *m_infos[i].constraint);
    }
}

TFieldList TFieldList::FromDataSet(const IDataSet& ds) {
    TFieldList list;
    // The fields are added without constraints; whoever wants to keep old ones must carry them
    // over, as TEasySQL::Validate does.
    for (int i = 0; i < ds.FieldCount(); ++i) list.Add(ds.Field(i).Name, ds.Field(i).Type);
    return list;
}

// ---- opening ----

std::unique_ptr<IDataSet> OpenTableOrQuery(TPutinDatabase& db, const QString& table) {
    // Only engine errors lead to the SELECT fallback; other exceptions go straight to the caller.
    // The fallback needs the table's SQL name, which may differ from the name OpenTable takes.
    try {
        return db.Connection().OpenTable(table);
    } catch (const EDBEngineError&) {
        if (QueryCancelled()) throw;  // the user's stop, not a reason to try again
        return db.Connection().OpenQuery({QStringLiteral("SELECT * FROM ") + db.QuoteTable(db.SqlTableName(table)) + QStringLiteral(";")}, {});
    }
}

std::unique_ptr<IDataSet> OpenQueryWithRetry(IDbConnection& connection, const QStringList& lines, const TParams& params) {
    try {
        return connection.OpenQuery(lines, params);
    } catch (const EDBEngineError&) {
        if (QueryCancelled()) throw;  // the user's stop, not a reason to try again
    }
    // Some engines reject bracketed names, so [My Field] is tried next as "My Field" and finally
    // bare. The replacement covers the whole text, but bound values live in params and stay
    // unaltered.
    QStringList quoted = lines;
    for (QString& l : quoted) {
        l.replace(QLatin1Char('['), QLatin1Char('"'));
        l.replace(QLatin1Char(']'), QLatin1Char('"'));
    }
    try {
        return connection.OpenQuery(quoted, params);
    } catch (const EDBEngineError&) {
        if (QueryCancelled()) throw;
    }
    // The last form has no catch around it, so its error is the one the caller sees.
    for (QString& l : quoted) l.remove(QLatin1Char('"'));
    return connection.OpenQuery(quoted, params);
}

// ---- TEasySQL ----

void TEasySQL::Assign(const TSQLSetting& other) {
    const auto* o = dynamic_cast<const TEasySQL*>(&other);
    // Raised before anything is copied, so assigning from the other kind of setting leaves this
    // one intact.
    if (!o) throw EPutinInfoException(QStringLiteral("TEasySQL.Assign"));
    tableName = o->tableName;
    fields = o->fields;
    sortFields = o->sortFields;
}

std::unique_ptr<TSQLSetting> TEasySQL::Clone() const {
    auto c = std::make_unique<TEasySQL>();
    c->Assign(*this);
    return c;
}

void TEasySQL::SaveToStream(BinaryWriter& w) const {
    // The version number that LoadFromStream passes to CheckVersion.
    w.WriteInteger(0);
    w.WriteString(tableName);
    fields.SaveToStream(w);
    if (sortFields.size() > 0xFFFF) throw EWriteError();
    w.WriteWord(static_cast<uint16_t>(sortFields.size()));
    for (const auto& s : sortFields) {
        w.WriteWord(s.Descending ? 1 : 0);
        w.WriteString(s.Name);
    }
}

void TEasySQL::LoadFromStream(BinaryReader& r) {
    CheckVersion(r.ReadInteger());
    // Table, fields and sort order are collected in locals and moved in together once all was
    // read, so a failed load never leaves a mixed setting.
    QString table = r.ReadString();
    TFieldList list;
    list.LoadFromStream(r);
    const uint16_t count = r.ReadWord();
    r.CheckAvailable(int64_t{count} * 6);
    std::vector<TSortField> sorts;
    for (uint16_t i = 0; i < count; ++i) {
        TSortField s;
        // Only 1 means descending; other values sort ascending.
        s.Descending = r.ReadWord() == 1;
        s.Name = r.ReadString();
        sorts.push_back(s);
    }
    tableName = std::move(table);
    fields = std::move(list);
    sortFields = std::move(sorts);
}

// Without a sort field or constraint the table can be opened directly, with no SQL at all.
bool TEasySQL::NeedsQuery() const {
    if (!sortFields.empty()) return true;
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.Info(i).constraint) return true;
    return false;
}

// Produces the SELECT line, then WHERE or AND before each constraint, the sort fields and a
// closing semicolon. Parameter names are unique within this one statement only, as the counter
// belongs to the local TSqlParams. Whatever lines and params held before is replaced.
void TEasySQL::BuildSQL(const ISqlDialect& dialect, const QString& table, bool fieldListQuery, QStringList& lines, TParams& params) const {
    TSqlParams p;
    QStringList select;
    if (fieldListQuery)
        for (int i = 0; i < fields.Count(); ++i) {
            // The range test relies on the order of the category constants. Fields outside it are
            // left out of the result; if none remains, the statement selects * instead.
            const int category = FieldCategory(fields.Info(i).fieldType);
            if (category >= fcText && category <= fcBoolean) select << dialect.QuoteField(table, fields.Name(i));
        }
    lines.clear();
    lines << QStringLiteral("SELECT ") + (select.isEmpty() ? QStringLiteral("*") : select.join(QLatin1Char(','))) + QStringLiteral(" FROM ") +
                 dialect.QuoteTable(table);
    bool first = true;
    for (int i = 0; i < fields.Count(); ++i) {
        const TFieldInfo& info = fields.Info(i);
        if (!info.constraint) continue;
        lines << (first ? QStringLiteral("WHERE") : QStringLiteral("AND"));
        first = false;
        info.constraint->BuildSQL(dialect, table, p, lines, fields.Name(i), info.fieldType);
    }
    // Each sort field gets its own line, the first opening the clause and later ones starting with
    // a comma, so list order is sort priority.
    for (size_t i = 0; i < sortFields.size(); ++i)
        lines << (i == 0 ? QStringLiteral("ORDER BY ") : QStringLiteral(", ")) + dialect.QuoteField(table, sortFields[i].Name) +
                     (sortFields[i].Descending ? QStringLiteral(" DESC") : QString());
    lines << QStringLiteral(";");
    params = std::move(p.Params);
}

std::unique_ptr<IDataSet> TEasySQL::OpenDataset(TPutinDatabase& db, bool fieldListQuery) {
    TQueryProgressScope progress(db.Connection());  // the querying window while it runs
    if (!NeedsQuery()) return db.Connection().OpenTable(tableName);
    QStringList lines;
    TParams params;
    if (db.NeedsTemporaryCopy()) {
        // The copy is made in memory and goes with the query's result: no file is written.
        const QString temp = QStringLiteral("DBTEMP.DB");
        std::unique_ptr<IDataSet> source = OpenTableOrQuery(db, tableName);
        std::unique_ptr<TMemoryDatabase> copy = TMemoryDatabase::CreateCopy(*source, temp);
        progress.Watch(*copy);
        // The original database still supplies the quoting although the copy runs the query. The
        // copy's name is passed so that the FROM clause and field references are built from it.
        BuildSQL(db, temp, fieldListQuery, lines, params);
        return OpenQueryWithRetry(*copy, lines, params);
    }
    BuildSQL(db, db.SqlTableName(tableName), fieldListQuery, lines, params);
    return OpenQueryWithRetry(db.Connection(), lines, params);
}

// Replaces the whole field list, so constraints set on the old fields are lost.
void TEasySQL::ReadFields(TPutinDatabase& db) {
    std::unique_ptr<IDataSet> ds = OpenTableOrQuery(db, tableName);
    fields = TFieldList::FromDataSet(*ds);
}

// Leaves the message empty when the setting still fits the database. With repair false it only
// reports; with repair true it also drops what no longer fits and adopts the present fields.
void TEasySQL::Validate(TPutinDatabase& db, bool repair, QString& message) {
    message.clear();
    std::unique_ptr<IDataSet> ds;
    try {
        ds = OpenTableOrQuery(db, tableName);
    } catch (const Exception&) {
        message = QStringLiteral(u"テーブル「") + tableName + QStringLiteral(u"」が無くなっています\r再設定してください");
        if (repair) {
            const QStringList tables = db.Tables();
            // Repair falls back to the first table the database lists, with no sorting or
            // constraints, or to an empty name when it has no tables.
            tableName = tables.isEmpty() ? QString() : tables.first();
            sortFields.clear();
            fields.Clear();
            if (!tableName.isEmpty()) ReadFields(db);
        }
        return;
    }
    TFieldList current = TFieldList::FromDataSet(*ds);
    bool differs = false;
    for (int i = 0; i < fields.Count(); ++i) {
        // Fields without a constraint may vanish or change type without a message, since the query
        // does not depend on them.
        if (!fields.Info(i).constraint) continue;
        const int at = current.IndexOf(fields.Name(i));
        // A constraint survives only if its field has the same type: one made for an integer field
        // is dropped when that field is now text, because its values would be converted
        // differently.
        if (at < 0 || current.Info(at).fieldType != fields.Info(i).fieldType) {
            differs = true;
        } else if (repair) {
            current.Info(at).constraint = fields.Info(i).constraint->Clone();
        }
    }
    std::vector<TSortField> sorts;
    for (const auto& s : sortFields) {
        // Sort fields are matched by name alone; a changed type does not matter for ordering.
        if (current.IndexOf(s.Name) < 0) differs = true;
        else sorts.push_back(s);
    }
    if (differs)
        message = QStringLiteral(u"データベースの構造が以前と異なります\r抽出条件あるいは並べ替え条件が失われました\r再設定してください");
    // Done even when nothing differs, so that added or reordered columns reach the field list.
    if (repair) {
        fields = std::move(current);
        sortFields = std::move(sorts);
    }
}

// ---- TDirectSQL ----

void TDirectSQL::Assign(const TSQLSetting& other) {
    const auto* o = dynamic_cast<const TDirectSQL*>(&other);
    // The source must have its field list already, so cloning a query that was never opened or
    // loaded raises too.
    if (!o || !o->fields) throw EPutinInfoException(QStringLiteral("TDirectSQL.Assign"));
    lines = o->lines;
    fields = o->fields;
}

std::unique_ptr<TSQLSetting> TDirectSQL::Clone() const {
    auto c = std::make_unique<TDirectSQL>();
    c->Assign(*this);
    return c;
}

void TDirectSQL::SaveToStream(BinaryWriter& w) const {
    if (!fields) throw EPutinInfoException(QStringLiteral("TDirectSQL.SaveToStream"));
    w.WriteVersion();
    w.WriteStrings(lines);
    fields->SaveToStream(w);
}

void TDirectSQL::LoadFromStream(BinaryReader& r) {
    ReadVersion(r);
    // Both parts are read before either member changes, so a failed load keeps the old query and
    // fields.
    QStringList l = r.ReadStrings();
    TFieldList list;
    list.LoadFromStream(r);
    lines = std::move(l);
    fields = std::move(list);
}

const TFieldList& TDirectSQL::GetFieldList() const {
    if (!fields) throw EPutinInfoException(QStringLiteral("TDirectSQL.GetFieldList"));
    return *fields;
}

std::unique_ptr<IDataSet> TDirectSQL::OpenDataset(TPutinDatabase& db, bool) {
    if (lines.isEmpty()) throw EPutinInfoException(QStringLiteral(u"何も入力されていません"));
    // Looks at the first line only: "  select a" passes, while a blank first line is refused even
    // if SELECT follows on the next.
    if (lines.first().trimmed().left(6).toUpper() != QLatin1String("SELECT"))
        throw EPutinInfoException(QStringLiteral(u"最初の語句はSELECTでなければいけません"));
    // The engine runs it only as one read-only SELECT (anything else is refused there).
    TQueryProgressScope progress(db.Connection());
    // The lines go to the engine as written, with no parameters and no retry in other quoting.
    std::unique_ptr<IDataSet> ds = db.Connection().OpenQuery(lines, {});
    // The list is taken from the actual result, and a query that fails to open leaves the previous
    // list in place.
    fields = TFieldList::FromDataSet(*ds);
    return ds;
}

// Checks the query by really running it and discarding the dataset. A success therefore refreshes
// the field list as well, while the repair flag has no effect.
void TDirectSQL::Validate(TPutinDatabase& db, bool, QString& message) {
    message.clear();
    try {
        OpenDataset(db, false);
    } catch (const Exception& e) {
        message = e.Message();
    }
}
