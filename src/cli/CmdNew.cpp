// moribantera-cli new --paper "品番|group/name" [--landscape] [--separate] OUT.vmd: a new
// document on a paper of the supplied catalogues, for scripts. The paper is a product number
// (found as the dialog's search finds it, "用紙名で選択" first) or "group/name" exactly as listed.

#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "foundation/DataPaths.h"
#include "foundation/FileUtils.h"
#include "paper/PaperSelect.h"

namespace {

// The paper named by the argument, from catalogue 0 then 1: "group/name" (the group is the
// text before the first "/"), else a product number.
const TPaperType* findCliPaper(const TPaperList (&lists)[2], const QString& wanted) {
    const qsizetype slash = wanted.indexOf(u'/');
    if (slash > 0) {
        for (const TPaperList& list : lists) {
            if (const TPaperGroup* group = list.ExistingGroup(wanted.left(slash)))
                if (const TPaperType* p = group->Find(wanted.mid(slash + 1))) return p;
        }
    }
    for (const TPaperList& list : lists) {
        int g = -1, i = -1;
        if (FindPaper(list, wanted, g, i)) return &list.Groups(g).Papers(i);
    }
    return nullptr;
}

int runNew(const QStringList& args) {
    QString paperName, out;
    bool landscape = false, separate = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--paper") && i + 1 < args.size())
            paperName = args.at(++i);
        else if (a == QLatin1String("--landscape"))
            landscape = true;
        else if (a == QLatin1String("--separate"))
            separate = true;
        else if (a.startsWith(QLatin1String("--")) || !out.isEmpty())
            throw TCliUsageError{QStringLiteral("unexpected argument: %1").arg(a)};
        else
            out = a;
    }
    if (paperName.isEmpty() || out.isEmpty()) throw TCliUsageError{};
    RequireWriteTarget(out);
    RegisterCliDocumentKinds();
    TPaperList lists[2];
    for (int n = 0; n < 2; ++n) {
        TPaperHeader header = TPaperHeader::Standard();
        lists[n].LoadFromFile(PaperCatalogPath(n), header, false);
    }
    const TPaperType* paper = findCliPaper(lists, paperName);
    if (!paper) throw Exception(PaperNotFoundMessage(paperName));
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(paper->Clone(), separate, landscape, false);
    WriteFileSafely(out, sheet->SaveToBytes());
    CliOut(QStringLiteral("%1\t%2\t%3\n").arg(paper->Group, paper->Name).arg(sheet->FrontCards().Count()));
    return 0;
}

}  // namespace

MB_CLI_COMMAND("new", "--paper \"品番|group/name\" [--landscape] [--separate] OUT.vmd", runNew);
