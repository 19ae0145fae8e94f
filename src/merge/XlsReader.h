#pragma once
// Excel 97–2003 workbooks read by our own code: the OLE2 compound file that holds the workbook
// stream, and the BIFF8 records in it (sheets, shared strings, number formats and cell formats,
// numbers, text, truth values, errors and the cached results of formulas).
//
// Every offset, count and length read from the file is checked against the bytes that are
// there before it is used; sector chains that loop or leave the file are damage.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// A stream of a compound file by name (compared without case), looked up among the entries
// directly below the root. False when the file has no such stream; raises EDBEngineError with
// broken when the file is not a compound file or its structure is damaged.
bool ReadCompoundStream(QByteArrayView file, const QString& streamName, QByteArray& out, const QString& broken);

struct TXlsCell {
    enum TKind : uint8_t { kNumber, kText, kBool, kError };
    uint16_t Row = 0, Column = 0;
    TKind Kind = kNumber;
    double Number = 0;  // numbers; truth values 1/0; error codes
    QString Text;
    uint16_t Xf = 0;  // the cell format's index
};

struct TXlsSheet {
    QString Name;
    std::vector<TXlsCell> Cells;  // in the order the records came
};

struct TXlsWorkbook {
    std::vector<TXlsSheet> Sheets;      // worksheets in sheet order (charts and macros left out)
    std::vector<uint16_t> XfFormats;    // per cell format: its number format id
    std::vector<std::pair<uint16_t, QString>> Formats;  // number format id → format code
    bool Date1904 = false;
};

// Reads the BIFF8 records of a workbook stream. False when the stream is of an older BIFF
// version; raises EDBEngineError with broken when it is damaged, and with a message of its own
// when the workbook is encrypted.
bool ReadBiff8Workbook(QByteArrayView stream, TXlsWorkbook& book, const QString& broken, const QString& name);
