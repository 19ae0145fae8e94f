#pragma once
// The kinds of draw objects the program stores, at their numbers in the document file:
// 0 グループ, 1 線, 2 文字, 3 四角形, 4 楕円, 5 画像, 6 OLE, 7 ナンバリング, 8 差込文字,
// 9 バーコード, 10 差込バーコード, 11 差込画像. 6 and 9 are reserved numbers without a class;
// a kind whose class is not part of this build yet has none either, so a file holding it is
// refused as malformed instead of being misread.

#include "document/objects/DrawObject.h"

#include <QStringList>

#include <vector>

class TDrawObjManager;

struct TDrawObjKinds {
    std::vector<const TDrawObjectClass*> Classes;
    QStringList Names;
};

// The program's kinds (index = kind number).
TDrawObjKinds ProgramDrawObjKinds();

// Initialises the registry with the program's kinds; the program and the command-line tool call
// it once at start. A second call raises "Double Initialization".
void RegisterDrawObjKinds(TDrawObjManager& manager);
