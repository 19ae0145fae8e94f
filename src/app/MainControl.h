#pragma once
// The main control: the open documents (one slot per sheet, sorted by title), the current one
// and whether it is shown in the card editor or the sheet view, the new/open/save/close flows
// with their questions, dropped files, a second start's command line and the status-bar mouse
// position. No widgets: the window is reached through IMainControlView and the user through
// IUserPrompt, so tests drive every flow with a scripted prompt.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TMainControl;
class TSheetObject;

// What the control needs of its window.
class IMainControlView {
public:
    virtual ~IMainControlView() = default;
    // The name to save under (start folder, the sheet's name); empty when cancelled.
    virtual QString AskSaveFileName(const QString& folder, const QString& fileName) = 0;
    // A document to open; empty when cancelled.
    virtual QString AskOpenFileName(const QString& folder) = 0;
    // The current sheet (or none) is to be shown, in the card editor or the sheet view, at the
    // front card cardIndex. Called before a sheet that was shown is freed.
    virtual void ShowSheet(TSheetObject* sheet, bool inCardEditor, int cardIndex) = 0;
    // Caption, status bar, enabled commands, the document menu.
    virtual void UpdateCommands() = 0;
    // The card index the editor shows now (stored in the slot when another sheet becomes current).
    virtual int EditedCardIndex() const { return 0; }
    virtual void BringToFront() {}
};

// An add-on of the main control; told its owner when installed and none when removed.
class TMainExtension {
public:
    virtual ~TMainExtension() = default;
    virtual void SetOwner(TMainControl* control) { m_control = control; }
    TMainControl* Control() const { return m_control; }

private:
    TMainControl* m_control = nullptr;
};

// One open document.
struct TSheetSlot {
    TSheetSlot();
    ~TSheetSlot();
    std::unique_ptr<TSheetObject> sheet;
    int cardIndex = 0;          // the front card last edited
    bool inCardEditor = true;   // shown in the card editor (else the sheet view)
};

// Makes new documents; the window installs the paper selection.
class TOpenSheetList : public TMainExtension {
public:
    // A new sheet, or none when the user cancelled.
    virtual std::unique_ptr<TSheetObject> NewSheet();
};

// Dropped files that are not documents.
class TAppMessage : public TMainExtension {
public:
    // Nothing in the base; the window turns the file into an illustration on the current card.
    virtual void DropForeignFile(const QString& fileName, QPoint point) { (void)fileName; (void)point; }
    bool directDispatch = false;
};

// The settings, help and about commands; the window installs the real ones.
class TSystemState : public TMainExtension {
public:
    virtual void ShowSettings() {}
    virtual void ShowHelpContents() {}
    virtual void ShowHelpSearch() {}
    virtual void ShowAbout() {}
};

// Start-up decisions.
class TWindowProcedure : public TMainExtension {
public:
    // Without a document at start: true keeps the program running (the start dialog opened one).
    virtual bool StartDialog() { return true; }
};

// What a dropped file is.
enum class TDropKind {
    Document,      // opened with OpenFile
    Folder,        // every document in it is opened
    Foreign,       // handed to DropForeignFile (card editor only)
    Missing,       // "は存在しません"
    Empty,         // "は空です"
    BrokenLink,    // "ショートカットを解決できません"
    NotHere,       // "ここではデータファイル以外のドロップはできません" (main window)
};
struct TDropClass {
    TDropKind kind;
    QString fileName;  // the file to use (a link resolved)
};
TDropClass ClassifyDrop(const QString& fileName, bool onCardEditor);

// The command line a second start hands over: the files in order and whether it is the
// program's own start (flag). Block: Integer flag, Integer byte count, then every name in
// UTF-8 followed by a zero byte, and one more zero byte.
constexpr int kMaxCommandLineBytes = 1 << 20;
QByteArray EncodeCommandLine(const QStringList& files, bool started);
// False for a damaged block or one over kMaxCommandLineBytes (nothing is taken then).
bool DecodeCommandLine(const QByteArray& block, QStringList& files, bool& started);
// The file arguments of a command line: options begin with "--"; everything else (also a path
// beginning with "/" or a single "-") is a file. "--" alone ends the options.
QStringList FileArguments(const QStringList& arguments);

// Status-bar text of the mouse position: mode 0 empty, 1 x, 2 y, 3 both (hundredths of a mm).
QString MousePositionText(int mode, int x, int y);

class TMainControl {
public:
    explicit TMainControl(IMainControlView& view);
    ~TMainControl();
    TMainControl(const TMainControl&) = delete;
    TMainControl& operator=(const TMainControl&) = delete;

    // ---- the replaceable extensions: each setter tells the old one SetOwner(nullptr), frees it
    // and tells the new one SetOwner(this)
    void SetOpenSheets(std::unique_ptr<TOpenSheetList> e);
    void SetAppMessage(std::unique_ptr<TAppMessage> e);
    void SetWindowProcedure(std::unique_ptr<TWindowProcedure> e);
    void SetSystemState(std::unique_ptr<TSystemState> e);
    TSystemState& SystemState() { return *m_systemState; }
    TOpenSheetList& OpenSheets() { return *m_openSheets; }
    TAppMessage& AppMessage() { return *m_appMessage; }
    TWindowProcedure& WindowProcedure() { return *m_windowProcedure; }

    // ---- the open sheets
    const std::vector<std::unique_ptr<TSheetSlot>>& Slots() const { return m_slots; }
    TSheetObject* CurrentSheet() const { return m_current; }
    // Appends a slot, sorts the slots by title and makes the sheet current.
    TSheetObject* AddSheet(std::unique_ptr<TSheetObject> sheet);
    // Raises "TMainControl.SetCurrentSheet" for a sheet that is not open (none is allowed).
    void SetCurrentSheet(TSheetObject* sheet);
    // The open sheet that is this file (canonical path, case-sensitive), or none.
    TSheetObject* FindOpenFile(const QString& fileName) const;
    // 0 no document, 1 card editor, 2 sheet view.
    int GetEditorState() const;
    // Raises "TMainControl.SetEditorState" for 0 or without a current sheet.
    void SetEditorState(int state);

    // ---- flows
    bool OpenFile(const QString& fileName);
    bool ConfirmCloseAll();
    bool SaveSheet(TSheetObject& sheet);
    bool SaveAsDialog(TSheetObject& sheet);
    // SaveAsDialog's checks and save for a chosen name.
    bool SaveSheetAs(TSheetObject& sheet, const QString& fileName);
    void NewDocument();
    void OpenDocument();
    void OpenDocumentAdd();
    bool Save();
    bool SaveAs();
    // Asks every question first; frees every sheet only when none was cancelled.
    bool CloseAll();
    // CloseAll's save questions, then the clipboard question (clipboardCheck), and only then
    // every sheet is freed. Any Cancel keeps every document open.
    bool CloseQuery(const std::function<bool()>& clipboardCheck);
    QString GetDocumentTitle() const;
    // The system state's commands.
    void Settings() { m_systemState->ShowSettings(); }
    void HelpContents() { m_systemState->ShowHelpContents(); }
    void HelpSearch() { m_systemState->ShowHelpSearch(); }
    void About() { m_systemState->ShowAbout(); }

    // Files dropped on the card editor or on the window.
    void DropFiles(const QStringList& files, QPoint point, bool onCardEditor);
    // A command line handed over (or the program's own at start, started = true).
    // Answers false when the program is to end (no document, the start dialog refused).
    bool ProcessCommandLine(const QStringList& files, bool started);

    // The folder save and open dialogs start in.
    QString DocumentFolder;

private:
    void closeOthers(TSheetObject* keep);
    void freeAll();
    TSheetSlot* slotOf(const TSheetObject* sheet) const;
    void sortSlots();

    IMainControlView& m_view;
    std::unique_ptr<TOpenSheetList> m_openSheets;
    std::unique_ptr<TAppMessage> m_appMessage;
    std::unique_ptr<TWindowProcedure> m_windowProcedure;
    std::unique_ptr<TSystemState> m_systemState;
    std::vector<std::unique_ptr<TSheetSlot>> m_slots;
    TSheetObject* m_current = nullptr;
    bool m_inCardEditor = false;
};
