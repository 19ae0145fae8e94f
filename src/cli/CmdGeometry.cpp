// moribantera-cli geometry FILE GROUP NAME [--landscape] [--mirror] [--bleed N]: the label
// geometry of one paper, one line per label, in hundredths of a millimetre.

#include "cli/CliCommand.h"
#include "paper/PaperDef.h"

namespace {

// The options may stand before, between or after the three plain arguments. The label lines
// collect in one string that is written only after the last label is computed, so a failure on the
// way leaves no partial list on the output.
int runGeometry(const QStringList& args) {
    QStringList plain;
    bool landscape = false, mirror = false;
    int32_t bleed = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--landscape")) {
            landscape = true;
        } else if (a == QLatin1String("--mirror")) {
            mirror = true;
        } else if (a == QLatin1String("--bleed")) {
            bool ok = false;
            // ok stays false both when nothing follows --bleed and when the text is not a whole
            // number, so one test covers both. The ++i consumes the value, which would otherwise
            // count as a plain argument. "-5" passes here and is refused by the range check below.
            if (i + 1 < args.size()) bleed = args.at(++i).toInt(&ok);
            if (!ok) throw TCliUsageError{QStringLiteral("--bleed needs a whole number of hundredths of a millimetre")};
        } else if (a.startsWith(QLatin1String("--"))) {
            throw TCliUsageError{QStringLiteral("unknown option: %1").arg(a)};
        } else {
            plain.append(a);
        }
    }
    if (plain.size() != 3) throw TCliUsageError{};

    RegisterPaperKinds();
    TPaperList list;
    TPaperHeader header = TPaperHeader::Standard();
    list.LoadFromFile(plain.at(0), header, false);
    const TPaperGroup* group = list.ExistingGroup(plain.at(1));
    if (!group) throw Exception(QStringLiteral(u"用紙グループ「%1」がありません").arg(plain.at(1)));
    const TPaperType* paper = group->Find(plain.at(2));
    if (!paper) throw Exception(QStringLiteral(u"用紙「%1」は用紙グループ「%2」にありません").arg(plain.at(2), plain.at(1)));
    // This check has to wait until the paper is found, since the upper limit differs by paper.
    // Both ends are allowed: 0 and MaxBleed() itself pass.
    if (bleed < 0 || bleed > paper->MaxBleed())
        throw TCliUsageError{QStringLiteral("--bleed is from 0 to %1 for this paper (half its shorter side)").arg(paper->MaxBleed())};

    QString out;
    for (int i = 0; i < paper->LabelCount(); ++i) {
        TLabelGeometry g;
        paper->GetLabelGeometry(i, landscape ? kPaperTurned : kPaperUpright, g, bleed, mirror);
        // Each arg() fills the lowest marker still left, so the order of the calls is the order of
        // the columns. The label index in the first column counts from 0.
        out += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11\n")
                   .arg(i)
                   .arg(g.X)
                   .arg(g.Y)
                   .arg(g.Width)
                   .arg(g.Height)
                   .arg(g.InnerX)
                   .arg(g.InnerY)
                   .arg(g.TrimLeft)
                   .arg(g.TrimTop)
                   .arg(g.TrimRight)
                   .arg(g.TrimBottom);
    }
    CliOut(out);
    return 0;
}

}  // namespace

MB_CLI_COMMAND("geometry", "FILE GROUP NAME [--landscape] [--mirror] [--bleed N(0.01mm)]", runGeometry);
