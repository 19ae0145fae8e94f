// モリバンテラ２: the desktop program.

#include "controls/MessageBoxPrompt.h"
#include "document/DrawObjKinds.h"
#include "document/DrawObjManager.h"
#include "document/ui/ShapePanels.h"
#include "graphics/FontAlias.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("moribantera"));
    QApplication::setApplicationDisplayName(QStringLiteral(u"モリバンテラ２"));
    SetUpFonts();
    RegisterDrawObjKinds(DrawObjManager());
    RegisterShapePanelForms();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral(u"モリバンテラ２"));
    auto* label = new QLabel(QStringLiteral(u"モリバンテラ２"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 768);
    TMessageBoxPrompt prompt(&window);
    TOverrideBusyCursor busyCursor;
    SetUserPrompt(&prompt);
    SetBusyCursor(&busyCursor);
    window.show();
    const int rc = app.exec();
    SetBusyCursor(nullptr);
    SetUserPrompt(nullptr);
    return rc;
}
