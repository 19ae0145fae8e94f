/*
 * Holds what all database kinds share: the grouping of type codes, the display texts, the dataset
 * helpers built on Value and Field, and the choice of a reader. The category of a field steers
 * both its display format and whether its bytes may be fetched as a BLOB. For a connection, a
 * table provider is picked by kind and wrapped in a TMemoryDatabase, so the file formats differ
 * only in their provider.
 */
#include "merge/DBEngine.h"

#include "merge/AccessTable.h"
#include "merge/DBaseTable.h"
#include "merge/MemoryDB.h"
#include "merge/ParadoxTable.h"
#include "merge/SpreadsheetTable.h"
#include "merge/TextTable.h"

#include "foundation/FixedFormat.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

// Takes a plain byte, so a code outside the enumeration is possible and lands in fcOther, as do
// ftUnknown, ftBytes, ftVarBytes and ftCursor.
TFieldCategory FieldCategory(uint8_t type) {
    switch (type) {
        case ftString:
            return fcText;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            return fcInteger;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            return fcReal;
        case ftDate:
        case ftTime:
        case ftDateTime:
            return fcDateTime;
        case ftBoolean:
            return fcBoolean;
        case ftMemo:
        case ftFmtMemo:
            return fcMemo;
        case ftBlob:
        case ftGraphic:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
            return fcBinary;
        default:
            return fcOther;
    }
}

EDBEngineError::EDBEngineError(QString message, std::vector<TDBSubError> errors)
    : Exception(std::move(message)), m_errors(std::move(errors)) {}

// Looks only at the sub-errors, not at the main message, so an error raised without sub-errors
// answers false. The word for password is searched in full-width and in half-width katakana.
bool EDBEngineError::NeedsPassword() const {
    for (const auto& e : m_errors)
        if (e.Code == kPasswordRequiredCode || e.Message.contains(QStringLiteral(u"パスワード")) ||
            e.Message.contains(QStringLiteral(u"ﾊﾟｽﾜｰﾄﾞ")))
            return true;
    return false;
}

namespace {

// Shortest text that reads back as the same double, with the exponent written as "1E20".
QString floatText(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Format 'g' switches to an exponent for large and very small values: 1e14 gives
    // "100000000000000", but 1e15 gives "1e+15" and 0.00001 gives "1e-05".
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0) return s;
    // The sign and leading zeros of the exponent are taken off and only a minus is put back:
    // "1e+20" becomes "1E20" and "1.5e-07" becomes "1.5E-7". The loop stops at one digit so that
    // the exponent cannot vanish.
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    if (exponent.startsWith(QLatin1Char('+')) || negative) exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
    return mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

}  // namespace

// The type code picks the format, not the type held in the QVariant, so a double in an integer
// field is shown as a whole number. Only codes in fcOther reach the second switch, which goes by
// the value itself.
QString FieldDisplayText(const QVariant& value, uint8_t type) {
    if (!value.isValid() || value.isNull()) return QString();
    switch (FieldCategory(type)) {
        case fcText:
        case fcMemo:
            return value.toString();
        case fcInteger:
            return QString::number(value.toLongLong());
        case fcReal:
            return type == ftCurrency ? FormatCurrency(value.toDouble()) : floatText(value.toDouble());
        case fcBoolean:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case fcDateTime:
            // The three date and time codes share one category, so they are told apart by code
            // here; what remains is ftDateTime.
            if (type == ftDate) return FormatShortDate(value.toDate());
            if (type == ftTime) return FormatLongTime(value.toTime());
            return FormatDateTime(value.toDateTime());
        case fcBinary:
            return type == ftGraphic ? QStringLiteral("(GRAPHIC)") : QStringLiteral("(BLOB)");
        default:
            break;
    }
    // Values of undetermined fields (expressions of a query) show as what they hold.
    switch (value.typeId()) {
        case QMetaType::Double:
            return floatText(value.toDouble());
        case QMetaType::QByteArray:
            return QStringLiteral("(BLOB)");
        default:
            return value.toString();
    }
}

// With duplicate names, as a join can produce, only the first field can be found by name; the
// others need their index.
int IDataSet::FindField(const QString& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (Field(i).Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString IDataSet::DisplayText(int field) const { return FieldDisplayText(Value(field), Field(field).Type); }

QStringList IDataSet::MemoLines(int field) const {
    const QString text = Value(field).toString();
    if (text.isEmpty()) return {QString()};
    // CR LF must come first in the pattern, or each such pair would count as two breaks and add an
    // empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // Only one trailing line goes: "a\n" gives one line, while "a\n\n" gives "a" and an empty
    // line. The size check keeps at least one line in the result.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();  // a final line break ends the last line
    return lines;
}

QByteArray IDataSet::Blob(int field) const {
    const QVariant v = Value(field);
    // A query expression may have an undetermined type and still hold bytes, so the value's own
    // type is accepted as well as the field's category.
    if (FieldCategory(Field(field).Type) != fcBinary && v.typeId() != QMetaType::QByteArray) return {};
    return v.toByteArray();
}

std::unique_ptr<IDbConnection> OpenDbConnection(const TConnectParams& params) {
    std::unique_ptr<ITableProvider> provider;
    switch (params.Kind) {
        case TDatabaseKind::Access:
            provider = CreateAccessProvider(params.Location);
            break;
        case TDatabaseKind::Paradox:
            provider = CreateParadoxProvider(params.Location);
            break;
        case TDatabaseKind::DBase:
        // Both kinds use one provider, which tells the memo formats apart by the memo file it
        // finds. The connection still keeps the kind that was asked for.
        case TDatabaseKind::FoxPro:
            provider = CreateDBaseProvider(params.Location);
            break;
        case TDatabaseKind::Text:
        case TDatabaseKind::SchemaText:
            provider = std::make_unique<TTextTableProvider>(params.Kind, params.Location);
            break;
        case TDatabaseKind::Excel:
            provider = CreateSpreadsheetProvider(params.Location);
            break;
        // Alias, OdbcDataSource and Btrieve end here, as does a kind value outside the
        // enumeration.
        default:
            throw EDBEngineError(QStringLiteral(u"サポートされていないDBです"));
    }
    return std::make_unique<TMemoryDatabase>(params.Kind, params.Location, std::move(provider));
}
