#pragma once
// File utilities: joining paths, folder checks, copying files and resolving links.
// Paths are QString with "/" as the separator.

#include "foundation/Exceptions.h"

#include <QString>

// The name when the folder is empty, the folder when the name is empty, folder + name when the
// folder ends in "/", else folder + "/" + name.
QString JoinPath(const QString& folder, const QString& name);

// True when the path names an existing folder (following symbolic links).
bool IsDirectory(const QString& path);

// Copies the bytes of source to destination, with keepDate also its modification time.
// The destination is written to a temporary file that replaces it only when the copy is
// complete, so a failed copy leaves no partly written file and an existing destination intact.
// Raises EFOpenError source + "がオープンできません" when the source cannot be read, and
// EFCreateError destination + "が作成できません" when the destination cannot be written or
// is the source itself (the same file under another name or link).
void CopyFileData(const QString& source, const QString& destination, bool keepDate);

// Shortcuts are symbolic links: a link answers the path of its target (followed to the end
// of a chain of links); any other path is answered unchanged. A link that cannot be read
// raises "PersistFile Error2", one whose target does not exist "Resolve Error".
QString ResolveShortcut(const QString& path);
