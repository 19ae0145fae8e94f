#pragma once
// What a start does before anything else: the user's data folders are made when missing, and
// a value "CD-ROM Drive" left by an installation points the picture collections that are not
// beside the program to that medium. Nothing here stops the start.

#include <QString>

class TEnviron;

// programFolder: where the supplied collections are looked for ("Illust", "Eye", "Mark",
// "BackImage"). The value "CD-ROM Drive" is removed afterwards, so a second start does nothing.
void FirstRunSetUp(TEnviron& environ, const QString& programFolder);
