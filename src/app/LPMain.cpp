/*
 * The main window of the label editor: it wires menus, tool bars and status panels to a main
 * control, a shared editing unit and two stacked views, the sheet view and the card editor.
 * Commands run a function and then refresh; a refresh collects the current state into a snapshot,
 * has the command states computed from it and writes them to actions and widgets. The main control
 * holds the open sheets and calls back through ShowSheet, while the editing unit carries the
 * current sheet, card and record number for both views. The views must let go of a card before its
 * sheet goes or gets new cards, which fixes the order of steps in the destructor, in ShowSheet and
 * in changePaper.
 */
#include "app/LPMain.h"

#include "app/About.h"
#include "app/Help.h"
#include "app/Start.h"
#include "app/BottomColorGrid.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawObjManager.h"
#include "document/operations/IllustInsertion.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "edition/ui/PrintDlg.h"
#include "editor/BackSetDlg.h"
#include "editor/CardEditor.h"
#include "editor/ClipboardTransfer.h"
#include "editor/EditingUnit.h"
#include "editor/GuideGridDlg.h"
#include "editor/SheetEditor.h"
#include "editor/TVSheetEdPainter.h"
#include "foundation/Environ.h"
#include "foundation/TextUtils.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/EnvironDlg.h"
#include "foundation/ui/WindowPlacement.h"
#include "graphics/Illust.h"
#include "merge/PutinInfo.h"
#include "merge/ui/PutinInfoDlg.h"
#include "merge/ui/PutinRecNoEditor.h"
#include "paper/PaperDef.h"
#include "paper/ui/PaperSelectDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <utility>

namespace {
// setZoom applies these limits to positive magnifications only: 1000 becomes 800 and 20 becomes
// 25, while zero and negative values pass through unchanged.
constexpr int kMinZoom = 25, kMaxZoom = 800;

// The settings, help and about commands of this program.
class TVEMDORSystemState : public TSystemState {
public:
    TVEMDORSystemState(TLPMainForm& form, TEnviron& environ) : m_form(form), m_environ(environ) {}
    void ShowSettings() override { ShowSettingsDialog(m_environ, &m_form); }
    void ShowHelpContents() override { open(kHelpContentsPage); }
    void ShowHelpSearch() override { open(kHelpTopicsPage); }
    void ShowAbout() override {
        TAboutBox about(&m_form);
        about.exec();
    }

private:
    // An empty address and an opener that answers false end in the same message, which names the
    // help folder. The opener is the form's OpenUrl, so replacing that one function also redirects
    // the help pages.
    void open(const char* page) {
        const QUrl url = HelpPageUrl(QString::fromLatin1(page));
        if (url.isEmpty() || !m_form.OpenUrl(url))
            UserPrompt().Error(QStringLiteral(u"ヘルプを表示できません\r") + HelpFolder());
    }
    TLPMainForm& m_form;
    TEnviron& m_environ;
};

// 新規作成 runs the paper selection.
class TVEMDOROpenSheetList : public TOpenSheetList {
public:
    explicit TVEMDOROpenSheetList(QWidget* parent) : m_parent(parent) {}
    std::unique_ptr<TSheetObject> NewSheet() override { return RunNewSheetDialog(m_parent); }

private:
    QWidget* m_parent;
};

// A dropped file that is not a document becomes an illustration.
class TVEMDORAppMessage : public TAppMessage {
public:
    explicit TVEMDORAppMessage(TLPMainForm& form) : m_form(form) {}
    void DropForeignFile(const QString& fileName, QPoint point) override { m_form.DropForeignFile(fileName, point); }

private:
    TLPMainForm& m_form;
};

// Started without a document: the start dialog.
class TVEMDORWindowProcedure : public TWindowProcedure {
public:
    explicit TVEMDORWindowProcedure(TLPMainForm& form) : m_form(form) {}
    bool StartDialog() override { return RunStartDialog(m_form.Control(), &m_form); }

private:
    TLPMainForm& m_form;
};

// The merge tools need merge information first.
bool IsPutinMode(const TDrawModeDef& d) { return d.Hint.startsWith(QStringLiteral(u"差込")); }

}  // namespace

// The fallback is answered without touching the settings when there is no root key, and also when
// the stored HomePage value is missing or empty. The result is therefore never empty.
QString HomePageAddress(const TEnviron& environ) {
    const QString fallback = QStringLiteral("https://moribantera.org/");
    if (environ.RootKey().isEmpty()) return fallback;
    QSettings& s = environ.Registry();
    const QString value = s.value(environ.GroupOf(QStringLiteral("Settings")) + QStringLiteral("/HomePage")).toString();
    return value.isEmpty() ? fallback : value;
}

// The window's editing unit: the views are refreshed by repainting them; opening a card (a
// double click on a label) shows it in the card editor.
class TMainEditingUnit : public TEditingUnit {
public:
    explicit TMainEditingUnit(TLPMainForm& form) : m_form(form) {}
    // Both views are repainted because either may show the changed card. The command refresh is
    // only queued, so a run of changes within one event-loop turn costs a single pass.
    void Changed() override {
        if (SheetView) SheetView->Invalidate();
        m_form.m_cardEditor->update();
        m_form.scheduleRefresh();
    }
    void OpenCard(TCardObject* card) override { m_form.ShowCardEditor(card); }

private:
    TLPMainForm& m_form;
};

// The order matters here. The unit must exist before the views are attached to it, the control
// before ShowSheet, whose refresh asks it for the editor state, and the menus before anything
// looks a command up by name. The environment is kept as a reference and has to outlive the form.
TLPMainForm::TLPMainForm(TEnviron& environ) : m_environ(environ) {
    setObjectName(QStringLiteral("LPMainForm"));
    setWindowTitle(QStringLiteral(u"モリバンテラ２"));
    // Web and help pages are opened through this replaceable function. The home page button and
    // the help commands both call it and show an error when it answers false.
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Answers true only for rsOk, which choosePutinMode needs before it turns a merge tool on. The
    // inner callback reads m_unit when it runs, not now, so it may be set up before the unit
    // exists.
    MergeSetting = [this](TSheetObject& sheet, QWidget* parent) {
        return ExecuteMergeSettings(sheet, parent, [this] { m_unit->Changed(); }) == TPutinInfoSettings::rsOk;
    };
    // The result of the dialog is not used: the views are repainted afterwards however it was
    // closed.
    MergeDatabase = [this](TSheetObject& sheet, QWidget* parent) {
        ExecuteMergeSettings(sheet, parent, [this] { m_unit->Changed(); });
        m_unit->Changed();
    };

    m_unit = std::make_unique<TMainEditingUnit>(*this);
    m_sheetView = new TInterfacedSheetEditor(this);
    m_sheetView->SetPainter(std::make_unique<TTVSheetEdPainter>());  // each label shows its merge record
    m_sheetView->SetDragDropper(std::make_unique<TTVSheetEdDragDropper>());
    m_unit->SheetView = m_sheetView;
    m_sheetView->SetEditingUnit(m_unit.get());
    m_views = new QStackedWidget(this);
    m_views->addWidget(m_sheetView->OuterPanel());
    m_cardEditor = new TCardEditor(this);
    // The editor keeps a pointer into the unit's drawing context, so both views draw with the same
    // record number. It also means the unit must outlive the card editor.
    m_cardEditor->Context = &m_unit->DrawingContext();
    m_views->addWidget(m_cardEditor->OuterPanel());
    setCentralWidget(m_views);
    m_sheetView->SetVisible(true);
    // From here the character tools reach the card and the selection through this form
    // (EditedCard, SelectedObjects) and report back through CharAttributesChanged. The destructor
    // takes the form away again before the card editor goes.
    m_charExt.SetEditor(this);

    // The corner where the card editor's rulers meet: the guide bar dialog.
    m_rulerGuideBtn = new QToolButton(m_cardEditor->OuterPanel());
    m_rulerGuideBtn->setObjectName(QStringLiteral("RulerGuideBtn"));
    m_rulerGuideBtn->setToolTip(QStringLiteral(u"ガイドバー設定"));
    m_rulerGuideBtn->setText(QStringLiteral(u"┼"));
    m_rulerGuideBtn->resize(22, 22);
    // Puts the button's right and bottom edges exactly at kRulerBand, so it ends where the rulers'
    // band ends.
    m_rulerGuideBtn->move(kRulerBand - m_rulerGuideBtn->width(), kRulerBand - m_rulerGuideBtn->height());
    // Registered by object name, as the font boxes and the record box are, so that RefreshCommands
    // can enable it from the same table of states as the actions.
    m_widgets.insert(m_rulerGuideBtn->objectName(), m_rulerGuideBtn);

    m_control = std::make_unique<TMainControl>(static_cast<IMainControlView&>(*this));
    m_control->SetOpenSheets(std::make_unique<TVEMDOROpenSheetList>(this));
    m_control->SetSystemState(std::make_unique<TVEMDORSystemState>(*this, environ));
    m_control->SetWindowProcedure(std::make_unique<TVEMDORWindowProcedure>(*this));
    m_control->SetAppMessage(std::make_unique<TVEMDORAppMessage>(*this));
    // Without configured paths the control keeps the document folder it already has.
    if (environ.HasPaths()) m_control->DocumentFolder = environ.GetDocumentFolder();
    setAcceptDrops(true);

    buildMenus();
    buildToolBars();
    buildBottomPanel();
    // The lookup finds GuideItem only after buildMenus has registered it, so this connection
    // cannot move further up.
    connect(m_rulerGuideBtn, &QToolButton::clicked, Command(QStringLiteral("GuideItem")), &QAction::trigger);

    // Selection, tools and mouse position: the editors tell through their events.
    m_cardEditor->installEventFilter(this);
    m_sheetView->installEventFilter(this);
    // Without mouse tracking Qt sends move events only while a button is held, and the position
    // panel would not follow the pointer over the sheet.
    m_sheetView->setMouseTracking(true);
    // The card editor reports its marker already in its own ruler coordinates. For the sheet view,
    // eventFilter has to work the position out from the pixels.
    m_cardEditor->OnMarkerMove = [this] {
        const QPoint p = m_cardEditor->GetRulerMarkerPosition();
        showMousePosition(m_cardEditor->MarkerFlags(), p.x(), p.y());
    };
    m_cardEditor->OnDrawModeChanged = [this](int) { scheduleRefresh(); };

    setMinimumSize(400, 300);
    resize(1024, 768);
    // Runs after the default size has been set, so any placement it applies wins over the 1024 ×
    // 768 default.
    ApplyWindowSetting(m_environ.MainWindow(), *this);
    ShowSheet(nullptr, false, 0);
    RefreshCommands();
}

// Everything that calls back into the form is cut first: the character tools, the editor's
// callbacks and the event filters. Only then are the views taken apart, so no event reaches a
// half-destroyed form.
TLPMainForm::~TLPMainForm() {
    m_charExt.SetEditor(nullptr);
    m_cardEditor->OnMarkerMove = nullptr;
    m_cardEditor->OnDrawModeChanged = nullptr;
    m_cardEditor->removeEventFilter(this);
    m_sheetView->removeEventFilter(this);
    m_cardEditor->SetCard(nullptr);
    delete m_cardEditor->OuterPanel();
    // RefreshCommands and EditedCard test this pointer, so a call that still arrives from here on
    // does nothing or answers null.
    m_cardEditor = nullptr;
    // The view lets go of the sheet and the unit before either goes.
    m_unit->SetCard(nullptr);
    m_unit->SetSheet(nullptr);
    // The sheets live in the control's slots and go with it. The unit has dropped its card and
    // sheet just above and so keeps no pointer to them.
    m_control.reset();
    // The unit is a member and is destroyed only after this body. View and unit are separated from
    // both sides while both still exist.
    m_sheetView->SetEditingUnit(nullptr);
    m_unit->SheetView = nullptr;
    delete m_sheetView->OuterPanel();
}

// ---- building -------------------------------------------------------------------------------

QAction* TLPMainForm::command(QMenu* menu, const char* name, const QString& caption, std::function<void()> run,
                              const QKeySequence& key) {
    // The name becomes the action's object name and its key in m_commands, through which Command
    // finds it and RefreshCommands sets its state. It must be unique, since a second insertion
    // under the same name replaces the first.
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    // Qt has already flipped a checkable action when triggered arrives. The refresh after run puts
    // the check mark back to what the computed states say, also when the command did nothing.
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        run();
        RefreshCommands();
    });
    m_commands.insert(a->objectName(), a);
    return a;
}

QAction* TLPMainForm::toolCommand(QToolBar* bar, const char* name, const QString& hint, std::function<void()> run,
                                  bool checkable) {
    // The hint serves as both the caption and the tool tip. Buttons share the m_commands table
    // with the menu items, so their names must differ from those too.
    QAction* a = bar->addAction(hint);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        run();
        RefreshCommands();
    });
    m_commands.insert(a->objectName(), a);
    return a;
}

// The gate for commands that work on the edited card: without a card nothing runs, which covers
// the whole sheet view. Exceptions are turned into a message here because they must not leave a
// slot called by Qt's event loop.
void TLPMainForm::onCard(const std::function<void(TCardEditor&)>& run) {
    if (!m_cardEditor->Card()) return;
    try {
        run(*m_cardEditor);
    } catch (const std::exception& e) {
        UserPrompt().Error(QString::fromUtf8(e.what()));
    }
}

void TLPMainForm::buildMenus() {
    // A menu's own action is registered under the menu's name, so a whole menu can be enabled or
    // disabled through the same states as a single item.
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m_commands.insert(m->objectName(), m->menuAction());
        return m;
    };

    QMenu* file = menu("FileMenu", QStringLiteral(u"ﾌｧｲﾙ(&F)"));
    command(file, "NewItem", QStringLiteral(u"新規作成(&N)"), [this] { m_control->NewDocument(); }, QKeySequence::New);
    command(file, "OpenItem", QStringLiteral(u"開く(&O)"), [this] { m_control->OpenDocument(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
    command(file, "OpenAddItem", QStringLiteral(u"追加して開く(&D)..."), [this] { m_control->OpenDocumentAdd(); });
    command(file, "SaveItem", QStringLiteral(u"上書き保存(&S)"), [this] { m_control->Save(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
    command(file, "NewSaveItem", QStringLiteral(u"名前を付けて保存(&A)"), [this] { m_control->SaveAs(); });
    file->addSeparator();
    command(file, "PaperSetItem", QStringLiteral(u"用紙設定(&T)"), [this] { changePaper(); });
    command(file, "PrintItem", QStringLiteral(u"印刷(&P)...   "), [this] {
        if (TSheetObject* sheet = Sheet()) ExecutePrintDialog(*sheet, this);
    }, QKeySequence(Qt::CTRL | Qt::Key_P));
    command(file, "PreviewItem", QStringLiteral(u"印刷プレビュー(&V)..."), [this] {
        if (TSheetObject* sheet = Sheet()) ExecutePrintPreview(*sheet, this);
    });
    command(file, "PutinDBItem", QStringLiteral(u"差込データベース"), [this] {
        if (!Sheet()) return;
        if (MergeDatabase) MergeDatabase(*Sheet(), this);
    });
    file->addSeparator();
    command(file, "EnvItem", QStringLiteral(u"環境設定(&K)"), [this] { m_control->Settings(); });
    file->addSeparator();
    command(file, "ExitItem", QStringLiteral(u"終了(&X)"), [this] { close(); }, QKeySequence(Qt::ALT | Qt::Key_X));

    QMenu* edit = menu("EditMenu", QStringLiteral(u"編集(&E)"));
    // Pasting needs a usable clipboard: checked again whenever the menu opens.
    connect(edit, &QMenu::aboutToShow, this, &TLPMainForm::RefreshCommands);
    command(edit, "UndoItem", QStringLiteral(u"元に戻す(&U)...   "), [this] { onCard([](TCardEditor& e) { e.Undo(); }); },
            QKeySequence(Qt::CTRL | Qt::Key_Z));
    command(edit, "RedoItem", QStringLiteral(u"やり直し(&R)"), [this] { onCard([](TCardEditor& e) { e.Redo(); }); },
            QKeySequence(Qt::CTRL | Qt::Key_R));
    edit->addSeparator();
    command(edit, "CutItem", QStringLiteral(u"切り取り(&T)..."), [this] { onCard([](TCardEditor& e) { e.Cut(); }); },
            QKeySequence(Qt::CTRL | Qt::Key_X));
    command(edit, "CopyItem", QStringLiteral(u"コピー(&C)..."), [this] { onCard([](TCardEditor& e) { e.Copy(); }); },
            QKeySequence(Qt::CTRL | Qt::Key_C));
    command(edit, "PasteItem", QStringLiteral(u"貼り付け(&P)..."), [this] {
        // State 2 is the sheet view and state 1 the card editor. In the sheet view the editor
        // holds no card, so onCard would ignore the command, and pasting goes its own way.
        if (m_control->GetEditorState() == 2) return pasteInSheetView(false);
        onCard([](TCardEditor& e) { e.Paste(); });
    }, QKeySequence(Qt::CTRL | Qt::Key_V));
    command(edit, "PasteSpecialItem", QStringLiteral(u"形式を選択して貼り付け(&S)..."), [this] {
        if (m_control->GetEditorState() == 2) return pasteInSheetView(true);
        onCard([this](TCardEditor& e) {
            // The new objects are placed around the centre of the visible part and then replace
            // the selection. An empty result leaves nothing selected, while an exception goes to
            // onCard's handler before the old selection is cleared.
            const TDrawObjList placed = PasteSpecialOnCard(*e.Card(), e.VisibleCentre(), e.VisibleLogicalSize(), this, UserPrompt());
            e.ClearSelection();
            for (TDrawObject* o : placed) e.AddSelection(o);
        });
    });
    command(edit, "ClearItem", QStringLiteral(u"クリア(&D)"), [this] { onCard([](TCardEditor& e) { e.Clear(); }); },
            QKeySequence(Qt::Key_Delete));
    edit->addSeparator();
    command(edit, "UpItem", QStringLiteral(u"上層へ移動(&B)"), [this] { onCard([](TCardEditor& e) { e.UpObject(); }); },
            QKeySequence(Qt::CTRL | Qt::Key_F));
    command(edit, "DownItem", QStringLiteral(u"下層へ移動(&S)"), [this] { onCard([](TCardEditor& e) { e.DownObject(); }); },
            QKeySequence(Qt::CTRL | Qt::Key_B));
    command(edit, "SelectAllItem", QStringLiteral(u"すべてを選択(&A)"), [this] { onCard([](TCardEditor& e) { e.SelectAll(); }); },
            QKeySequence(Qt::CTRL | Qt::Key_A));
    // The editor's own key handling does the same: the window's shortcuts act only while it
    // has the focus, so that text boxes keep their editing keys.
    for (const char* n : {"UndoItem", "RedoItem", "CutItem", "CopyItem", "PasteItem", "ClearItem", "UpItem", "DownItem", "SelectAllItem"}) {
        Command(QString::fromLatin1(n))->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut context asks where the focus is relative to the widgets holding the action.
        // Adding it to m_views makes focus in either view count; the menu alone would not.
        m_views->addAction(Command(QString::fromLatin1(n)));
    }

    QMenu* object = menu("ObjectMenu", QStringLiteral(u"オブジェクト(&O)"));
    // Draw mode -1 stands for the selection tool. The other modes are indexes into
    // DefaultDrawModes().
    command(object, kSelectCommand.Item, QStringLiteral(u"選択(&S)"), [this] { chooseDrawMode(-1); })->setCheckable(true);
    const std::vector<TDrawModeDef>& modes = DefaultDrawModes();
    // Two passes put the ordinary tools before the merge tools whatever their order in the mode
    // list. A mode without an entry in ModeCommands() gets no item.
    for (size_t i = 0; i < modes.size(); ++i) {
        if (IsPutinMode(modes[i]) || !ModeCommands().contains(int(i))) continue;
        const int mode = int(i);
        command(object, ModeCommands()[mode].Item, modes[i].Caption, [this, mode] { chooseDrawMode(mode); })->setCheckable(true);
    }
    for (size_t i = 0; i < modes.size(); ++i) {
        if (!IsPutinMode(modes[i]) || !ModeCommands().contains(int(i))) continue;
        const int mode = int(i);
        // Merge tools go through choosePutinMode, which makes sure that the sheet has merge
        // information before the mode is set.
        command(object, ModeCommands()[mode].Item, modes[i].Caption, [this, mode] { choosePutinMode(mode); })->setCheckable(true);
    }
    object->addSeparator();
    command(object, "SetBackItem", QStringLiteral(u"ラベル柄"), [this] {
        // The unit is told only when the dialog reports a change. Without a sheet or a label,
        // currentCard answers null and no dialog opens.
        if (TCardObject* card = currentCard(); card && EditLabelBackground(*card, this)) m_unit->Changed();
    });
    command(object, "GroupItem", QStringLiteral(u"グループ化(&G)"), [this] { onCard([](TCardEditor& e) { e.Grouping(); }); });
    command(object, "UnGroupItem", QStringLiteral(u"グループ解除(&K)"), [this] { onCard([](TCardEditor& e) { e.UnGrouping(); }); });
    QMenu* arrange = object->addMenu(QStringLiteral(u"位置揃え(&A)"));
    arrange->menuAction()->setObjectName(QStringLiteral("ArrangeItem"));
    m_commands.insert(QStringLiteral("ArrangeItem"), arrange->menuAction());
    const std::pair<const char*, QString> arrangeItems[] = {
        {"ShiftLeftItem", QStringLiteral(u"左揃え(&L)")},     {"ShiftRightItem", QStringLiteral(u"右揃え(&R)")},
        {"ShiftTopItem", QStringLiteral(u"上揃え(&U)")},      {"ShiftBottomItem", QStringLiteral(u"下揃え(&B)")},
        {"HorizontalItem", QStringLiteral(u"水平等間隔(&H)")}, {"VerticalItem", QStringLiteral(u"垂直等間隔(&V)")},
        {"VerArrangeItem", QStringLiteral(u"上下中央(&J)")},  {"HorArrangeItem", QStringLiteral(u"左右中央(&S)")},
    };
    // k is both the row in arrangeItems and the argument of Arrange, so the rows must keep their
    // order: ShiftLeftItem is 0, HorizontalItem 4 and HorArrangeItem 7.
    for (int k = 0; k < 8; ++k)
        command(arrange, arrangeItems[k].first, arrangeItems[k].second, [this, k] { onCard([k](TCardEditor& e) { e.Arrange(k); }); });
    QMenu* centering = object->addMenu(QStringLiteral(u"ラベル面中央揃え(&C)"));
    centering->menuAction()->setObjectName(QStringLiteral("CenteringItem"));
    m_commands.insert(QStringLiteral("CenteringItem"), centering->menuAction());
    // Centering takes 1 for up and down, 2 for left and right and 3 for both.
    command(centering, "VerCenterItem", QStringLiteral(u"上下中央(&T)"), [this] { onCard([](TCardEditor& e) { e.Centering(1); }); });
    command(centering, "HorCenterItem", QStringLiteral(u"左右中央(&L)"), [this] { onCard([](TCardEditor& e) { e.Centering(2); }); });
    command(centering, "verHorCenterItem", QStringLiteral(u"上下左右(&C)"), [this] { onCard([](TCardEditor& e) { e.Centering(3); }); });

    QMenu* display = menu("DisplayMenu", QStringLiteral(u"表示(&D)"));
    auto* zoomGroup = new QActionGroup(this);
    const QString zoomCaptions[] = {QStringLiteral(u"100%(&1)"), QStringLiteral(u"150%(&2)"), QStringLiteral(u"200%(&3)"),
                                    QStringLiteral(u"250%(&4)"), QStringLiteral(u"300%(&5)"), QStringLiteral(u"狭い方に合わせる"),
                                    QStringLiteral(u"幅で調節"), QStringLiteral(u"高さで調節")};
    // Captions are paired with ZoomCommands() by position, so both lists need the same order and
    // there may be no more than eight commands. The separator before index 5 sets the fitting
    // entries apart from the five percentages.
    for (size_t i = 0; i < ZoomCommands().size(); ++i) {
        const TZoomCommand z = ZoomCommands()[i];
        if (i == 5) display->addSeparator();
        QAction* a = command(display, z.Item, zoomCaptions[i], [this, tag = z.Tag] { setZoom(tag); });
        a->setCheckable(true);
        // The tag handed to setZoom is also kept as the action's data.
        a->setData(z.Tag);
        zoomGroup->addAction(a);
    }
    display->addSeparator();
    command(display, "ZoomInItem", QStringLiteral(u"拡大(&I)"), [this] {
        // The magnification of the view on show grows by a quarter in whole numbers: 100 gives
        // 125, then 156. A value of zero or less is no percentage to multiply, so the step starts
        // from 125 instead.
        const int m = m_control->GetEditorState() == 1 ? m_cardEditor->Magnification() : m_sheetView->Magnification();
        setZoom(m > 0 ? m * 5 / 4 : 125);
    }, QKeySequence::ZoomIn);
    command(display, "ZoomOutItem", QStringLiteral(u"縮小(&O)"), [this] {
        // Shrinks to four fifths, rounded down, so zooming in and out again need not return to the
        // same number: 125 goes to 156 and back to 124. Values of zero or less start from 80.
        const int m = m_control->GetEditorState() == 1 ? m_cardEditor->Magnification() : m_sheetView->Magnification();
        setZoom(m > 0 ? m * 4 / 5 : 80);
    }, QKeySequence::ZoomOut);
    display->addSeparator();
    command(display, "GridItem", QStringLiteral(u"グリッド(&G)"), [this] {
        if (Sheet() && EditGrid(*Sheet(), this)) m_unit->Changed();
    });
    command(display, "GuideItem", QStringLiteral(u"ガイドバー(&B)"), [this] {
        TLabelGeometry g;
        // currentCard answers null when there is no sheet, so inside this branch Sheet() can be
        // dereferenced. The dialog gets the label's size and inner offsets from the card's
        // geometry.
        if (TCardObject* card = currentCard()) {
            card->GetGeometry(g);
            if (EditGuides(*Sheet(), {g.Width, g.Height}, {g.InnerX, g.InnerY}, this)) m_unit->Changed();
        }
    });
    display->addSeparator();
    auto* sides = new QActionGroup(this);
    // m_showBack is set before showSide, which reads it to choose the side. The action group keeps
    // just one of the two items checked.
    m_front = command(display, "FrontItem", QStringLiteral(u"表面(&F)"), [this] { m_showBack = false; showSide(); });
    m_back = command(display, "BackItem", QStringLiteral(u"裏面(&R)"), [this] { m_showBack = true; showSide(); });
    for (QAction* a : {m_front, m_back}) {
        a->setCheckable(true);
        sides->addAction(a);
    }
    m_front->setChecked(true);

    m_documents = menu("DocumentMenu", QStringLiteral(u"ウィンドウ(&W)"));
    // The list is built anew at each opening, so nothing has to keep it up to date while documents
    // open, close or change their titles.
    connect(m_documents, &QMenu::aboutToShow, this, &TLPMainForm::fillDocumentMenu);

    QMenu* help = menu("Help1", QStringLiteral(u"ﾍﾙﾌﾟ(&H)"));
    command(help, "HelpIndexItem", QStringLiteral(u"機能説明"), [this] { m_control->HelpContents(); }, QKeySequence::HelpContents);
    command(help, "HelpTopicItem", QStringLiteral(u"ﾄﾋﾟｯｸの検索"), [this] { m_control->HelpSearch(); });
    help->addSeparator();
    command(help, "AboutItem", QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ情報(&A)..."), [this] { m_control->About(); });
}

void TLPMainForm::buildToolBars() {
    m_objectBar = addToolBar(QStringLiteral(u"オブジェクト"));
    m_objectBar->setObjectName(QStringLiteral("ObjectToolBar"));
    m_objectBar->setMovable(true);
    // An action group is exclusive by default: checking one tool unchecks the one before, across
    // the ordinary and the merge tools alike.
    auto* group = new QActionGroup(this);
    group->addAction(toolCommand(m_objectBar, kSelectCommand.Button, QStringLiteral(u"選択"), [this] { chooseDrawMode(-1); }, true));
    // Button order of the bar: 文字, 四角, 楕円, 線, 画像, ﾅﾝﾊﾞﾘﾝｸﾞ, then our barcode, then 差込.
    const std::vector<TDrawModeDef>& modes = DefaultDrawModes();
    // Indexed by draw mode, not by button position. The loop below runs through the modes in
    // button order, so the second button is mode 2 and takes hints[2].
    const QString hints[] = {QStringLiteral(u"文字"), QStringLiteral(u"線"), QStringLiteral(u"四角"), QStringLiteral(u"楕円"),
                             QStringLiteral(u"画像"), QStringLiteral(u"ﾅﾝﾊﾞﾘﾝｸﾞ"), QStringLiteral(u"バーコード")};
    for (int mode : {0, 2, 3, 1, 4, 5, 6}) {
        if (mode >= int(modes.size()) || IsPutinMode(modes[mode])) continue;
        group->addAction(toolCommand(m_objectBar, ModeCommands()[mode].Button, hints[mode], [this, mode] { chooseDrawMode(mode); }, true));
    }
    for (size_t i = 0; i < modes.size(); ++i) {
        if (!IsPutinMode(modes[i]) || !ModeCommands().contains(int(i))) continue;
        const int mode = int(i);
        group->addAction(toolCommand(m_objectBar, ModeCommands()[mode].Button, modes[i].Hint, [this, mode] { choosePutinMode(mode); }, true));
    }

    addToolBarBreak();
    m_textBar = addToolBar(QStringLiteral(u"文字"));
    m_textBar->setObjectName(QStringLiteral("TextToolBar"));
    m_textBar->setMovable(true);
    m_fontName = new QComboBox(m_textBar);
    m_fontName->setObjectName(QStringLiteral("FontNameCombo"));
    m_fontName->setToolTip(QStringLiteral(u"ﾌｫﾝﾄ種類"));
    m_fontName->setEditable(true);
    m_fontName->addItems(ScreenFontNames());
    m_fontName->setMinimumContentsLength(12);
    m_fontName->setInsertPolicy(QComboBox::NoInsert);
    // m_updating keeps a refresh from being taken for a choice of the user. Handing the focus back
    // sends the following keys to the card and lets RefreshCommands write the box again, which it
    // does not do while the box has the focus.
    connect(m_fontName, &QComboBox::textActivated, this, [this](const QString& name) {
        if (m_updating || name.isEmpty()) return;
        onCard([this, name](TCardEditor&) { m_charExt.SetFontName(name); });
        m_cardEditor->setFocus();
    });
    m_textBar->addWidget(m_fontName);
    m_fontSize = new QComboBox(m_textBar);
    m_fontSize->setObjectName(QStringLiteral("FontSizeCombo"));
    m_fontSize->setToolTip(QStringLiteral(u"ﾌｫﾝﾄｻｲｽﾞ"));
    m_fontSize->setEditable(true);
    // The list names 10 twice; the search for an equal entry drops the second one, which leaves 18
    // sizes.
    for (int size : {6, 7, 8, 9, 10, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        if (m_fontSize->findText(QString::number(size)) < 0) m_fontSize->addItem(QString::number(size));
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    // Only whole numbers from 1 to 999 are taken, with spaces around them allowed: " 12 " sets 12,
    // while "10.5", "0" and "1000" are ignored without a message and the focus stays in the box.
    auto applySize = [this](const QString& text) {
        if (m_updating) return;
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        if (!ok || size < 1 || size > 999) return;
        onCard([this, size](TCardEditor&) { m_charExt.SetFontSize(size); });
        m_cardEditor->setFocus();
    };
    connect(m_fontSize, &QComboBox::textActivated, this, applySize);
    m_textBar->addWidget(m_fontSize);
    m_widgets.insert(m_fontName->objectName(), m_fontName);
    m_widgets.insert(m_fontSize->objectName(), m_fontSize);
    m_textBar->addSeparator();

    // Every character button is checkable and runs through onCard, so without a card it changes
    // nothing. The refresh in toolCommand then sets its check mark from the selection's
    // attributes.
    auto charCommand = [this](const char* name, const QString& hint, std::function<void()> run) {
        toolCommand(m_textBar, name, hint, [this, run = std::move(run)] { onCard([&run](TCardEditor&) { run(); }); }, true);
    };
    charCommand("CharLeftBtn", QStringLiteral(u"左寄せ"), [this] { m_charExt.SetCharShift(csLeft); });
    charCommand("CharCenterBtn", QStringLiteral(u"中央寄せ"), [this] { m_charExt.SetCharShift(csCenter); });
    charCommand("CharRightBtn", QStringLiteral(u"右寄せ"), [this] { m_charExt.SetCharShift(csRight); });
    charCommand("CharIntervalBtn", QStringLiteral(u"均等"), [this] { m_charExt.SetCharShift(csInterval); });
    m_textBar->addSeparator();
    // The click has already flipped the button, so isChecked() is the state the user wants and not
    // the one the text has now.
    charCommand("BoldBtn", QStringLiteral(u"太字"), [this] { m_charExt.SetAttr(TCardEdCharExt::TAttr::Bold, Command(QStringLiteral("BoldBtn"))->isChecked()); });
    charCommand("ItalicBtn", QStringLiteral(u"斜体"), [this] { m_charExt.SetAttr(TCardEdCharExt::TAttr::Italic, Command(QStringLiteral("ItalicBtn"))->isChecked()); });
    charCommand("UnderlineBtn", QStringLiteral(u"下線"), [this] { m_charExt.SetAttr(TCardEdCharExt::TAttr::Underline, Command(QStringLiteral("UnderlineBtn"))->isChecked()); });
    // Vertical writing, also offered by the text page of the property dialog.
    charCommand("VerticalBtn", QStringLiteral(u"縦書き"), [this] { m_charExt.SetAttr(TCardEdCharExt::TAttr::Vertical, Command(QStringLiteral("VerticalBtn"))->isChecked()); });
    m_textBar->addSeparator();
    charCommand("FixedFrameBtn", QStringLiteral(u"枠ｻｲｽﾞ優先"), [this] { m_charExt.SetFixedFrame(true); });
    charCommand("FreeFrameBtn", QStringLiteral(u"文字ｻｲｽﾞ優先"), [this] { m_charExt.SetFixedFrame(false); });
    m_textBar->addSeparator();
    toolCommand(m_textBar, "UndoBtn", QStringLiteral(u"元に戻す"), [this] { onCard([](TCardEditor& e) { e.Undo(); }); });
    toolCommand(m_textBar, "RedoBtn", QStringLiteral(u"やり直し"), [this] { onCard([](TCardEditor& e) { e.Redo(); }); });
    m_textBar->addSeparator();
    toolCommand(m_textBar, "SheetBtn", QStringLiteral(u"シート全体表示"), [this] {
        if (Sheet()) m_control->SetEditorState(2);
    }, true);
    toolCommand(m_textBar, "DesignBtn", QStringLiteral(u"一片表示"), [this] {
        if (Sheet()) m_control->SetEditorState(1);
    }, true);
    m_textBar->addSeparator();
    m_recNo = new TPutinRecNoEditor(m_textBar);
    m_recNo->setObjectName(QStringLiteral("RecNumEdit"));
    m_recNo->setToolTip(QStringLiteral(u"差込レコード番号"));
    // The box and the drawing context are kept in step both ways: a number chosen here goes to
    // SetRecordNumber, and RefreshCommands writes the context's number back into the box.
    connect(m_recNo, &TPutinRecNoEditor::RecordChanged, this, &TLPMainForm::SetRecordNumber);
    m_textBar->addWidget(m_recNo);
    m_widgets.insert(m_recNo->objectName(), m_recNo);
}

void TLPMainForm::buildBottomPanel() {
    m_bottomPanel = new QWidget(this);
    m_bottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto* row = new QHBoxLayout(m_bottomPanel);
    row->setContentsMargins(4, 2, 4, 2);
    m_colorGrid = new TBottomColorGrid(m_bottomPanel);
    m_colorGrid->setObjectName(QStringLiteral("ColorGrid"));
    connect(m_colorGrid, &TBottomColorGrid::ColorChosen, this, [this](uint32_t color, int part) {
        applyColor(color, part);
    });
    row->addWidget(m_colorGrid);
    row->addStretch(1);
    auto* home = new QToolButton(m_bottomPanel);
    home->setObjectName(QStringLiteral("HomePageBtn"));
    home->setText(QStringLiteral(u"ホームページ"));
    home->setToolTip(HomePageAddress(m_environ));
    connect(home, &QToolButton::clicked, this, [this] {
        // The address is read again at each click, so a changed setting counts at once.
        if (!OpenUrl(QUrl(HomePageAddress(m_environ)))) UserPrompt().Error(QStringLiteral(u"表示に失敗しました！"));
    });
    row->addWidget(home);
    auto* bar = new QToolBar(QStringLiteral(u"色"), this);
    bar->setObjectName(QStringLiteral("BottomBar"));
    bar->setMovable(false);
    bar->addWidget(m_bottomPanel);
    addToolBar(Qt::BottomToolBarArea, bar);

    // Status panels: 0 the paper, 1 the mouse position (130 pixels), 2 the selection.
    m_paperPanel = new QLabel(this);
    m_paperPanel->setObjectName(QStringLiteral("PaperPanel"));
    m_mousePanel = new QLabel(this);
    m_mousePanel->setObjectName(QStringLiteral("MousePanel"));
    // A fixed width keeps the neighbouring panels from shifting as the coordinates change length.
    m_mousePanel->setFixedWidth(130);
    m_selectionPanel = new QLabel(this);
    m_selectionPanel->setObjectName(QStringLiteral("SelectionPanel"));
    statusBar()->addWidget(m_paperPanel, 1);
    statusBar()->addWidget(m_mousePanel);
    statusBar()->addWidget(m_selectionPanel, 1);
}

// ---- the commands' state --------------------------------------------------------------------

TCommandSnapshot TLPMainForm::Snapshot() const {
    // Collects plain values only, so the rules for the commands can be worked out from the
    // snapshot without touching a widget. Without a sheet everything but the editor state keeps
    // its default.
    TCommandSnapshot s;
    TSheetObject* sheet = Sheet();
    s.EditorState = m_control->GetEditorState();
    if (!sheet) return s;
    s.Title = sheet->GetTitle();
    if (sheet->PaperType()) s.PaperName = sheet->PaperType()->Name;
    // The editor's selection and undo state count only while the card editor is the shown view and
    // holds a card. Otherwise the other branch describes the sheet view.
    const bool card = s.EditorState == 1 && m_cardEditor->Card();
    if (card) {
        const TDrawObjList& selection = m_cardEditor->Selection();
        s.Selected = selection.Count();
        for (TDrawObject* o : selection) {
            s.SelectedLocked += o->FlagProperty().Locked ? 1 : 0;
            s.SelectedGroups += dynamic_cast<TDrawGroup*>(o) ? 1 : 0;
        }
        // The kind is named only for a single selected object. If the manager cannot name its
        // class, the name stays empty and the refresh goes on.
        if (s.Selected == 1 && DrawObjManager().Initialized()) {
            try {
                s.SingleKindName = DrawObjManager().NameOf(selection.Items(0)->GetClass());
            } catch (const std::exception&) {
            }
        }
        s.CardHasObjects = m_cardEditor->Card()->Objects().Count() > 0;
        s.CanUndo = m_cardEditor->CanUndo();
        s.CanRedo = m_cardEditor->CanRedo();
        s.Zoom = m_cardEditor->Magnification();
        s.DrawMode = m_cardEditor->DrawMode();
        s.CharTools = TCardEdCharExt::ToolState(selection);
    } else {
        s.Zoom = m_sheetView->Magnification();
        // In the sheet view undo and redo are read from the history of the unit's card, since the
        // card editor holds none there.
        if (TCardObject* c = m_unit->Card()) {
            s.CanUndo = c->History().CanUndo();
            s.CanRedo = c->History().CanRedo();
        }
    }
    s.ClipboardUsable = TOleTransferManager::Available() && CanPaste();
    if (const TSheetPutinExt* ext = sheet->FindExtension<TSheetPutinExt>()) {
        s.LinkMode = ext->linkMode;
        s.HasMergeInfo = ext->Info() != nullptr;
    }
    return s;
}

// The one place where commands, boxes and panels get their state. It may run at any time, also
// directly while a queued refresh is waiting, and does nothing once the card editor is gone.
void TLPMainForm::RefreshCommands() {
    if (!m_cardEditor) return;
    // Cleared before the work starts, so that a change reported during this pass queues another
    // one instead of being lost.
    m_refreshQueued = false;
    const TCommandSnapshot snapshot = Snapshot();
    // The leading :: picks the free function; without it the form's own UpdateCommands would hide
    // it, and that one takes no snapshot.
    const TCommandStates states = ::UpdateCommands(snapshot);
    // Marks the widget changes that follow as the program's own. The handlers of the font boxes
    // return early while it is set.
    m_updating = true;
    for (auto it = m_commands.begin(); it != m_commands.end(); ++it) {
        // Names missing from the states are left as they are, so an item without a rule stays as
        // it was built.
        if (states.Enabled.contains(it.key())) it.value()->setEnabled(states.Enabled.value(it.key()));
        if (it.value()->isCheckable() && states.Checked.contains(it.key())) it.value()->setChecked(states.Checked.value(it.key()));
    }
    for (auto it = m_widgets.begin(); it != m_widgets.end(); ++it)
        if (states.Enabled.contains(it.key())) it.value()->setEnabled(states.Enabled.value(it.key()));
    // A box with the focus is left alone, or a refresh would overwrite what the user is typing.
    if (!m_fontName->hasFocus()) m_fontName->setCurrentText(states.FontName);
    if (!m_fontSize->hasFocus()) m_fontSize->setCurrentText(states.FontSize);
    // The panel was added to a tool bar, which is now its parent. Hiding the parent takes the
    // whole bar away instead of leaving an empty strip.
    m_bottomPanel->parentWidget()->setVisible(states.BottomPanelVisible);
    m_colorGrid->setEnabled(states.ColorGridEnabled);
    m_paperPanel->setText(states.PaperPanel);
    m_selectionPanel->setText(states.SelectionPanel);
    // The application's title follows the caption (the desktop shows it; dialogs name it). It is
    // set first, also while a dialog is open: Qt appends the display name to a window title that
    // does not end with it, so a stale name would show twice in the caption.
    if (isWindow()) QApplication::setApplicationDisplayName(states.Caption);
    setWindowTitle(states.Caption);
    m_back->setEnabled(Sheet() && Sheet()->BackSide);
    // The record box shows the sheet's record.
    TSheetObject* sheet = Sheet();
    const TSheetPutinExt* ext = sheet ? sheet->FindExtension<TSheetPutinExt>() : nullptr;
    // Without merge data the box gets a count of zero. The record number comes from the drawing
    // context both views use.
    m_recNo->SetState(snapshot.HasMergeInfo, ext ? ext->RecordCount() : 0, m_unit->DrawingContext().RecordNumber);
    m_updating = false;
}

// Requests are merged until RefreshCommands clears the flag. The zero timer lets the current event
// finish first, and with the form as its context it is dropped if the form is destroyed before.
void TLPMainForm::scheduleRefresh() {
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, &TLPMainForm::RefreshCommands);
}

void TLPMainForm::UpdateCommands() { RefreshCommands(); }

// The filter only watches: every event goes on to the base class, so the editors still get it.
bool TLPMainForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // The filter sees an event before the editor does. A refresh run at once would read the
    // selection from before the click, so it has to be queued.
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
        // A click or a key may have changed the selection or the card.
        scheduleRefresh();
        break;
    case QEvent::MouseMove:
        if (watched == m_sheetView && Sheet()) {
            int32_t w = 0, h = 0;
            // Scales the pixel position to the drawing: with a drawing 2100 units wide on a view
            // of 700 pixels, x = 350 gives 1050. The product is formed in 64 bits so that it
            // cannot overflow, and the size test prevents a division by zero.
            m_sheetView->GetDrawingExtent(w, h);
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (m_sheetView->width() > 0 && m_sheetView->height() > 0)
                showMousePosition(3, int(int64_t(p.x()) * w / m_sheetView->width()), int(int64_t(p.y()) * h / m_sheetView->height()));
        }
        break;
    case QEvent::Leave:
        if (watched == m_sheetView) showMousePosition(0, 0, 0);
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TLPMainForm::showMousePosition(int mode, int x, int y) { m_mousePanel->setText(MousePositionText(mode, x, y)); }

QString TLPMainForm::MousePositionPanelText() const { return m_mousePanel->text(); }

void TLPMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    RefreshCommands();
}

// ---- ICharExtEditor -------------------------------------------------------------------------

TCardObject* TLPMainForm::EditedCard() const { return m_cardEditor ? m_cardEditor->Card() : nullptr; }

// Hands out the editor's own list, not a copy. It needs a living card editor, which is why the
// destructor detaches the character tools first.
const TDrawObjList& TLPMainForm::SelectedObjects() const { return m_cardEditor->Selection(); }

void TLPMainForm::CharAttributesChanged() {
    m_cardEditor->update();
    scheduleRefresh();
}

// ---- views ----------------------------------------------------------------------------------

bool TLPMainForm::OpenDocument(const QString& fileName) {
    // Stays in scope for the whole loading, message boxes of the loader and the final refresh
    // included.
    TBusyScope busy;
    const bool ok = m_control->OpenFile(fileName);  // failures are shown by the loader
    RefreshCommands();
    return ok;
}

// The sheet's ownership passes to the control.
void TLPMainForm::ShowDocument(std::unique_ptr<TSheetObject> sheet) { m_control->AddSheet(std::move(sheet)); }

void TLPMainForm::ShowSheet(TSheetObject* sheet, bool inCardEditor, int cardIndex) {
    // The main control decides what is shown: the sheet in the card editor (at its front card
    // cardIndex, or the label chosen in the sheet view) or in the sheet view.
    m_cardEditor->SetDrawMode(-1);
    // The editor gives up its card before anything else moves, as the sheet that owns the card may
    // be on its way out. It gets a card again only in the card editor branch below.
    m_cardEditor->SetCard(nullptr);
    // Another sheet starts afresh: front side, record 0 and no card. The unit drops its card
    // before the sheet the card belongs to. Showing the same sheet again keeps all of this, so
    // changing views does not lose the record or the label.
    if (sheet != m_unit->Sheet()) {
        m_unit->SetCard(nullptr);
        m_unit->SetSheet(nullptr);
        m_showBack = false;
        m_front->setChecked(true);
        m_unit->DrawingContext().RecordNumber = 0;
    }
    showMousePosition(0, 0, 0);
    if (!sheet) {
        m_views->setCurrentWidget(m_sheetView->OuterPanel());
        m_sheetView->Invalidate();
        RefreshCommands();
        return;
    }
    // The back is shown only if this sheet has one, whatever m_showBack says.
    m_sheetView->SetShowBack(m_showBack && sheet->BackSide);
    m_unit->SetSheet(sheet);
    TCardObjList* shown = m_sheetView->ShownCards();
    TCardObject* card = m_unit->Card();
    // Compares addresses only and never looks into the card. The unit's card may no longer belong
    // to the sheet, for instance after a paper change, and such a card is dropped here.
    auto holds = [](TCardObjList& list, TCardObject* c) {
        for (int i = 0; i < list.Count(); ++i)
            if (&list.Items(i) == c) return true;
        return false;
    };
    if (!card || !(holds(sheet->FrontCards(), card) || holds(sheet->BackCards(), card))) card = nullptr;
    if (inCardEditor) {
        // cardIndex counts only when the unit has no usable card of its own. It is clamped to the
        // list: with 10 cards, 99 opens index 9 and -1 opens index 0.
        if (!card && !sheet->FrontCards().IsEmpty())
            card = &sheet->FrontCards().Items(std::clamp(cardIndex, 0, sheet->FrontCards().Count() - 1));
        m_unit->SetCard(card);
        m_cardEditor->SetCard(card);
        m_views->setCurrentWidget(m_cardEditor->OuterPanel());
        m_cardEditor->FrameResize();
        m_cardEditor->setFocus();
    } else {
        // The sheet view needs a card of the side it shows. A card from the other side is replaced
        // by the first one shown, or by none when there are no cards.
        if (!card || !shown || !holds(*shown, card)) card = shown && !shown->IsEmpty() ? &shown->Items(0) : nullptr;
        m_unit->SetCard(card);
        m_views->setCurrentWidget(m_sheetView->OuterPanel());
        m_sheetView->Invalidate();
    }
    RefreshCommands();
}

// Looks among the front cards only. A back card, or no card at all, answers 0.
int TLPMainForm::EditedCardIndex() const {
    TSheetObject* sheet = Sheet();
    TCardObject* card = m_unit->Card();
    if (!sheet || !card) return 0;
    for (int i = 0; i < sheet->FrontCards().Count(); ++i)
        if (&sheet->FrontCards().Items(i) == card) return i;
    return 0;
}

void TLPMainForm::ShowCardEditor(TCardObject* card) {
    if (!card || !Sheet()) return;
    // Set first, because ShowSheet prefers the unit's card to the index. That is how a back card
    // can be opened although EditedCardIndex answers 0 for it.
    m_unit->SetCard(card);
    if (m_control->GetEditorState() == 1)
        ShowSheet(Sheet(), true, EditedCardIndex());
    else
        m_control->SetEditorState(1);
}

void TLPMainForm::ShowSheetView() {
    if (m_control->GetEditorState() == 1) m_control->SetEditorState(2);
}

// The edited card comes first, then the label chosen in the sheet view, then the first card of the
// side on show. The answer is null without a sheet or when that side has no cards.
TCardObject* TLPMainForm::currentCard() {
    TSheetObject* sheet = Sheet();
    if (!sheet) return nullptr;
    if (TCardObject* card = m_cardEditor->Card()) return card;
    if (TCardObject* card = m_unit->Card()) return card;  // the label chosen in the sheet view
    TCardObjList& cards = m_showBack && sheet->BackSide ? sheet->BackCards() : sheet->FrontCards();
    return cards.Count() > 0 ? &cards.Items(0) : nullptr;
}

// Leaves the card editor first, as a side is a matter of the sheet view. ShownCards is asked only
// after the side has been set, so that the first card of the new side becomes the current one.
void TLPMainForm::showSide() {
    TSheetObject* sheet = Sheet();
    if (!sheet) return;
    ShowSheetView();
    m_sheetView->SetShowBack(m_showBack && sheet->BackSide);
    TCardObjList* cards = m_sheetView->ShownCards();
    m_unit->SetCard(cards && !cards->IsEmpty() ? &cards->Items(0) : nullptr);
    RefreshCommands();
}

// Acts on the view being shown only; the other one keeps its own magnification.
void TLPMainForm::setZoom(int magnification) {
    const int value = magnification > 0 ? std::clamp(magnification, kMinZoom, kMaxZoom) : magnification;
    if (m_control->GetEditorState() == 1)
        m_cardEditor->SetMagnification(value);
    else
        m_sheetView->SetMagnification(value);
}

void TLPMainForm::SetRecordNumber(qint64 index) {
    if (!Sheet()) return;
    // Clamped before it is narrowed to 32 bits: 3000000000 becomes 2147483647 instead of wrapping
    // to a negative number, and negative input becomes 0.
    m_unit->SetRecordNumber(int32_t(std::clamp<qint64>(index, 0, INT32_MAX)));
    m_sheetView->Invalidate();
    m_cardEditor->update();
}

void TLPMainForm::chooseDrawMode(int mode) {
    if (m_control->GetEditorState() != 1) return;
    m_cardEditor->SetDrawMode(mode);
    m_cardEditor->setFocus();
}

// A merge tool turns on only when the sheet has merge information. If it is missing, the settings
// dialog runs first and the mode is set once the information is there.
void TLPMainForm::choosePutinMode(int mode) {
    TSheetObject* sheet = Sheet();
    if (!sheet || m_control->GetEditorState() != 1) return;
    // Looked up afresh at each call, since the dialog run in between may add the information. An
    // answer of OK alone is not enough: without information the tool stays off.
    auto hasInfo = [sheet] {
        const TSheetPutinExt* ext = sheet->FindExtension<TSheetPutinExt>();
        return ext && ext->Info();
    };
    if (!hasInfo()) {
        // Merge fields need merge information: set it up first; cancelled, the tool stays off.
        if (!MergeSetting || !MergeSetting(*sheet, this) || !hasInfo()) {
            // Going back to the selection tool also lets the refresh after the command clear the
            // merge button, which the click had already checked.
            chooseDrawMode(-1);
            return;
        }
        // New merge information is part of the document: it has to be saved.
        sheet->Modified = true;
        sheet->FindExtension<TSheetPutinExt>()->SetActive(true);
        sheet->NotifySheetStateChanged();
    }
    chooseDrawMode(mode);
}

void TLPMainForm::changePaper() {
    TSheetObject* sheet = Sheet();
    if (!sheet) return;
    // Remembered before ShowSheetView changes the state, so that the user ends in the view the
    // command was called from.
    const bool inCard = m_control->GetEditorState() == 1;
    // The card editor lets go of its card first: the paper change makes new cards.
    ShowSheetView();
    // The dialog only gathers the choices; the change itself goes through the unit, which is still
    // attached to the sheet.
    const bool changed = RunPaperSettingsDialog(*sheet, this, [this](std::unique_ptr<TPaperType> paper, bool separate, bool landscape, bool back) {
        m_unit->ChangePaper(std::move(paper), separate, landscape, back);
    });
    // Done after a cancelled dialog too. The view returns to the front side, and ShowSheet picks a
    // card that exists now.
    m_showBack = false;
    m_front->setChecked(true);
    ShowSheet(sheet, false, 0);
    if (inCard) m_control->SetEditorState(1);
    if (changed) sheet->NotifySheetStateChanged();
}

// A separate way is needed because ShowSheet takes the card off the editor in the sheet view,
// where onCard would do nothing.
void TLPMainForm::pasteInSheetView(bool special) {
    // The sheet view shows whole cards: what is pasted goes onto the current card, centred on
    // it, sized against the card (never against the hidden editor's plane).
    TCardObject* card = m_unit->Card();
    if (!card) return;
    TLabelGeometry g;
    card->GetGeometry(g);
    // The middle of the card in its own units: a card of 860 × 508 gives (430, 254).
    const QPoint centre(g.Width / 2, g.Height / 2);
    const QSize visible(g.Width, g.Height);
    try {
        if (special)
            PasteSpecialOnCard(*card, centre, visible, this, UserPrompt());
        else
            PasteOnCard(*card, centre, visible, UserPrompt());
    } catch (const std::exception& e) {
        UserPrompt().Error(QString::fromUtf8(e.what()));
    }
    m_unit->Changed();
}

// Without a card or a selection no colour is applied. The repaint and the refresh are harmless
// then and run in either case.
void TLPMainForm::applyColor(uint32_t color, int part) {
    onCard([color, part](TCardEditor& e) {
        if (e.Selection().IsEmpty()) return;
        e.Card()->ChangeColor(e.Selection(), color, part);
    });
    m_cardEditor->update();
    RefreshCommands();
}

void TLPMainForm::DropForeignFile(const QString& fileName, QPoint point) {
    TCardObject* card = m_cardEditor->Card();
    if (!card || m_control->GetEditorState() != 1) return;
    std::shared_ptr<TIllust> image;
    try {
        // A file that cannot be read and one that gives no image end alike: image stays empty, and
        // the message below names the file without its folder.
        image = TIllust::FromFile(fileName);
    } catch (const std::exception&) {
        image.reset();
    }
    TDrawIllust* illust = image ? IllustInsertion::InsertIllust(*card, image, 0) : nullptr;
    if (!illust) {
        UserPrompt().Error(QFileInfo(fileName).fileName() + QStringLiteral(u"はイラストではありません"));
        return;
    }
    // Centred on the drop point, kept on the card (part of the same change: moved before it
    // is shown). The keep-proportions flag follows the settings.
    illust->IllustProperty().KeepAspect = m_environ.KeepIllustAspect;
    // The drawing's extent limits where the picture may go, and PlaceObjectsShift gets it along
    // with the picture's box and the drop point.
    int32_t w = 0, h = 0;
    m_cardEditor->GetDrawingExtent(w, h);
    TCoordRect box;
    // Both the bounding box and the move work on object lists, so the single picture is wrapped in
    // one.
    TDrawObjList one;
    one.Add(illust);
    one.GetCoordBox(box);
    // The drop point arrives in the form's coordinates. It goes to the editor's pixels first and
    // then to the card's logical units, in which the box is measured.
    const QPoint logical = m_cardEditor->CoordSystem().DeviceToLogical(m_cardEditor->mapFrom(this, point));
    const QPoint shift = PlaceObjectsShift({box.Left().Value, box.Top().Value, box.Right().Value, box.Bottom().Value}, logical, w, h);
    if (!shift.isNull()) card->MoveObjects(one, shift.x(), shift.y(), false);
    m_cardEditor->ClearSelection();
    m_cardEditor->AddSelection(illust);
    RefreshCommands();
}

// ---- IMainControlView -----------------------------------------------------------------------

void TLPMainForm::fillDocumentMenu() {
    m_documents->clear();
    for (const auto& slot : m_control->Slots()) {
        TSheetObject* sheet = slot->sheet.get();
        QString title = sheet->GetTitle();
        if (sheet->IsModified()) title += QStringLiteral(" *");
        // The captured pointer is only compared with the sheets still open. If the sheet has been
        // closed since the menu was filled, the choice does nothing.
        QAction* a = m_documents->addAction(title, this, [this, sheet] {
            for (const auto& s : m_control->Slots())
                if (s->sheet.get() == sheet) m_control->SetCurrentSheet(sheet);  // still open
        });
        a->setCheckable(true);
        a->setChecked(sheet == Sheet());
    }
    // With no document open a disabled entry stands in, so that the menu is not empty.
    if (m_control->Slots().empty()) m_documents->addAction(QStringLiteral(u"なし"))->setEnabled(false);
}

QString TLPMainForm::documentFolder() const { return m_environ.HasPaths() ? m_environ.GetDocumentFolder() : QString(); }

QString TLPMainForm::AskSaveFileName(const QString&, const QString& fileName) {
    // Saving starts at the document's present name, or in the document folder if it has none. An
    // empty answer tells the control that the dialog was cancelled.
    const QString start = fileName.isEmpty() ? documentFolder() : fileName;
    QFileDialog dialog(this, QStringLiteral(u"名前を付けて保存"), start, QStringLiteral(u"モリバンテラ２ (*.VMD *.vmd)"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added by the dialog when the typed name has no suffix: "label" comes back as "label.VMD".
    dialog.setDefaultSuffix(QStringLiteral("VMD"));
    // The control asks about overwriting and about other open documents itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString TLPMainForm::AskOpenFileName(const QString&) {
    QFileDialog dialog(this, QStringLiteral(u"開く"), documentFolder(),
                       QStringLiteral(u"モリバンテラ２ (*.VMD *.vmd);;すべてのファイル (*)"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void TLPMainForm::BringToFront() {
    // Raising and activating do not restore a minimised window, so it is shown normally first.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TLPMainForm::ReceiveCommandLine(const QByteArray& block) {
    QStringList files;
    bool started = false;
    if (!DecodeCommandLine(block, files, started)) return;
    // Added to the list, not put in its place: files from an earlier call may still be waiting for
    // a dialog to close. A block without files just brings the window to the front.
    m_pendingFiles += files;
    BringToFront();
    processPending();
}

void TLPMainForm::processPending() {
    if (m_pendingFiles.isEmpty()) return;
    if (QApplication::activeModalWidget()) {
        // Not while a dialog is open: kept and opened once it is closed.
        statusBar()->showMessage(QStringLiteral(u"ダイアログ表示中は処理できません"), 3000);
        // Tries again every half second until no dialog is open. If several calls leave several
        // timers running, the first to get through takes all files and the others find the list
        // empty.
        QTimer::singleShot(500, this, &TLPMainForm::processPending);
        return;
    }
    // The list is emptied before the files are opened. Files that arrive during the opening are
    // kept for the next run, and none is opened twice.
    const QStringList files = std::exchange(m_pendingFiles, {});
    m_control->ProcessCommandLine(files, false);
}

void TLPMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Any address is accepted while dragging; dropEvent sorts out the local files later.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TLPMainForm::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    // A drop without a local file, such as a web address, is left unaccepted.
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    // Pictures dropped onto the shown card become illustrations there; elsewhere only
    // documents are taken.
    const bool onCard = m_control->GetEditorState() == 1 && m_cardEditor->Card() &&
                        m_cardEditor->rect().contains(m_cardEditor->mapFrom(this, at));
    m_control->DropFiles(files, at, onCard);
}

void TLPMainForm::closeEvent(QCloseEvent* event) {
    // Every question first (the save questions, then whether a clipboard manager is to keep
    // our data); only when none was cancelled are the documents freed.
    const bool close = m_control->CloseQuery([] {
        // Asked only when clipboard transfer is available; otherwise true lets the closing go on.
        return !TOleTransferManager::Available() || ConfirmClipboardOnExit(UserPrompt(), ClipboardManagerAvailable());
    });
    if (!close) {
        event->ignore();
        return;
    }
    // The placement is taken while the window still exists and before Save, so that it is stored
    // with the other settings. A cancelled close returns earlier and stores nothing.
    TakeWindowSetting(m_environ.MainWindow(), *this);
    m_environ.Save();
    event->accept();
}
