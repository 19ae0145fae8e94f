#pragma once
// Text tables and CSV files: a folder whose *.txt, *.csv, *.tab and *.asc files are tables
// (only *.txt for the schema text kind), each read whole into the shared in-memory engine.
//
// Encoding: a UTF-8 byte-order mark means UTF-8, a UTF-16LE mark UTF-16LE; otherwise the
// schema's character set; otherwise UTF-8 when the whole file is valid UTF-8 with at least one
// non-ASCII character, otherwise CP932. Bytes that are not characters become U+FFFD and are
// reported with their line.
//
// Layout: a table's section in the folder's schema.ini (ColNameHeader, Format CSVDelimited,
// TabDelimited, Delimited(c) or FixedLength, CharacterSet, TextDelimiter, ColN = name type
// [Width n]) or its NAME.SCH schema file (FILETYPE VARYING or FIXED, SEPARATOR, DELIMITER,
// FIELDn = name,type,width,decimals,offset). Without either: comma-separated, double quotes,
// the first line holds the field names.
//
// Field types without a schema, from every value of the column (empty values do not count):
//   Integer (3)  every value an optional "-" and decimal digits without a leading zero,
//                within 32 bits (so postal codes, telephone and product numbers stay text)
//   Float (6)    every value such an integer or a decimal with a point and digits on both
//                sides, at least one with a point, at most 15 significant digits
//   Memo (16)    any value longer than 255 CP932 bytes or holding a line break
//   String (1)   everything else (dates and truth values included); its size is the longest
//                value in CP932 bytes
// Empty values are null. Missing field names, and names that repeat an earlier one, become
// "F" + the column's position; a row with more values than names adds columns the same way.

#include "merge/DBEngine.h"
#include "merge/MemoryDB.h"

#include <optional>

enum class TTextEncoding { Cp932, Utf8, Utf16LE };

struct TTextColumn {
    QString Name;
    uint8_t Type = ftUnknown;  // ftUnknown: inferred from the values
    int Width = 0;             // fixed length: bytes
    int Offset = -1;           // fixed length: byte offset; -1 follows the previous column
};

struct TTextSchema {
    bool ColNameHeader = true;
    bool FixedLength = false;
    QChar Separator = QLatin1Char(',');
    std::optional<QChar> Quote = QLatin1Char('"');
    std::optional<TTextEncoding> Encoding;
    std::vector<TTextColumn> Columns;
};

// True when bytes are valid UTF-8 (strictly: no overlong forms, surrogates or bytes past
// U+10FFFF) and hold at least one non-ASCII character.
bool IsStrictUtf8(QByteArrayView bytes);

// The section of fileName in a schema.ini; false when it has none.
bool ReadSchemaIni(const QByteArray& ini, const QString& fileName, TTextSchema& schema);
// A BDE text-table schema (NAME.SCH); false when it describes no table.
bool ReadBdeSchema(const QByteArray& sch, TTextSchema& schema);

using TTextTable = TTableData;

// Reads a whole text table; name is the table's name for the messages.
TTextTable ParseTextTable(const QByteArray& bytes, const TTextSchema& schema, const QString& name);
// The same as rows handed out one at a time, converted as they are read: the engine loads a
// text table this way, without the whole table built first.
std::unique_ptr<IRowReader> OpenTextTable(const QByteArray& bytes, const TTextSchema& schema, const QString& name);

// The text tables of a folder.
class TTextTableProvider : public ITableProvider {
public:
    // Raises EDBEngineError when the folder does not exist or is a file.
    TTextTableProvider(TDatabaseKind kind, QString folder);
    QStringList TableNames() override;
    std::unique_ptr<IRowReader> OpenTable(const QString& name) override;

    // The largest file read (a table is held in memory whole).
    static constexpr qint64 kMaxFileSize = qint64{1} << 30;

private:
    TDatabaseKind m_kind;
    QString m_folder;
};
