#pragma once
// The text a PDF page holds inside one label of a sheet: pdftotext cropped to the label at
// 254 dpi (10 px per mm), blanks folded. Empty when pdftotext cannot run.

#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <QProcess>
#include <QString>

inline QString PdfLabelText(const QString& pdf, int page, const TSheetObject& sheet, int label) {
    TLabelGeometry g;
    sheet.PaperType()->GetLabelGeometry(label, sheet.Orientation(), g, 0, false);
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-r"),
             QStringLiteral("254"), QStringLiteral("-x"), QString::number(g.X / 10), QStringLiteral("-y"), QString::number(g.Y / 10),
             QStringLiteral("-W"), QString::number(g.Width / 10), QStringLiteral("-H"), QString::number(g.Height / 10), pdf,
             QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}
