#pragma once
// The logical table that every backend must read alike, and writers that put it into each
// file format (with the formats' own libraries where they can write: pxlib, shapelib; our own
// small zip writer for .xlsx and .ods).

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <vector>

namespace fixture {

enum TLogical { lInteger, lString, lMemo, lFloat, lCurrency, lDate, lTime, lDateTime, lBoolean, lBlob };

struct TColumn {
    QString Name;
    TLogical Kind;
};

// Columns and rows (null values are invalid QVariants).
const std::vector<TColumn>& Columns();
const std::vector<std::vector<QVariant>>& Rows();
// The picture bytes of the first record.
QByteArray Picture();

// Writers: file names are given by the caller; each returns false and says why on failure.
bool WriteParadox(const QString& dbPath, const QString& mbPath, QString* error);
bool WriteDBase(const QString& dbfPath, const QString& dbtPath, QString* error);
bool WriteCsv(const QString& folder, const QString& fileName, bool utf8);
// A CP932 CSV of rows numbered records: 番号,名前 with names family + number (a table that
// takes the engine a while to load).
bool WriteNumberedCsv(const QString& path, int rows, const QString& family);
QByteArray XlsxBytes();
QByteArray OdsBytes();

// A zip archive of stored (uncompressed) entries, in the given order.
QByteArray ZipStored(const std::vector<std::pair<QString, QByteArray>>& entries);

}  // namespace fixture
