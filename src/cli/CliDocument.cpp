#include "cli/CliDocument.h"

#include "cli/CliCommand.h"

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

std::unique_ptr<TSheetObject> LoadCliDocument(const QString& fileName, bool activate) {
    RegisterCliDocumentKinds();
    // Failures are shown through the program-wide prompt: the console one here.
    std::unique_ptr<TSheetObject> sheet = TSheetObject::LoadFromFile(fileName);
    // A document with merge data opens its records as the program's current sheet does; when they
    // cannot be opened the document still opens (merge objects show their placeholders).
    if (auto* tv = dynamic_cast<TTVSheetObject*>(sheet.get()); activate && tv && tv->HasMergeData()) {
        const QString message = tv->ActivateReporting();
        if (!message.isEmpty()) CliErr(QStringLiteral(u"差し込みデータを開けません: %1\n").arg(QString(message).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        // Every record fills one label (or one sheet in per-label design).
        tv->PrintingInfo.itemCount = tv->MergeItemCount(0);
    }
    return sheet;
}

QString PaperKindName(const TPaperType& p) {
    if (dynamic_cast<const TFixedPaperType*>(&p)) return QStringLiteral("repeated");
    if (dynamic_cast<const TFreePaperType*>(&p)) return QStringLiteral("free");
    if (dynamic_cast<const TOnePaperType*>(&p)) return QStringLiteral("single");
    return QString::fromLatin1(p.PaperClass().ClassName);
}
