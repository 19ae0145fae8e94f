// The main control's flows with a scripted prompt: the save questions when closing, opening a
// file twice, saving over another open document, dropped files, the handed-over command line,
// and the single-instance hand-over between real processes.

#include "app/MainControl.h"
#include "app/SingleInstance.h"
#include "common/LabelSheet.h"
#include "common/ScriptedPrompt.h"
#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Drives a TMainControl without any real dialog: questions are answered from the fixture's
// scripted prompt and file names come from a fake view. Most of its tests write real documents to
// a temporary folder, open them and compare the prompt's log, the open slots and sometimes the
// files on disk. The close tests queue their answers before CloseQuery runs, because the questions
// are asked inside that call. Command line blocks and the mouse position text are checked without
// a control. For the hand-over, the test program starts itself again as a child process, steered
// by environment variables and judged by its printed lines and exit code.
struct TFakeView : IMainControlView {
    QStringList saveNames;   // answers of the save dialog, in order
    QString openName;
    int showCalls = 0;
    // Borrowed from the control, which owns the sheet. Compare it only while that sheet is still
    // open.
    TSheetObject* shown = nullptr;
    QString AskSaveFileName(const QString&, const QString&) override {
        // With no names left this returns a null string, because takeFirst must not be called on
        // an empty list.
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QString AskOpenFileName(const QString&) override { return openName; }
    void ShowSheet(TSheetObject* sheet, bool, int) override {
        ++showCalls;
        shown = sheet;
    }
    void UpdateCommands() override {}
};

// The members are destroyed in reverse order, so control goes first while the view it was given by
// reference still exists. The prompt is not passed to the control, yet it receives its questions,
// so it has to be alive before a test acts.
struct MainControlTest : ::testing::Test {
    QTemporaryDir dir;
    TScriptedPrompt prompt;
    TFakeView view;
    TMainControl control{view};

    static void SetUpTestSuite() { RegisterPaperKinds(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // A document on disk (grid off).
    QString makeFile(const QString& name) {
        auto s = NewLabelSheet();
        EXPECT_TRUE(s->SaveToFile(path(name)));
        return path(name);
    }
    // Writes the file afresh before opening it, so a loop that reuses a name starts from "old"
    // again even when the previous case saved its change. The returned sheet belongs to the
    // control's slot.
    TSheetObject* open(const QString& name) {
        EXPECT_TRUE(control.OpenFile(makeFile(name)));
        return control.FindOpenFile(path(name));
    }
    // ShowGrid is the mark that onDisk looks for in the saved file, while Modified is what makes
    // the control ask about the sheet. A test needs both to tell a save from a discarded change.
    static void modify(TSheetObject* s) {
        s->ShowGrid = true;
        s->Modified = true;
    }
    // What the file on disk says: "saved" when the change reached it.
    static QString onDisk(const QString& file) {
        // Loads a separate sheet from the file, so a change that exists only in the open sheet
        // cannot show up here.
        auto s = TSheetObject::LoadFromFile(file);
        return s ? (s->ShowGrid ? QStringLiteral("saved") : QStringLiteral("old")) : QStringLiteral("none");
    }
    // Closes everything without a question (the next case starts empty).
    void closeUnasked() {
        // A cancelled case leaves its sheets modified, and CloseAll would then ask with no answer
        // queued. The ASSERT_TRUE below returns from this helper only, so the calling loop carries
        // on after a failure.
        for (const auto& slot : control.Slots()) slot->sheet->ClearModified();
        ASSERT_TRUE(control.CloseAll());
    }
    // Reduces the log to one "kind:first line" entry per question, for example
    // "yesall:aのデータが変更されています". Errors are left out, so tests that expect one look in Messages()
    // instead.
    QStringList questions() const {
        QStringList out;
        for (const auto& e : prompt.Log())
            if (e.Kind != QStringLiteral("error")) out << e.Kind + QLatin1Char(':') + e.Message.section(QLatin1Char('\n'), 0, 0);
        return out;
    }
};

using A = TPromptAnswer;

// With a single modified document the question is of the yesnocancel kind, even though a second,
// unmodified one is open.
TEST_F(MainControlTest, CloseQuestionsOneModified) {
    struct Case {
        const char* name;
        std::vector<A> answers;
        bool closes;
        const char* disk;
    } cases[] = {
        {"yes", {A::Yes}, true, "saved"},
        {"no", {A::No}, true, "old"},
        {"cancel", {A::Cancel}, false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one prompt, and the exact comparison below needs a log that holds this
        // case's question alone.
        prompt.Clear();
        TSheetObject* a = open(QStringLiteral("a.vmd"));
        open(QStringLiteral("b.vmd"));  // unmodified: never asked about
        modify(a);
        for (A x : c.answers) prompt.Answer(x);
        // The callback is the clipboard's say in closing; true lets the close go on.
        EXPECT_EQ(control.CloseQuery([] { return true; }), c.closes);
        EXPECT_EQ(questions(), QStringList{QStringLiteral(u"yesnocancel:aのデータが変更されています")});
        EXPECT_EQ(onDisk(path("a.vmd")), QString::fromLatin1(c.disk));
        // CloseQuery does the closing itself: when it returns true the slots are already empty.
        // After Cancel both sheets stay, also the unmodified b.
        EXPECT_EQ(control.Slots().size(), c.closes ? 0u : 2u);
        // Once the close has succeeded the control no longer holds the sheet, so a may be read
        // only in the cancelled case.
        if (!c.closes) {
            EXPECT_TRUE(a->IsModified());
        }
        // leave nothing open for the next case
        closeUnasked();
    }
}

// While more than one modified document remains, the question is of the yesall kind; the last one
// gets yesnocancel. In "yes, no", a is asked with yesall and saved, then b is asked with
// yesnocancel. A failed save repeats the question for the same document, so "yes fails, asked
// again, no" shows yesall:a twice. After "yes to all" the failure of a is asked about again, but b
// is still saved without a question of its own.
TEST_F(MainControlTest, CloseQuestionsTwoModified) {
    // a and b modified; answers → questions asked, whether the window closes, what is on disk.
    struct Case {
        const char* name;
        std::vector<A> answers;
        bool failA;  // a's save fails (its file name is a folder)
        QStringList asked;
        bool closes;
        // "-" stands for a value that is not compared, since a's file is gone with its folder in
        // those cases.
        const char* diskA;
        const char* diskB;
    } cases[] = {
        {"yes to all", {A::YesToAll}, false, {"yesall:a"}, true, "saved", "saved"},
        {"no to all", {A::NoToAll}, false, {"yesall:a"}, true, "old", "old"},
        {"yes, no", {A::Yes, A::No}, false, {"yesall:a", "yesnocancel:b"}, true, "saved", "old"},
        {"no, yes", {A::No, A::Yes}, false, {"yesall:a", "yesnocancel:b"}, true, "old", "saved"},
        {"no, cancel", {A::No, A::Cancel}, false, {"yesall:a", "yesnocancel:b"}, false, "old", "old"},
        {"cancel", {A::Cancel}, false, {"yesall:a"}, false, "old", "old"},
        {"yes fails, asked again, no", {A::Yes, A::No, A::No}, true, {"yesall:a", "yesall:a", "yesnocancel:b"}, true, "-", "old"},
        {"yes to all, a fails, no: b still saved", {A::YesToAll, A::No}, true, {"yesall:a", "yesall:a"}, true, "-", "saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        // a lives in a folder of its own, removed after opening when its save is to fail
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        TSheetObject* a = open(QStringLiteral("sub/a.vmd"));
        TSheetObject* b = open(QStringLiteral("b.vmd"));
        modify(a);
        modify(b);
        // The sheet is already open, so deleting its folder harms only the later save, which can
        // no longer create the file. b lies outside that folder and can still be saved.
        if (c.failA) {
            ASSERT_TRUE(QDir(path("sub")).removeRecursively());
        }
        for (A x : c.answers) prompt.Answer(x);
        bool clipboardAsked = false;
        EXPECT_EQ(control.CloseQuery([&] { clipboardAsked = true; return true; }), c.closes);
        QStringList expected;
        // The table holds only kind and title, and the common text is added here. The title of
        // sub/a.vmd is plain "a", without folder or extension.
        for (const QString& q : c.asked)
            expected << q + QStringLiteral(u"のデータが変更されています");
        EXPECT_EQ(questions(), expected) << questions().join(" / ").toStdString();
        // The clipboard question comes after the documents are settled. Cancel on a document must
        // end the query before the callback runs, so in this table it is called exactly when the
        // window closes.
        EXPECT_EQ(clipboardAsked, c.closes);
        if (!c.failA) {
            EXPECT_EQ(onDisk(path("sub/a.vmd")), QString::fromLatin1(c.diskA));
        }
        EXPECT_EQ(onDisk(path("b.vmd")), QString::fromLatin1(c.diskB));
        // questions() drops errors, so the failed save has to be looked for in the full message
        // list.
        if (c.failA) {
            EXPECT_TRUE(prompt.Messages().join('|').contains(QStringLiteral(u"を作成できません")))
                << prompt.Messages().join('|').toStdString();
        }
        EXPECT_EQ(control.Slots().size(), c.closes ? 0u : 2u);
        closeUnasked();
    }
}

// Answering No must not throw a away at once: the clipboard callback can still stop the close, and
// then the sheet has to be open, current and modified as before.
TEST_F(MainControlTest, ClipboardCancelKeepsEverythingOpen) {
    TSheetObject* a = open(QStringLiteral("a.vmd"));
    modify(a);
    prompt.Answer(A::No);
    EXPECT_FALSE(control.CloseQuery([] { return false; }));
    ASSERT_EQ(control.Slots().size(), 1u);
    EXPECT_EQ(control.CurrentSheet(), a);
    // The earlier No is not remembered as a decision, so the change still counts as unsaved.
    EXPECT_TRUE(a->IsModified());
    EXPECT_EQ(view.shown, a);
}

TEST_F(MainControlTest, OpenTwiceByAnyName) {
    const QString f = makeFile(QStringLiteral("x.vmd"));
    ASSERT_TRUE(control.OpenFile(f));
    ASSERT_TRUE(QFile::link(f, path("link.vmd")));
    const QString dotted = dir.path() + QStringLiteral("/./x.vmd");
    // Three spellings of one file: the plain path, a symbolic link and a path with "/./" in it.
    // Comparing the strings alone would take them for three documents.
    for (const QString& again : {f, path("link.vmd"), dotted}) {
        prompt.Clear();
        EXPECT_FALSE(control.OpenFile(again)) << again.toStdString();
        // named as given, or as the link resolves
        ASSERT_EQ(prompt.Messages().size(), 1);
        EXPECT_TRUE(prompt.Messages()[0].endsWith(QStringLiteral(u" は既にオープンされています")));
    }
    // Another case is another file on Linux.
    makeFile(QStringLiteral("X.vmd"));
    EXPECT_TRUE(control.OpenFile(path("X.vmd")));
    EXPECT_EQ(control.Slots().size(), 2u);
}

// The opening order c, A, b differs from the expected slot order A, b, c, so appending new sheets
// at the end would fail here. The sheet opened last is the current one, wherever it lands in the
// order.
TEST_F(MainControlTest, SlotsSortedAndSwitchKeepsEditorState) {
    TSheetObject* c = open(QStringLiteral("c.vmd"));
    TSheetObject* a = open(QStringLiteral("A.vmd"));
    TSheetObject* b = open(QStringLiteral("b.vmd"));
    ASSERT_EQ(control.Slots().size(), 3u);
    EXPECT_EQ(control.Slots()[0]->sheet.get(), a);
    EXPECT_EQ(control.Slots()[1]->sheet.get(), b);
    EXPECT_EQ(control.Slots()[2]->sheet.get(), c);
    EXPECT_EQ(control.CurrentSheet(), b);
    EXPECT_EQ(control.GetEditorState(), 1);
    // The editor state belongs to each sheet: b is set to 2, c still reports 1, and switching back
    // to b brings the 2 back.
    control.SetEditorState(2);
    control.SetCurrentSheet(c);
    EXPECT_EQ(control.GetEditorState(), 1);
    control.SetCurrentSheet(b);
    EXPECT_EQ(control.GetEditorState(), 2);
    EXPECT_EQ(control.GetDocumentTitle(), QStringLiteral("b"));
    TSheetObject other;
    // A sheet that is not in any slot is refused with an exception instead of being shown.
    EXPECT_THROW(control.SetCurrentSheet(&other), std::logic_error);
    // State 0 is kept for "no document open". It cannot be set while a sheet is open, and once
    // everything is closed it is what GetEditorState returns, while setting 1 then throws.
    EXPECT_THROW(control.SetEditorState(0), std::logic_error);
    control.CloseAll();
    EXPECT_EQ(control.GetEditorState(), 0);
    EXPECT_EQ(control.GetDocumentTitle(), QStringLiteral(u"なし"));
    EXPECT_THROW(control.SetEditorState(1), std::logic_error);
}

TEST_F(MainControlTest, SaveAsOntoAnotherOpenDocumentRefused) {
    TSheetObject* a = open(QStringLiteral("a.vmd"));
    open(QStringLiteral("b.vmd"));
    modify(a);
    prompt.Clear();
    EXPECT_FALSE(control.SaveSheetAs(*a, path("b.vmd")));
    EXPECT_EQ(prompt.Messages(), QStringList{path("b.vmd") + QStringLiteral(u"はオープン中のファイルです\n別のファイルの書き込みはできません")});
    // a has its grid on, so a write onto b's file would read as "saved" here.
    EXPECT_EQ(onDisk(path("b.vmd")), QStringLiteral("old"));
    // Its own name: no overwrite question.
    prompt.Clear();
    // The target exists and is open, but it is a's own file, so neither the refusal nor the
    // overwrite question applies.
    EXPECT_TRUE(control.SaveSheetAs(*a, path("a.vmd")));
    EXPECT_TRUE(prompt.Messages().isEmpty());
    // An existing file that is not open: asked, No keeps it.
    makeFile(QStringLiteral("c.vmd"));
    prompt.Answer(A::No);
    EXPECT_FALSE(control.SaveSheetAs(*a, path("c.vmd")));
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"既存のファイルに上書きして良いのですね？")});
    EXPECT_EQ(onDisk(path("c.vmd")), QStringLiteral("old"));
}

TEST_F(MainControlTest, NewAndOpenCloseOthers) {
    // Supplies the sheet that NewDocument opens, so the test decides what a new document looks
    // like.
    struct TNew : TOpenSheetList {
        std::unique_ptr<TSheetObject> NewSheet() override { return NewLabelSheet(); }
    };
    control.SetOpenSheets(std::make_unique<TNew>());
    open(QStringLiteral("a.vmd"));
    TSheetObject* b = open(QStringLiteral("b.vmd"));
    modify(b);
    // Cancel stops NewDocument before anything is closed, so both files stay open. The No queued
    // later drops b's change and leaves the new, untitled sheet alone.
    prompt.Answer(A::Cancel);
    control.NewDocument();
    EXPECT_EQ(control.Slots().size(), 2u);
    prompt.Answer(A::No);
    control.NewDocument();
    ASSERT_EQ(control.Slots().size(), 1u);
    EXPECT_EQ(control.GetDocumentTitle(), QStringLiteral(u"無題"));
    // A new document is saved through the dialog.
    view.saveNames = {path("new")};
    EXPECT_TRUE(control.Save());
    EXPECT_EQ(control.CurrentSheet()->FileName, path("new.VMD"));
    view.openName = path("a.vmd");
    // OpenDocumentAdd puts the file beside the open ones, whereas OpenDocument below replaces them
    // all. Both sheets are unmodified by then, so no answer needs to be queued.
    control.OpenDocumentAdd();
    EXPECT_EQ(control.Slots().size(), 2u);
    view.openName = path("b.vmd");
    control.OpenDocument();
    ASSERT_EQ(control.Slots().size(), 1u);
    EXPECT_EQ(control.CurrentSheet()->FileName, path("b.vmd"));
}

TEST_F(MainControlTest, DropClassification) {
    const QString doc = makeFile(QStringLiteral("d.vmd"));
    QFile png(path("p.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    // The content is no valid picture on purpose: the file must still count as Foreign, which an
    // empty file does not.
    png.write("not really a picture");
    png.close();
    // Opening for writing creates the file with zero bytes, and the temporary QFile closes it at
    // the end of the statement.
    QFile(path("empty.txt")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkpath(QStringLiteral("folder"));
    ASSERT_TRUE(QFile::link(doc, path("doclink")));
    ASSERT_TRUE(QFile::link(path("gone"), path("dangling")));
    struct Case {
        QString file;
        // Away from the card only documents are accepted: p.png and the folder turn from Foreign
        // and Folder into NotHere, while d.vmd stays a Document.
        bool onCard;
        TDropKind kind;
    } cases[] = {
        {doc, true, TDropKind::Document},      {path("doclink"), true, TDropKind::Document},
        {path("folder"), true, TDropKind::Folder}, {path("p.png"), true, TDropKind::Foreign},
        {path("empty.txt"), true, TDropKind::Empty}, {path("nothing"), true, TDropKind::Missing},
        {path("dangling"), true, TDropKind::BrokenLink},
        {doc, false, TDropKind::Document},     {path("p.png"), false, TDropKind::NotHere},
        {path("folder"), false, TDropKind::NotHere},
    };
    for (const auto& c : cases) EXPECT_EQ(int(ClassifyDrop(c.file, c.onCard).kind), int(c.kind)) << c.file.toStdString();
    // For a link, the result names the file it points to, not the link itself.
    EXPECT_EQ(ClassifyDrop(path("doclink"), true).fileName, doc);

    struct TRecord : TAppMessage {
        QStringList* got;
        void DropForeignFile(const QString& f, QPoint) override { *got << f; }
    };
    QStringList foreign;
    auto rec = std::make_unique<TRecord>();
    // The recorder is moved into the control below, so it writes to a list that the test can still
    // read.
    rec->got = &foreign;
    control.SetAppMessage(std::move(rec));
    EXPECT_EQ(control.AppMessage().Control(), &control);
    // One call takes three ways: the picture goes to the recorder, the link opens its document as
    // the single slot, and the missing file is reported.
    control.DropFiles({path("p.png"), path("doclink"), path("nothing")}, {}, true);
    EXPECT_EQ(foreign, QStringList{path("p.png")});
    EXPECT_EQ(control.Slots().size(), 1u);
    EXPECT_EQ(prompt.Messages(), QStringList{path("nothing") + QStringLiteral(u"は存在しません")});
    prompt.Clear();
    control.DropFiles({path("p.png")}, {}, false);
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"ここではデータファイル以外のドロップはできません")});
}

TEST(CommandLine, Codec) {
    const QStringList files{QStringLiteral(u"/tmp/宛名 ラベル.vmd"), QStringLiteral("/x"), QStringLiteral("-")};
    for (bool started : {false, true}) {
        QStringList got;
        // Starts as the opposite of the expected value, so the check passes only when the decoder
        // really writes the flag.
        bool flag = !started;
        ASSERT_TRUE(DecodeCommandLine(EncodeCommandLine(files, started), got, flag));
        EXPECT_EQ(got, files);
        EXPECT_EQ(flag, started);
    }
    // An empty file list is a valid block and must clear what the caller's list held before.
    QStringList none{QStringLiteral("keep")};
    bool flag = false;
    ASSERT_TRUE(DecodeCommandLine(EncodeCommandLine({}, true), none, flag));
    EXPECT_TRUE(none.isEmpty());
    // Damaged blocks take nothing.
    const QByteArray good = EncodeCommandLine(files, false);
    QByteArray noEnd = good;
    noEnd.chop(1);
    QByteArray trailing = good;
    trailing.append('x');
    QByteArray wrongCount = good;
    wrongCount[4] = char(wrongCount[4] + 1);
    QByteArray afterEnd = EncodeCommandLine({}, false);
    // The length is given because the inserted bytes contain zeros. Byte 4 is raised by the same
    // 3, so the count fits again and the block has to be refused for the text after its end.
    afterEnd.insert(8, QByteArray("\0a\0", 3));
    afterEnd[4] = char(afterEnd[4] + 3);
    for (const QByteArray& bad : {QByteArray(), good.left(7), noEnd, trailing, wrongCount, afterEnd,
                                  QByteArray(kMaxCommandLineBytes + 1, '\0')}) {
        // A refused block must leave the caller's list untouched, which the "keep" entry shows.
        QStringList out{QStringLiteral("keep")};
        EXPECT_FALSE(DecodeCommandLine(bad, out, flag));
        EXPECT_EQ(out, QStringList{QStringLiteral("keep")});
    }
    // Options begin with "--"; "/x" and "-" are files; "--" ends the options.
    EXPECT_EQ(FileArguments({QStringLiteral("--hide"), QStringLiteral("/x"), QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("--y")}),
              (QStringList{QStringLiteral("/x"), QStringLiteral("-"), QStringLiteral("--y")}));
}

// Positions are hundredths of a millimetre, so 1234 becomes 12.34 and -5 becomes -0.05. The first
// argument picks what is shown: 1 is x alone, 2 is y alone, 3 is both and 0 gives no text.
// Thousands are separated by commas.
TEST(MousePosition, Text) {
    EXPECT_EQ(MousePositionText(0, 100, 200), QString());
    EXPECT_EQ(MousePositionText(3, 1234, -5), QStringLiteral("12.34, -0.05 mm"));
    EXPECT_EQ(MousePositionText(1, 123456789, 0), QStringLiteral("1,234,567.89 mm"));
    EXPECT_EQ(MousePositionText(2, 0, 100000), QStringLiteral("1,000.00 mm"));
}

// ---- two processes

// Run as a child of the tests below (MB_INSTANCE_CHILD set): one start of the program's
// single-instance logic with the files of MB_INSTANCE_FILES. The first start opens what it is
// handed and prints the open documents once MB_INSTANCE_EXPECT are open.
TEST(SingleInstanceChild, Run) {
    if (qEnvironmentVariableIsEmpty("MB_INSTANCE_CHILD")) GTEST_SKIP() << "run by the two-process tests";
    RegisterPaperKinds();
    // Skipping empty parts turns an empty variable into no files at all, instead of one file with
    // an empty name.
    const QStringList files = qEnvironmentVariable("MB_INSTANCE_FILES").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int expect = qEnvironmentVariableIntValue("MB_INSTANCE_EXPECT");
    TSingleInstance instance(QStringLiteral("moribantera-test"), TSingleInstance::RuntimeFolder());
    const auto role = instance.Start(EncodeCommandLine(files, false), 15000);
    if (role == TSingleInstance::TRole::HandedOver) {
        std::puts("handed-over");
        return;
    }
    ASSERT_EQ(role, TSingleInstance::TRole::Primary);
    TScriptedPrompt prompt;
    TFakeView view;
    TMainControl control(view);
    // Does nothing until enough documents are open, then prints them in slot order and ends the
    // event loop. QCoreApplication::exit has no effect before exec runs, which is why the count is
    // checked again before entering the loop below.
    auto report = [&] {
        if (int(control.Slots().size()) < expect) return;
        QStringList names;
        for (const auto& s : control.Slots()) names << QFileInfo(s->sheet->FileName).fileName();
        std::printf("opened:%s\n", qPrintable(names.join(',')));
        // Standard output is a pipe here and would otherwise hold the line back in its buffer.
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    QObject::connect(&instance, &TSingleInstance::Received, [&](const QByteArray& block) {
        QStringList got;
        bool started = false;
        if (DecodeCommandLine(block, got, started)) control.ProcessCommandLine(got, started);
        report();
    });
    // The role is already taken at this point, so a second process meets a primary that does not
    // handle events yet.
    if (qEnvironmentVariableIsSet("MB_INSTANCE_SLOW")) QThread::msleep(700);  // still starting
    control.ProcessCommandLine(files, true);
    std::puts("primary");
    std::fflush(stdout);
    // Ends a child that never gets its documents with code 1, which fails the exec check. At 20
    // seconds it comes before the parent's 30 second limit in finish.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    report();
    if (int(control.Slots().size()) < expect) {
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
}

struct SingleInstanceTest : ::testing::Test {
    QTemporaryDir dir;
    // Becomes XDG_RUNTIME_DIR of the children: the two processes of one test share it, and an
    // instance running outside the test is not met.
    QTemporaryDir runtime;
    QString doc(const QString& name) {
        RegisterPaperKinds();
        auto s = NewLabelSheet();
        EXPECT_TRUE(s->SaveToFile(dir.filePath(name)));
        return dir.filePath(name);
    }
    // Runs this same test program with a filter that leaves only the child test. The caller owns
    // the returned process until finish deletes it.
    QProcess* start(const QStringList& files, int expect, bool slow = false) {
        auto* p = new QProcess();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MB_INSTANCE_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("MB_INSTANCE_FILES"), files.join(QLatin1Char('\n')));
        env.insert(QStringLiteral("MB_INSTANCE_EXPECT"), QString::number(expect));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (slow) env.insert(QStringLiteral("MB_INSTANCE_SLOW"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SingleInstanceChild.Run")});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // Keeps only the result lines, since the child's output also holds the test framework's text
    // and "primary". The process is deleted here and must not be used afterwards.
    static QString finish(QProcess* p) {
        EXPECT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        QString out = QString::fromUtf8(p->readAllStandardOutput());
        delete p;
        QStringList lines;
        for (const QString& l : out.split(QLatin1Char('\n')))
            if (l == QStringLiteral("handed-over") || l.startsWith(QStringLiteral("opened:"))) lines << l;
        return lines.join(QLatin1Char('|'));
    }
    static void waitFor(QProcess* p, const char* text) {
        QElapsedTimer t;
        t.start();
        QByteArray seen;
        while (!seen.contains(text) && t.elapsed() < 20000) {
            p->waitForReadyRead(200);
            // peek leaves the output in place for finish to read. Each round adds the whole buffer
            // again, so "pri" followed by "primary" gives "priprimary", which still contains the
            // text.
            seen += p->peek(p->bytesAvailable());
        }
        ASSERT_TRUE(seen.contains(text));
    }
};

TEST_F(SingleInstanceTest, SecondStartHandsOverItsFiles) {
    const QString a = doc(QStringLiteral("a.vmd")), b = doc(QStringLiteral("b.vmd"));
    QProcess* first = start({}, 2);
    // Without this wait the second process could start first and become the primary itself.
    waitFor(first, "primary");
    QProcess* second = start({a, b}, 0);
    EXPECT_EQ(finish(second), QStringLiteral("handed-over"));
    EXPECT_EQ(finish(first), QStringLiteral("opened:a.vmd,b.vmd"));
}

TEST_F(SingleInstanceTest, SimultaneousStartsGiveOneInstance) {
    const QString a = doc(QStringLiteral("a.vmd")), b = doc(QStringLiteral("b.vmd"));
    // The first is slow to start listening after taking the lock: the other waits for it.
    QProcess* p = start({a}, 2, true);
    // Either process may win the lock, so both are slow and both expect two documents. The checks
    // therefore count results instead of naming a process; the sorted slots make the winner's line
    // the same either way.
    QProcess* q = start({b}, 2, true);
    const QStringList outs{finish(p), finish(q)};
    EXPECT_EQ(outs.filter(QStringLiteral("handed-over")).size(), 1) << outs.join(' ').toStdString();
    EXPECT_EQ(outs.filter(QStringLiteral("opened:a.vmd,b.vmd")).size(), 1) << outs.join(' ').toStdString();
}

}  // namespace
