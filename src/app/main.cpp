// モリバンテラ２: the desktop program.

#include "app/MainShell.h"
#include "controls/MessageBoxPrompt.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "pages/ShapePanels.h"
#include "pages/TextPanels.h"
#include "foundation/LBLEnviron.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before the application object exists, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("moribantera " MB_VERSION "\n", stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("moribantera"));
    QApplication::setApplicationDisplayName(QStringLiteral(u"モリバンテラ２"));
    QApplication::setApplicationVersion(QStringLiteral(MB_VERSION));
    // The program is Japanese whatever the desktop's language: Qt's own dialogs too.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    SetUpFonts();
    RegisterPaperKinds();
    RegisterDrawObjKinds(DrawObjManager());
    RegisterShapePanelForms();
    RegisterTextPanelForms();
    TLBLEnviron environ;
    environ.Load();
    SetEnviron(&environ);
    TMainShell window(environ);
    TMessageBoxPrompt prompt(&window);
    TOverrideBusyCursor busyCursor;
    SetUserPrompt(&prompt);
    SetBusyCursor(&busyCursor);
    window.show();
    const QStringList files = app.arguments().mid(1);
    for (const QString& f : files) window.OpenDocument(f);
    const int rc = app.exec();
    SetBusyCursor(nullptr);
    SetUserPrompt(nullptr);
    SetEnviron(nullptr);
    return rc;
}
