#pragma once
// dBase and FoxPro tables: a folder whose *.DBF files are the tables (any case of the
// extension), read with shapelib. Memo, binary and general fields come from the table's .DBT
// (dBase III and IV blocks) or .FPT (FoxPro blocks) file, read by our own memo reader. The code
// page is the header's language driver, else the .cpg file beside the table, else 932.
// Deleted records are left out.

#include "merge/MemoryDB.h"

// Reads the table in the .DBF file at path; memo holds the bytes of its memo file (empty when
// none) and fpt says whether it is a FoxPro memo file. Raises EDBEngineError.
TTableData ReadDBaseTable(const QString& path, const QByteArray& memo, bool fpt, const QString& name);

// One memo of a memo file: the block's data (text or binary), or false when the block is not
// there. Block numbers count in the file's block size; 0 is the header.
bool ReadMemoBlock(const QByteArray& memo, bool fpt, qint64 block, QByteArray& out);

std::unique_ptr<ITableProvider> CreateDBaseProvider(const QString& folder);
