#pragma once
// The folders the program reads its data from and keeps the user's data in.
//
// The program folder is the read-only data folder installed with the program: share/moribantera
// beside the bin/ folder of the executable (the build tree has the same layout). It holds the
// paper catalogues, guide images, the postal dictionary and the supplied image collections.
// The user's own data lives in the XDG folders.

#include <QString>

// The read-only program data folder, absolute, without a trailing separator.
QString ProgramDataFolder();

// The user's documents folder (XDG documents, ~/Documents).
QString UserDocumentsFolder();

// The program's folder for the user's own data (XDG data home + "/moribantera").
QString UserDataFolder();
