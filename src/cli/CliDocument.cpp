#include "cli/CliDocument.h"

#include "document/DrawGroup.h"
#include "document/DrawObjManager.h"
#include "document/SheetObject.h"
#include "paper/PaperDef.h"

void RegisterCliDocumentKinds() {
    RegisterPaperKinds();
    if (DrawObjManager().Initialized()) return;
    const QStringList names = {
        QStringLiteral(u"グループ"),   QStringLiteral(u"線"),       QStringLiteral(u"文字"),
        QStringLiteral(u"四角形"),     QStringLiteral(u"楕円"),     QStringLiteral(u"画像"),
        QStringLiteral("OLE"),         QStringLiteral(u"ナンバリング"), QStringLiteral(u"差込文字"),
        QStringLiteral(u"バーコード"), QStringLiteral(u"差込バーコード"), QStringLiteral(u"差込画像"),
    };
    std::vector<const TDrawObjectClass*> classes(static_cast<size_t>(names.size()), nullptr);
    classes[0] = &TDrawGroup::Class();
    DrawObjManager().Initialize(classes, names);
}

std::unique_ptr<TSheetObject> LoadCliDocument(const QString& fileName) {
    RegisterCliDocumentKinds();
    // Failures are shown through the program-wide prompt: the console one here.
    return TSheetObject::LoadFromFile(fileName);
}
