/*
 * Finds the merge fields a sheet's cards refer to, switches the sheet to another data file of the
 * same kind, and opens the records for printing. The switch works on a clone and hands it to the
 * sheet only after the checks pass, so a refused file leaves the sheet's merge data as it was.
 * Opening for printing activates the reporting first, then looks up each used field in the first
 * record.
 */
#include "cli/CliMergeData.h"

#include "document/objects/DrawGroup.h"
#include "document/sheet/CardObject.h"
#include "edition/TVSheetObject.h"
#include "foundation/Exceptions.h"
#include "merge/PutinDB.h"
#include "merge/PutinInfo.h"
#include "merge/SQLSetting.h"
#include "merge/objects/PutinProperty.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Descends into groups at any depth; each name enters the list once, in the order first met.
void collectFields(const TDrawObject& object, QStringList& out) {
    if (const auto* group = dynamic_cast<const TDrawGroup*>(&object)) {
        for (int i = 0; i < group->Items().Count(); ++i) collectFields(*group->Items().Items(i), out);
        return;
    }
    for (const auto& p : object.Properties()) {
        const auto* merge = dynamic_cast<const TPutinProperty*>(p.get());
        if (!merge) continue;
        if (!merge->useMacro) {
            if (!merge->fieldName.isEmpty() && !out.contains(merge->fieldName)) out << merge->fieldName;
            continue;
        }
        // Case and inner spaces do not matter: a line with FLD("Name") and fld( "Zip" ) yields
        // Name and Zip.
        static const QRegularExpression fld(QStringLiteral(R"(FLD\s*\(\s*"([^"]*)\"\s*\))"), QRegularExpression::CaseInsensitiveOption);
        for (const QString& line : merge->macro)
            for (auto it = fld.globalMatch(line); it.hasNext();) {
                const QString name = it.next().captured(1);
                if (!out.contains(name)) out << name;
            }
    }
}

void collectCards(const TCardObjList& cards, QStringList& out) {
    for (int c = 0; c < cards.Count(); ++c) {
        const auto& objects = cards.Items(c).Objects();
        for (int i = 0; i < objects.Count(); ++i) collectFields(*objects.Items(i), out);
    }
}

// The fields of a table as the database reads them now.
TFieldList currentFields(TPutinDatabase& database, const QString& table) {
    TEasySQL probe;
    probe.tableName = table;
    probe.ReadFields(database);
    return std::move(probe.fields);
}

}  // namespace

QStringList MergeFieldsUsed(const TTVSheetObject& sheet) {
    QStringList out;
    collectCards(sheet.FrontCards(), out);
    collectCards(sheet.BackCards(), out);
    return out;
}

void UseOtherMergeData(TTVSheetObject& sheet, const QString& file) {
    const TPutinInfo* own = sheet.PutinInfo();
    if (!own || !own->database) throw Exception(QStringLiteral(u"この文書には差し込みデータがありません"));
    const QFileInfo fi(file);
    if (!fi.exists()) throw Exception(QStringLiteral(u"差し込みデータ %1 がありません").arg(file));
    uint8_t kind = 0;
    QString location;
    // The kinds must match because the clone keeps the document's kind and query and gets only a
    // new location.
    if (!GuessDatabaseKind(fi.absoluteFilePath(), kind, location) || kind != own->database->kind)
        throw Exception(QStringLiteral(u"差し込みデータ %1 は文書のデータと種類が異なります").arg(file));
    std::unique_ptr<TPutinInfo> info = own->Clone();
    info->database->location = location;
    // Null for another sort of query, which then skips both the table name and the field check.
    auto* easy = dynamic_cast<TEasySQL*>(info->sql.get());
    // A table file names the table; a workbook or database file keeps the document's table.
    if (easy && QFileInfo(location).isDir()) easy->tableName = fi.fileName();
    if (easy) {
        // This connection serves the field check alone and is closed before the result is judged.
        std::unique_ptr<TPutinDatabase> database = OpenDatabase(kind, location);
        const TFieldList fields = currentFields(*database, easy->tableName);
        database->SetActive(false);
        // Extra fields in the new table pass; a single missing one refuses the file.
        for (int i = 0; i < easy->fields.Count(); ++i)
            if (fields.IndexOf(easy->fields.Name(i)) < 0)
                throw Exception(QStringLiteral(u"差し込みデータ %1 に項目「%2」がありません").arg(file, easy->fields.Name(i)));
    }
    sheet.SetPutinInfo(std::move(info));
}

void OpenMergeDataForPrinting(TTVSheetObject& sheet) {
    const QString message = sheet.ActivateReporting();
    if (!message.isEmpty()) throw Exception(QStringLiteral(u"差し込みデータを開けません") + QLatin1Char('\r') + message);
    TPutinInfo* info = sheet.PutinInfo();
    // Without records there is no row to look fields up in, so this is no error.
    if (!info || info->RecordCount() <= 0) return;
    // The open records answer for the fields they have (not the field list the document was
    // designed with).
    info->SetDataIndex(0);
    // Receives the field texts, which go unused: only the success of each lookup counts.
    QStringList lines;
    for (const QString& name : MergeFieldsUsed(sheet))
        if (!info->GetFieldText(name, lines)) throw Exception(QStringLiteral(u"差し込み項目「%1」がデータにありません").arg(name));
}
