#pragma once
// Merge information over a table of a folder (text files unless another kind is given), closed,
// as a sheet's merge settings hold it (header only: for the suites that link the merge library).

#include "merge/PutinInfo.h"

#include <memory>

inline std::unique_ptr<TPutinInfo> TextTableInfo(const QString& folder, const QString& table,
                                                 TDatabaseKind kind = TDatabaseKind::Text) {
    auto info = std::make_unique<TPutinInfo>();
    info->database = OpenDatabase(static_cast<uint8_t>(kind), folder);
    auto sql = std::make_unique<TEasySQL>();
    sql->tableName = table;
    sql->ReadFields(*info->database);
    info->database->SetActive(false);
    info->sql = std::move(sql);
    return info;
}
