// moribantera-cli papers FILE: lists the papers of a paper definition file (either form).

#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "paper/PaperDef.h"

namespace {

// Walks groups and their papers in list order, writing once at the end. A group without papers
// leaves no trace in the output.
int runPapers(const QStringList& args) {
    if (args.size() != 1) throw TCliUsageError{};
    RegisterPaperKinds();
    TPaperList list;
    TPaperHeader header = TPaperHeader::Standard();
    list.LoadFromFile(args.at(0), header, false);
    QString out;
    for (int g = 0; g < list.GroupCount(); ++g) {
        const TPaperGroup& group = list.Groups(g);
        for (int i = 0; i < group.Count(); ++i) {
            const TPaperType& p = group.Papers(i);
            // The group name is repeated on every line, so a line picked out by a text search
            // still tells where its paper belongs; tabs keep names with spaces in one column.
            out += QStringLiteral("%1\t%2\t%3\t%4x%5\t%6\n")
                       .arg(group.Name, p.Name, PaperKindName(p))
                       .arg(p.Size.X.Value)
                       .arg(p.Size.Y.Value)
                       .arg(p.LabelCount());
        }
    }
    CliOut(out);
    return 0;
}

}  // namespace

MB_CLI_COMMAND("papers", "FILE", runPapers);
