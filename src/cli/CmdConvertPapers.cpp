// moribantera-cli convert-papers IN OUT: reads a paper definition file in either form and
// writes it in the binary form ("VDR-PP", version 100).

#include "cli/CliCommand.h"
#include "paper/PaperDef.h"

namespace {

int runConvertPapers(const QStringList& args) {
    if (args.size() != 2) throw TCliUsageError{};
    RegisterPaperKinds();
    TPaperList list;
    TPaperHeader header = TPaperHeader::Standard();
    list.LoadFromFile(args.at(0), header, false);
    list.SaveToFile(args.at(1), TPaperHeader::Standard());
    return 0;
}

}  // namespace

MB_CLI_COMMAND("convert-papers", "IN OUT", runConvertPapers);
