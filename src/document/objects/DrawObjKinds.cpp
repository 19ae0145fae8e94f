/*
 * Builds the table that ties each kind number to a class and a display name, and hands it to the
 * object registry. The classes of three kinds arrive at run time through ProvideDrawObjKind, which
 * keeps them in a static array that ProgramDrawObjKinds reads on each call. The registry keeps its
 * own copy of the table, so a class provided after registration does not reach it.
 */
#include "document/objects/DrawObjKinds.h"

#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawEllipse.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawNumbering.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"

namespace {

constexpr int kKindCount = 12;
// The kinds supplied from above; the others are this library's own.
constexpr int kProvidedKinds[] = {8, 10, 11};

// The static array starts out null, so a kind that was not provided reads as having no class. The
// index is not checked here; callers pass a kind already known to be in range.
const TDrawObjectClass*& ProvidedClass(int kind) {
    static const TDrawObjectClass* classes[kKindCount] = {};
    return classes[kind];
}

bool IsProvidedKind(int kind) {
    for (int k : kProvidedKinds)
        if (k == kind) return true;
    return false;
}

}  // namespace

void ProvideDrawObjKind(int kind, const TDrawObjectClass& cls) {
    // Being in range is not enough: 7 is refused because its class is fixed in the table below,
    // and 12 because the numbers end at 11.
    if (kind < 0 || kind >= kKindCount || !IsProvidedKind(kind)) throw Exception(QStringLiteral("ProvideDrawObjKind"));
    const TDrawObjectClass*& slot = ProvidedClass(kind);
    // Classes are compared by address, so a repeated call is accepted only with the same class
    // object.
    if (slot && slot != &cls) throw Exception(QStringLiteral("ProvideDrawObjKind"));
    slot = &cls;
}

TDrawObjKinds ProgramDrawObjKinds() {
    TDrawObjKinds kinds;
    // The position is the kind number, so entries must not be moved or dropped; an empty one stays
    // as null to hold its place.
    kinds.Classes = {
        &TDrawGroup::Class(),      // 0
        &TDrawLine::Class(),       // 1
        &TDrawCharacter::Class(),  // 2
        &TDrawRectangle::Class(),  // 3
        &TDrawEllipse::Class(),    // 4
        &TDrawIllust::Class(),     // 5
        nullptr,                   // 6 OLE (reserved)
        &TDrawNumbering::Class(),  // 7
        ProvidedClass(8),          // 8 差込文字 (merge library)
        &TDrawPlainBarCode::Class(),  // 9 バーコード: a barcode holding its own data
        ProvidedClass(10),         // 10 差込バーコード (merge library)
        ProvidedClass(11),         // 11 差込画像 (merge library)
    };
    kinds.Names = {QStringLiteral(u"グループ"),       QStringLiteral(u"線"),       QStringLiteral(u"文字"),
                   QStringLiteral(u"四角形"),         QStringLiteral(u"楕円"),     QStringLiteral(u"画像"),
                   QStringLiteral("OLE"),             QStringLiteral(u"ナンバリング"), QStringLiteral(u"差込文字"),
                   QStringLiteral(u"バーコード"),     QStringLiteral(u"差込バーコード"), QStringLiteral(u"差込画像")};
    return kinds;
}

void RegisterDrawObjKinds(TDrawObjManager& manager) {
    const TDrawObjKinds kinds = ProgramDrawObjKinds();
    manager.Initialize(kinds.Classes, kinds.Names);
}
