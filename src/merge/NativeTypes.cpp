#include "merge/NativeTypes.h"

#include "foundation/Codec.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>

const std::vector<TNativeFieldType>& NativeFieldTypes() {
    using F = TNativeFormat;
    static const std::vector<TNativeFieldType> table = {
        // Access (libmdb column types)
        {F::Access, 0x01, ftBoolean, "Yes/No"},
        {F::Access, 0x02, ftSmallint, "Byte"},
        {F::Access, 0x03, ftSmallint, "Integer"},
        {F::Access, 0x04, ftInteger, "Long Integer"},
        {F::Access, 0x05, ftCurrency, "Currency"},
        {F::Access, 0x06, ftFloat, "Single"},
        {F::Access, 0x07, ftFloat, "Double"},
        {F::Access, 0x08, ftDateTime, "Date/Time"},
        {F::Access, 0x09, ftBytes, "Binary"},
        {F::Access, 0x0A, ftString, "Text"},
        {F::Access, 0x0B, ftBlob, "OLE Object"},
        {F::Access, 0x0C, ftMemo, "Memo"},
        {F::Access, 0x0F, ftString, "Replication ID"},
        {F::Access, 0x10, ftBCD, "Decimal"},
        // Paradox (field type bytes of the .DB header)
        {F::Paradox, 0x01, ftString, "Alpha"},
        {F::Paradox, 0x02, ftDate, "Date"},
        {F::Paradox, 0x03, ftSmallint, "Short"},
        {F::Paradox, 0x04, ftInteger, "Long"},
        {F::Paradox, 0x05, ftCurrency, "Money"},
        {F::Paradox, 0x06, ftFloat, "Number"},
        {F::Paradox, 0x09, ftBoolean, "Logical"},
        {F::Paradox, 0x0C, ftMemo, "Memo"},
        {F::Paradox, 0x0D, ftBlob, "BLOb"},
        {F::Paradox, 0x0E, ftFmtMemo, "Formatted memo"},
        {F::Paradox, 0x0F, ftParadoxOle, "OLE"},
        {F::Paradox, 0x10, ftGraphic, "Graphic"},
        {F::Paradox, 0x14, ftTime, "Time"},
        {F::Paradox, 0x15, ftDateTime, "Timestamp"},
        {F::Paradox, 0x16, ftAutoInc, "Autoincrement"},
        {F::Paradox, 0x17, ftBCD, "BCD"},
        {F::Paradox, 0x18, ftBytes, "Bytes"},
        // dBase and FoxPro (type letters); N and F with decimals or 10 digits and more are
        // floats, see DBaseTable.
        {F::DBase, 'C', ftString, "Character"},
        {F::DBase, 'N', ftInteger, "Numeric"},
        {F::DBase, 'F', ftFloat, "Float"},
        {F::DBase, 'D', ftDate, "Date"},
        {F::DBase, 'L', ftBoolean, "Logical"},
        {F::DBase, 'M', ftMemo, "Memo"},
        {F::DBase, 'B', ftBlob, "Binary"},
        {F::DBase, 'G', ftDBaseOle, "General"},
        {F::DBase, 'P', ftGraphic, "Picture"},
        {F::DBase, 'I', ftInteger, "Integer"},
        {F::DBase, 'Y', ftCurrency, "Currency"},
        {F::DBase, 'T', ftDateTime, "DateTime"},
        {F::DBase, '+', ftAutoInc, "Autoincrement"},
        {F::DBase, 'O', ftFloat, "Double"},
        // Spreadsheets (the kind of the values of a column)
        {F::Spreadsheet, 's', ftString, "text"},
        {F::Spreadsheet, 'm', ftMemo, "long text"},
        {F::Spreadsheet, 'i', ftInteger, "whole numbers"},
        {F::Spreadsheet, 'n', ftFloat, "numbers"},
        {F::Spreadsheet, 'c', ftCurrency, "currency"},
        {F::Spreadsheet, 'b', ftBoolean, "truth values"},
        {F::Spreadsheet, 'd', ftDate, "dates"},
        {F::Spreadsheet, 't', ftTime, "times"},
        {F::Spreadsheet, 'T', ftDateTime, "dates with times"},
        // ODBC (SQL data types of SQLDescribeCol; the numbers are those of sql.h/sqlext.h)
        {F::Odbc, 1, ftString, "SQL_CHAR"},
        {F::Odbc, 12, ftString, "SQL_VARCHAR"},
        {F::Odbc, -1, ftMemo, "SQL_LONGVARCHAR"},
        {F::Odbc, -8, ftString, "SQL_WCHAR"},
        {F::Odbc, -9, ftString, "SQL_WVARCHAR"},
        {F::Odbc, -10, ftMemo, "SQL_WLONGVARCHAR"},
        {F::Odbc, -11, ftString, "SQL_GUID"},
        {F::Odbc, -7, ftBoolean, "SQL_BIT"},
        {F::Odbc, -6, ftSmallint, "SQL_TINYINT"},
        {F::Odbc, 5, ftSmallint, "SQL_SMALLINT"},
        {F::Odbc, 4, ftInteger, "SQL_INTEGER"},
        {F::Odbc, -5, ftInteger, "SQL_BIGINT"},
        {F::Odbc, 7, ftFloat, "SQL_REAL"},
        {F::Odbc, 6, ftFloat, "SQL_FLOAT"},
        {F::Odbc, 8, ftFloat, "SQL_DOUBLE"},
        {F::Odbc, 2, ftBCD, "SQL_NUMERIC"},
        {F::Odbc, 3, ftBCD, "SQL_DECIMAL"},
        {F::Odbc, 9, ftDate, "SQL_DATE"},
        {F::Odbc, 91, ftDate, "SQL_TYPE_DATE"},
        {F::Odbc, 10, ftTime, "SQL_TIME"},
        {F::Odbc, 92, ftTime, "SQL_TYPE_TIME"},
        {F::Odbc, 11, ftDateTime, "SQL_TIMESTAMP"},
        {F::Odbc, 93, ftDateTime, "SQL_TYPE_TIMESTAMP"},
        {F::Odbc, -2, ftBytes, "SQL_BINARY"},
        {F::Odbc, -3, ftVarBytes, "SQL_VARBINARY"},
        {F::Odbc, -4, ftBlob, "SQL_LONGVARBINARY"},
    };
    return table;
}

uint8_t NativeFieldType(TNativeFormat format, int native) {
    for (const auto& t : NativeFieldTypes())
        if (t.Format == format && t.Native == native) return t.Type;
    return ftUnknown;
}

QString DecodeCodePage(QByteArrayView bytes, int codePage, int* bad) {
    *bad = 0;
    if (codePage == 0 || codePage == 932) return cp932::Decode(bytes, bad);
    if (codePage == 65001) {
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = d.decode(bytes);
        if (d.hasError()) *bad = 1;
        return s;
    }
    // Other code pages through iconv, one character at a time on failure.
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return cp932::Decode(bytes, bad);
    QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* o = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    QString result;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;
        // An invalid or cut byte: keep what was decoded, mark it and go on after it.
        result += QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), (o - out.constData()) / 2);
        result += QChar(0xFFFD);
        ++*bad;
        ++in;
        --inLeft;
        o = out.data();
        outLeft = static_cast<size_t>(out.size());
    }
    result += QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), (o - out.constData()) / 2);
    iconv_close(cd);
    return result;
}

int DBaseLanguageDriverCodePage(int ldid) {
    switch (ldid) {
        case 0x01: return 437;
        case 0x02: return 850;
        case 0x03: return 1252;
        case 0x13: return 932;
        case 0x57: return 1252;
        case 0x64: return 852;
        case 0x65: return 866;
        case 0x7B: return 932;
        case 0x7C: return 874;
        case 0x7D: return 1255;
        case 0x7E: return 1256;
        case 0x78: return 950;
        case 0x79: return 949;
        case 0x7A: return 936;
        case 0xC8: return 1250;
        case 0xC9: return 1251;
        case 0xCA: return 1254;
        case 0xCB: return 1253;
        default: return 0;
    }
}

int CodePageFromName(const QString& raw) {
    const QString name = raw.trimmed().toUpper();
    if (name.startsWith(QLatin1String("LDID/"))) return DBaseLanguageDriverCodePage(name.mid(5).toInt());
    if (name == QLatin1String("UTF-8") || name == QLatin1String("UTF8")) return 65001;
    if (name == QLatin1String("SJIS") || name == QLatin1String("SHIFT_JIS") || name == QLatin1String("CP932") ||
        name == QLatin1String("WINDOWS-31J"))
        return 932;
    QString digits = name;
    for (const char* prefix : {"CP", "ANSI ", "ANSI", "WINDOWS-", "OEM "})
        if (digits.startsWith(QLatin1String(prefix))) digits = digits.mid(static_cast<qsizetype>(strlen(prefix)));
    bool ok = false;
    const int cp = digits.toInt(&ok);
    return ok && cp > 0 && cp < 100000 ? cp : 0;
}
