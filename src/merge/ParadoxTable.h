#pragma once
// Paradox tables: a folder whose *.DB files are the tables (any case of the extension), read
// with pxlib. The code page comes from the table's header (932 when it names none). Memo and
// BLOB values are read from the field's leader or from the table's .MB file by our own block
// reader. An all-zero field is NULL.

#include "merge/MemoryDB.h"

// Reads a whole table from the bytes of its .DB file and of its .MB file (empty when none).
// Raises EDBEngineError when the bytes are not a Paradox table.
TTableData ReadParadoxTable(const QByteArray& db, const QByteArray& mb, const QString& name);

// The table provider of a Paradox folder.
std::unique_ptr<ITableProvider> CreateParadoxProvider(const QString& folder);
