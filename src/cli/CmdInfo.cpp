// moribantera-cli info DOC.vmd: what a document holds, for checking documents by hand: the
// title, the paper, the flags, the cards and, per card, its background and one line for each
// object (its kind and box in hundredths of a millimetre; group members indented).

#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/SheetObject.h"
#include "edition/TVSheetObject.h"
#include "merge/PutinDB.h"
#include "merge/SQLSetting.h"
#include "graphics/Illust.h"

namespace {

// An empty list gives "-" rather than nothing, so the key in the guides line still has a visible
// value. Guides at 500 and 1200 give "500,1200", in list order.
QString guides(const TGuideLineList& list) {
    if (list.Count() == 0) return QStringLiteral("-");
    QStringList values;
    for (int i = 0; i < list.Count(); ++i) values << QString::number(list.Items(i).Value);
    return values.join(QLatin1Char(','));
}

// Builds the text after "background" in a card's line; the kind decides which fields of b are
// read, so the image is touched only for kImage.
QString background(const TCardBackImage& b) {
    QString text;
    switch (b.Kind()) {
    case TCardBackImage::kColor:
        // Two hex digits per channel, padded with zeros: red 255, green 128, blue 0 gives "color
        // #ff8000".
        text = QStringLiteral("color #%1%2%3")
                   .arg(GetRValue(b.Color()), 2, 16, QLatin1Char('0'))
                   .arg(GetGValue(b.Color()), 2, 16, QLatin1Char('0'))
                   .arg(GetBValue(b.Color()), 2, 16, QLatin1Char('0'));
        // For a system colour the digits above come from the stored value, not from the colour
        // shown on screen, so the index in the low byte is added: a low byte of 0x0F gives
        // "(system 15)".
        if (IsSystemColor(b.Color())) text += QStringLiteral(" (system %1)").arg(b.Color() & 0xFF);
        break;
    case TCardBackImage::kImage:
        text = QStringLiteral("image %1 %2x%3").arg(ImageTypeName(b.Image()->ImageType())).arg(b.Image()->Width()).arg(b.Image()->Height());
        break;
    default:
        // Returns at once, so a card without a background never gets the " not-printed" mark.
        return QStringLiteral("none");
    }
    if (!b.PrintBackground) text += QStringLiteral(" not-printed");
    return text;
}

// Appends to out depth-first: a group's own line comes first, then its members one level deeper.
// Cards start at depth 1, so their objects are indented by two spaces, members of a group by four,
// and those of a group inside it by six.
void objectLines(const TOwnedDrawObjList& objects, int depth, QString& out) {
    for (const TDrawObject* object : objects) {
        TCoordRect box;
        object->GetCoordBox(box);
        out += QString(depth * 2, QLatin1Char(' ')) + DrawObjManager().NameOf(object->GetClass()) +
               QStringLiteral(" %1 %2 %3 %4")
                   .arg(box.Left().Value)
                   .arg(box.Top().Value)
                   .arg(box.Right().Value)
                   .arg(box.Bottom().Value);
        if (object->FlagProperty().Locked) out += QStringLiteral(" locked");
        if (object->FlagProperty().NoPrint) out += QStringLiteral(" noprint");
        out += QLatin1Char('\n');
        if (const auto* group = dynamic_cast<const TDrawGroup*>(object)) objectLines(group->Items(), depth + 1, out);
    }
}

// Cards are numbered from 1 within their side. The object count in the card's line covers the top
// level only: a group counts as one there, though its members get lines of their own below.
void cardLines(const TCardObjList& cards, const QString& side, QString& out) {
    for (int i = 0; i < cards.Count(); ++i) {
        const TCardObject& card = cards.Items(i);
        out += QStringLiteral("%1 %2: background %3, objects %4")
                   .arg(side)
                   .arg(i + 1)
                   .arg(background(card.BackImage()))
                   .arg(card.Objects().Count());
        // Only a TTVCardObject carries a link tag; for another card the cast gives null and the
        // line ends without this part, as it does for an empty tag.
        if (const auto* tv = dynamic_cast<const TTVCardObject*>(&card); tv && !tv->LinkTag().isEmpty())
            out += QStringLiteral(", linked \"%1\"").arg(tv->LinkTag());
        out += QLatin1Char('\n');
        objectLines(card.Objects(), 1, out);
    }
}

// The merge data: database kind and location, the table or query, the count and link fields, the
// records found (opening them was tried when the document was loaded) and the link mode.
void mergeLines(const TTVSheetObject& sheet, QString& out) {
    // Without merge information the link mode can still be on. It is reported then, and with both
    // absent no merge line appears at all.
    const TPutinInfo* info = sheet.PutinInfo();
    if (!info) {
        if (sheet.LinkMode()) out += QStringLiteral("merge: none, link-mode=1\n");
        return;
    }
    QString query;
    // Any other kind of query, or none, leaves the text empty. The lines of a direct SQL statement
    // are joined with spaces to keep the report to one line.
    if (const auto* easy = dynamic_cast<const TEasySQL*>(info->sql.get())) query = QStringLiteral("table \"%1\"").arg(easy->tableName);
    else if (const auto* direct = dynamic_cast<const TDirectSQL*>(info->sql.get())) query = QStringLiteral("sql \"%1\"").arg(direct->lines.join(QLatin1Char(' ')));
    // All three texts go into one arg() call, which replaces in a single pass, so a "%1" inside a
    // location or a statement is printed as it is.
    out += QStringLiteral("merge: %1 \"%2\" %3").arg(DatabaseKindName(info->database->kind), info->database->location, query);
    if (!info->countField.isEmpty()) out += QStringLiteral(" count-field \"%1\"").arg(info->countField);
    if (!info->linkField.isEmpty()) out += QStringLiteral(" link-field \"%1\"").arg(info->linkField);
    // The record count is asked for only when the data is open; otherwise the line says so and the
    // report goes on.
    out += info->IsOpen() ? QStringLiteral(", records %1").arg(info->RecordCount()) : QStringLiteral(", not open");
    out += QStringLiteral(", link-mode=%1\n").arg(sheet.LinkMode() ? 1 : 0);
}

// Gathers the whole report before writing it. A null document ends the command with exit code 1
// and no report.
int runInfo(const QStringList& args) {
    if (args.size() != 1) throw TCliUsageError{};
    std::unique_ptr<TSheetObject> sheet = LoadCliDocument(args.at(0));
    if (!sheet) return 1;
    const TPaperType& paper = *sheet->PaperType();
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    QString out;
    out += QStringLiteral("title: %1\n").arg(sheet->GetTitle());
    out += QStringLiteral("paper: %1 / %2 (%3, %4x%5, %6 labels)\n")
               .arg(paper.Group, paper.Name, PaperKindName(paper))
               .arg(paper.Size.X.Value)
               .arg(paper.Size.Y.Value)
               .arg(paper.LabelCount());
    out += QStringLiteral("flags: landscape=%1 separate-faces=%2 back-side=%3 show-grid=%4 snap-to-grid=%5 snap-to-guides=%6 grid-lines=%7\n")
               .arg(flag(sheet->Landscape), flag(sheet->SeparateFaces), flag(sheet->BackSide), flag(sheet->ShowGrid),
                    flag(sheet->SnapToGrid), flag(sheet->SnapToGuides), flag(sheet->GridLines));
    out += QStringLiteral("grid-pitch: %1\n").arg(sheet->GridPitch.Value);
    out += QStringLiteral("guides: horizontal=%1 vertical=%2\n").arg(guides(sheet->HorizontalGuides), guides(sheet->VerticalGuides));
    // Merge information belongs to TTVSheetObject, so another kind of sheet simply has no merge
    // line.
    if (const auto* tv = dynamic_cast<const TTVSheetObject*>(sheet.get())) mergeLines(*tv, out);
    out += QStringLiteral("cards: %1 front, %2 back\n").arg(sheet->FrontCards().Count()).arg(sheet->BackCards().Count());
    cardLines(sheet->FrontCards(), QStringLiteral("front"), out);
    cardLines(sheet->BackCards(), QStringLiteral("back"), out);
    CliOut(out);
    return 0;
}

}  // namespace

MB_CLI_COMMAND("info", "DOC.vmd", runInfo);
