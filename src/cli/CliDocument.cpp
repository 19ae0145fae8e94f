#include "cli/CliDocument.h"

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/SheetObject.h"
#include "edition/TVSheetObject.h"
#include "paper/PaperDef.h"

void RegisterCliDocumentKinds() {
    RegisterPaperKinds();
    // Every sheet the tool makes or opens is the program's own, so documents with merge data open.
    InstallEditionClasses();
    if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
}

std::unique_ptr<TSheetObject> LoadCliDocument(const QString& fileName) {
    RegisterCliDocumentKinds();
    // Failures are shown through the program-wide prompt: the console one here.
    return TSheetObject::LoadFromFile(fileName);
}

QString PaperKindName(const TPaperType& p) {
    if (dynamic_cast<const TFixedPaperType*>(&p)) return QStringLiteral("repeated");
    if (dynamic_cast<const TFreePaperType*>(&p)) return QStringLiteral("free");
    if (dynamic_cast<const TOnePaperType*>(&p)) return QStringLiteral("single");
    return QString::fromLatin1(p.PaperClass().ClassName);
}
