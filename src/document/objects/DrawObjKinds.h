#pragma once
// The kinds of draw objects the program stores, at their numbers in the document file:
// 0 グループ, 1 線, 2 文字, 3 四角形, 4 楕円, 5 画像, 6 OLE, 7 ナンバリング, 8 差込文字,
// 9 バーコード, 10 差込バーコード, 11 差込画像. 6 is a reserved number without a class. The merge
// kinds (8, 10, 11) are classes of the merge library, which provides them at start
// (InstallMergeObjectKinds); a program that has not provided them refuses a file holding them as
// malformed instead of misreading it.

#include "document/objects/DrawObject.h"

#include <QStringList>

#include <vector>

class TDrawObjManager;

struct TDrawObjKinds {
    std::vector<const TDrawObjectClass*> Classes;
    QStringList Names;
};

// The program's kinds (index = kind number), with the classes a library above this one has
// provided for its kinds.
TDrawObjKinds ProgramDrawObjKinds();

// Supplies the class of a kind that this library does not know (the merge kinds 8, 10 and 11
// live in the merge library). Must be called before RegisterDrawObjKinds; providing the same
// class again does nothing. A kind outside the program's numbers, a reserved number (6) or a
// kind that already has another class raises "ProvideDrawObjKind".
void ProvideDrawObjKind(int kind, const TDrawObjectClass& cls);

// Initialises the registry with the program's kinds; the program and the command-line tool call
// it once at start. A second call raises "Double Initialization".
void RegisterDrawObjKinds(TDrawObjManager& manager);
