#include "merge/ui/DialogParts.h"

#include <QPushButton>

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QPushButton* OkButton(QWidget* parent) {
    QPushButton* b = NamedButton(parent, "OKBtn", QStringLiteral("OK"));
    b->setDefault(true);
    return b;
}

QPushButton* CancelButton(QWidget* parent) { return NamedButton(parent, "CancelBtn", QStringLiteral(u"キャンセル")); }
