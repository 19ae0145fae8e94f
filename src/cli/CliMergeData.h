#pragma once
// What `print` checks and changes in a document's merge data before it prints: another data
// file of the same kind in place of the document's own (--data), and that the data opens and
// holds every field the document's merge objects read. Failures raise Exception with the
// message the user sees; the document is then not printed.

#include <QString>
#include <QStringList>

class TTVSheetObject;

// The fields the merge objects of the sheet's cards (front and back, inside groups) read: the
// field of a field-mode object, every FLD("…") of a macro. Each name once, in the order found.
QStringList MergeFieldsUsed(const TTVSheetObject& sheet);

// Points the sheet's merge information at file (a table file: its folder and its name; a
// workbook or database file: the file), which must be of the kind of the document's own data
// and hold every field of the document's field list. The sheet must not be active yet.
void UseOtherMergeData(TTVSheetObject& sheet, const QString& file);

// Opens the sheet's merge data (it must have some) and checks the fields the objects read:
// "差し込みデータを開けません" with the reason, or "差し込み項目「…」がデータにありません".
void OpenMergeDataForPrinting(TTVSheetObject& sheet);
