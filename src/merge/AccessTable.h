#pragma once
// Access databases (.mdb, .accdb) read with libmdb from mdbtools: the user tables of the file
// (system tables left out), their columns with the type codes of NativeTypes, and their rows.
// Access 97 files hold their text in the machine's code page: libmdb is told CP932.

#include "merge/MemoryDB.h"

// A value as libmdb binds it (text; dates as "yyyy-MM-dd HH:mm:ss", truth values "1"/"0",
// money and decimals as decimal text) converted to the column's type; null for an empty text
// of a non-text column.
QVariant AccessValue(int mdbType, const QByteArray& bound);

// Reads every user table of an Access file from its bytes. Raises EDBEngineError.
std::vector<std::pair<QString, TTableData>> ReadAccessTables(const QByteArray& bytes, const QString& name);

std::unique_ptr<ITableProvider> CreateAccessProvider(const QString& file);
