// モリバンテラ２: the desktop program.

#include "app/BackImageHooks.h"
#include "app/IllDlg.h"
#include "app/FirstRun.h"
#include "app/LPMain.h"
#include "app/Splash.h"
#include "app/SingleInstance.h"
#include "controls/MessageBoxPrompt.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "edition/TVSheetObject.h"
#include "editor/ClipboardTransfer.h"
#include "merge/objects/DrawPutin.h"
#include "merge/ui/PutinSelectDlg.h"
#include "pages/IllustPanels.h"
#include "pages/MergePanels.h"
#include "pages/BarcodePanels.h"
#include "pages/NumberingPanels.h"
#include "pages/ShapePanels.h"
#include "pages/TextPanels.h"
#include "document/barcode/BarcodeGraphicsElement.h"
#include "foundation/DataPaths.h"
#include "foundation/LBLEnviron.h"
#include "merge/QueryProgress.h"
#include "merge/ui/PasswordDlg.h"
#include "merge/ui/QueryingDlg.h"
#include "editor/CardEditor.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"
#include "paper/PaperSelect.h"
#include "printing/PreviewLogic.h"
#include "printing/PrinterControl.h"
#include "printing/ui/PrinterControlQt.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>

#include <signal.h>

int main(int argc, char** argv) {
    // A save beyond the file-size limit fails with EFBIG and is reported instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    // Answered before the application object exists, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("moribantera " MB_VERSION "\n", stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("moribantera"));
    QApplication::setApplicationDisplayName(QStringLiteral(u"モリバンテラ２"));
    QApplication::setApplicationVersion(QStringLiteral(MB_VERSION));
    // One program per user: a second start hands its files (absolute: the first runs
    // elsewhere) to the running one and ends without a window.
    QStringList files;
    for (const QString& f : FileArguments(app.arguments().mid(1))) files << QFileInfo(f).absoluteFilePath();
    TSingleInstance instance(QStringLiteral("moribantera"), TSingleInstance::RuntimeFolder());
    switch (instance.Start(EncodeCommandLine(files, false))) {
    case TSingleInstance::TRole::HandedOver: return 0;
    case TSingleInstance::TRole::Primary: break;
    case TSingleInstance::TRole::Failed:
        std::fputs("moribantera: the running program did not answer; starting on its own\n", stderr);
        break;
    }
    // Only the running instance gets this far: the splash while the window is made.
    TSplashForm splash;
    splash.ShowNow();
    // The program is Japanese whatever the desktop's language: Qt's own dialogs too.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    SetUpFonts();
    RegisterPaperKinds();
    InstallMergeObjectKinds();
    RegisterDrawObjKinds(DrawObjManager());
    InstallEditionClasses();
    InitializeClipboardTransfer(QApplication::applicationDisplayName());
    RegisterShapePanelForms();
    RegisterTextPanelForms();
    RegisterIllustPanelForms();
    RegisterBarcodePanelForms();
    RegisterNumberingPanelForms();
    RegisterMergePanelForms();
    InstallMergeDialogs();
    TLBLEnviron environ;
    environ.AddExtension(std::make_unique<TEnvBarcodeExt>());  // "MinBarCodeWidth"
    environ.AddExtension(std::make_unique<TEnvPaperExt>());    // "DefaultPaperGroup", "DefaultPaperName"
    environ.AddExtension(std::make_unique<TEnvPreviewerExt>());  // "PreviewWin…", "PreviewDPI"
    environ.Load();
    SetEnviron(&environ);
    // The user's data folders and an installation's medium (after the single-instance check,
    // so that only one process writes the settings).
    FirstRunSetUp(environ, ProgramDataFolder());
    TLPMainForm window(environ);
    TMessageBoxPrompt prompt(&window);
    TOverrideBusyCursor busyCursor;
    SetUserPrompt(&prompt);
    SetBusyCursor(&busyCursor);
    TPasswordDlgPrompt passwordPrompt;  // the merge databases' user name and password
    SetPasswordPrompt(&passwordPrompt);
    TQueryingDlgProgress queryProgress;  // "問合せ実行中" while a merge query runs long
    SetQueryProgress(&queryProgress);
    TCardEditor::SetNumberingDialog(&EditNumbering);  // the numbering tool's "ナンバリング設定"
    // The picture chooser "画像一覧" is the illustration object's image selector.
    InstallIllustLibrarySelector(&window);
    TBackImageHooks backImageHooks;  // the background picker's library tab and scanner button
    // The printer control: one for the program, on the CUPS queues.
    auto printers = std::make_shared<TQtPrinterSystem>();
    printers->SetDialogParent(&window);
    TPrinterControl printerControl(printers, prompt);
    TPrinterControl::Install(&printerControl);
    QObject::connect(&instance, &TSingleInstance::Received, &window, &TLPMainForm::ReceiveCommandLine);
    window.show();
    splash.close();
    // Once the loop runs: the files of the command line, or the start dialog (終了 ends).
    QTimer::singleShot(0, &window, [&] {
        if (!window.Control().ProcessCommandLine(files, true)) window.close();
    });
    const int rc = app.exec();
    TCardEditor::SetNumberingDialog({});
    SetQueryProgress(nullptr);
    SetPasswordPrompt(nullptr);
    TPrinterControl::Install(nullptr);
    SetBusyCursor(nullptr);
    SetUserPrompt(nullptr);
    SetEnviron(nullptr);
    return rc;
}
