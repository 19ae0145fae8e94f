#pragma once
// Spreadsheet files as databases: every worksheet is a table named after it with "$" added
// (as the spreadsheet drivers name them). The first row holds the field names; a column's type
// comes from its cells (numbers, whole numbers, currency-formatted numbers, truth values,
// dates, times, dates with times, text; a column of mixed kinds is text). .xls is read by our
// own BIFF8 reader (XlsReader; freexl only for Excel 95 and older), .xlsx and .ods with liborcus
// through our own import factory.

#include "merge/MemoryDB.h"

enum class TSpreadsheetFormat { Xls, Xlsx, Ods };

// The format named by a file's extension (compared without case); false for others.
bool SpreadsheetFormatOf(const QString& path, TSpreadsheetFormat& format);

struct TWorkbook {
    QStringList SheetNames;            // in sheet order
    std::vector<TTableData> Sheets;    // one per name
};

// Reads a whole .xlsx or .ods workbook from its bytes. Raises EDBEngineError.
TWorkbook ReadOrcusWorkbook(const QByteArray& bytes, TSpreadsheetFormat format, const QString& name);
// Reads a whole .xls workbook from its file: Excel 97 and later with our own reader, older
// workbooks through freexl in a child process. Raises EDBEngineError.
TWorkbook ReadXlsWorkbook(const QString& path, const QString& name);
// An Excel 97 or later workbook (BIFF8 in a compound file) from its bytes; false when the
// bytes are not one (an older workbook or no compound file). Raises EDBEngineError when damaged.
bool ReadXlsBytes(const QByteArray& file, const QString& name, TWorkbook& book);
// freexl in a child process, so that a damaged file that breaks freexl (which fuzzing shows it
// does) ends as an error message, not as the end of the program. Raises EDBEngineError.
TWorkbook ReadXlsWorkbookIsolated(const QString& path, const QString& name);

// A workbook as bytes and back (the child process hands its result over so).
QByteArray WorkbookBytes(const TWorkbook& book);
TWorkbook WorkbookFromBytes(const QByteArray& bytes);

// The tables of a workbook file.
std::unique_ptr<ITableProvider> CreateSpreadsheetProvider(const QString& file);
