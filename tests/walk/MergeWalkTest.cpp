// A user sets up merge printing in the real main window: a new 12-label document by product
// number, a CP932 CSV of people as the data, a sort by the kana reading, the name wizard with 様
// and the postal wizard with 〒, saved through the save dialog. The command-line tool then prints
// the saved document, and the PDF's text holds exactly the chosen people in kana order.
// The same walk is then made on the installed program under Xvfb with real key and mouse events
// (merge_walk.sh), and the merge dialogs off the walk are shown on the same data.
// Every dialog is checked for clipped or overlapping controls; with MB_GRAB_DIR set each is also
// saved as a picture there (the xdotool session's under xdotool/), with the printed PDF.

#include "app/LPMain.h"
#include "app/MainControl.h"
#include "common/ScriptedPrompt.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectShape.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "edition/TVSheetObject.h"
#include "editor/CardEditor.h"
#include "foundation/Codec.h"
#include "foundation/LBLEnviron.h"
#include "merge/PutinInfo.h"
#include "merge/SQLSetting.h"
#include "merge/objects/DrawPutin.h"
#include "merge/objects/DrawPutinPlugins.h"
#include "merge/ui/PasswordDlg.h"
#include "merge/ui/PutinRecSelectDlg.h"
#include "merge/ui/PutinSelectDlg.h"
#include "merge/ui/QueryingDlg.h"
#include "common/MergeTestData.h"
#include "paper/PaperDef.h"
#include "paper/PaperSelect.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TPerson {
    const char16_t* family;
    const char16_t* given;
    const char16_t* kana;
    const char16_t* zip;
    const char16_t* prefecture;
    const char16_t* address;
};

// Twenty people over seven prefectures; the seven in 東京都 are not in kana order here.
const TPerson kPeople[] = {
    {u"中村", u"翔", u"ナカムラ ショウ", u"160-0022", u"東京都", u"新宿区新宿三丁目1-1"},
    {u"山本", u"裕子", u"ヤマモト ユウコ", u"530-0001", u"大阪府", u"大阪市北区梅田1-1"},
    {u"渡辺", u"直樹", u"ワタナベ ナオキ", u"150-0002", u"東京都", u"渋谷区渋谷2-2"},
    {u"小林", u"大輔", u"コバヤシ ダイスケ", u"220-0011", u"神奈川県", u"横浜市西区高島1-1"},
    {u"青木", u"花子", u"アオキ ハナコ", u"100-0013", u"東京都", u"千代田区霞が関1-1"},
    {u"加藤", u"恵", u"カトウ メグミ", u"060-0001", u"北海道", u"札幌市中央区北一条西1"},
    {u"吉田", u"誠", u"ヨシダ マコト", u"460-0008", u"愛知県", u"名古屋市中区栄1-1"},
    {u"松本", u"さくら", u"マツモト サクラ", u"170-0013", u"東京都", u"豊島区東池袋1-1"},
    {u"山田", u"太郎", u"ヤマダ タロウ", u"810-0001", u"福岡県", u"福岡市中央区天神1-1"},
    {u"佐々木", u"拓也", u"ササキ タクヤ", u"330-0063", u"埼玉県", u"さいたま市浦和区高砂1-1"},
    {u"井上", u"健", u"イノウエ ケン", u"110-0005", u"東京都", u"台東区上野3-3"},
    {u"木村", u"彩", u"キムラ アヤ", u"600-8216", u"京都府", u"京都市下京区東塩小路町1"},
    {u"林", u"修", u"ハヤシ オサム", u"231-0023", u"神奈川県", u"横浜市中区山下町1"},
    {u"高橋", u"美咲", u"タカハシ ミサキ", u"135-0091", u"東京都", u"港区台場1-1"},
    {u"清水", u"亮", u"シミズ リョウ", u"542-0076", u"大阪府", u"大阪市中央区難波1-1"},
    {u"山口", u"優", u"ヤマグチ ユウ", u"453-0015", u"愛知県", u"名古屋市中村区椿町1-1"},
    {u"佐藤", u"一郎", u"サトウ イチロウ", u"130-0022", u"東京都", u"墨田区江東橋1-1"},
    {u"森", u"和也", u"モリ カズヤ", u"064-0804", u"北海道", u"札幌市中央区南四条西1"},
    {u"池田", u"真理", u"イケダ マリ", u"812-0011", u"福岡県", u"福岡市博多区博多駅前1-1"},
    {u"橋本", u"陽子", u"ハシモト ヨウコ", u"360-0037", u"埼玉県", u"熊谷市筑波1-1"},
};

// Everybody by the kana reading, and the people of 東京都 by it, written out by hand.
const char16_t* const kAllInKanaOrder[] = {
    u"青木 花子", u"池田 真理", u"井上 健",   u"加藤 恵",   u"木村 彩",     u"小林 大輔", u"佐々木 拓也",
    u"佐藤 一郎", u"清水 亮",   u"高橋 美咲", u"中村 翔",   u"橋本 陽子",   u"林 修",     u"松本 さくら",
    u"森 和也",   u"山口 優",   u"山田 太郎", u"山本 裕子", u"吉田 誠",     u"渡辺 直樹"};
const char16_t* const kTokyoInKanaOrder[] = {u"青木 花子", u"井上 健",   u"佐藤 一郎", u"高橋 美咲",
                                             u"中村 翔",   u"松本 さくら", u"渡辺 直樹"};

QString S(const char16_t* text) { return QString::fromUtf16(text); }

// The CSV file 名簿.csv in folder, in CP932 with a header line and CR LF line ends.
void WritePeopleCsv(const QString& folder) {
    QString text = QStringLiteral(u"姓,名,フリガナ,郵便番号,都道府県,住所\r\n");
    for (const TPerson& p : kPeople)
        text += QStringList{S(p.family), S(p.given), S(p.kana), S(p.zip), S(p.prefecture), S(p.address)}.join(u',') +
                QStringLiteral("\r\n");
    QFile file(folder + QStringLiteral(u"/名簿.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cp932::Encode(text));
}

// Layout faults of a shown dialog: a visible control cut by its parent's edge or smaller than
// it needs to show its text, or two visible sibling controls on top of each other.
QStringList LayoutFaults(QWidget* dialog) {
    QStringList faults;
    const QList<QWidget*> all = dialog->findChildren<QWidget*>();
    auto isControl = [](QWidget* w) {
        return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w) ||
               qobject_cast<QLineEdit*>(w) || qobject_cast<QListWidget*>(w) || qobject_cast<QTableView*>(w) ||
               qobject_cast<QGroupBox*>(w);
    };
    auto name = [](QWidget* w) {
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
    };
    for (QWidget* w : all) {
        if (!w->isVisibleTo(dialog) || !isControl(w) || !w->parentWidget()) continue;
        // Widgets inside a scroll area, an item view or a combo box are their owner's business.
        if (qobject_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        const QRect inParent = w->geometry();
        if (!w->parentWidget()->rect().contains(inParent))
            faults << name(w) + QStringLiteral(" outside its parent");
        auto* label = qobject_cast<QLabel*>(w);
        if (!(label && label->wordWrap())) {
            const QSize need = w->minimumSizeHint();
            if (w->width() < need.width() || w->height() < need.height())
                faults << name(w) + QStringLiteral(" %1×%2 below %3×%4").arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
        }
        for (QWidget* other : all) {
            if (other == w || other->parentWidget() != w->parentWidget() || !other->isVisibleTo(dialog) ||
                !isControl(other) || other < w)
                continue;
            if (inParent.intersects(other->geometry())) faults << name(w) + QStringLiteral(" overlaps ") + name(other);
        }
    }
    return faults;
}

// Checks the shown dialog's layout and keeps its picture under MB_GRAB_DIR.
void Look(QWidget* dialog, const QString& file) {
    QApplication::processEvents();
    const QStringList faults = LayoutFaults(dialog);
    EXPECT_TRUE(faults.isEmpty()) << file.toStdString() << ":\n" << faults.join(u'\n').toStdString();
    const QString dir = qEnvironmentVariable("MB_GRAB_DIR");
    if (!dir.isEmpty()) dialog->grab().save(dir + u'/' + file + QStringLiteral(".png"));
}

// Runs step on the modal dialog whose object name is name as soon as it is shown. A dialog that
// does not come within ten seconds is a failure; the modal one then shown is rejected so that
// the walk ends instead of waiting.
void WhenShown(const QString& name, std::function<void(QDialog*)> step) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == name && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            step(dialog);
        } else if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "no dialog " << name.toStdString() << " (shown: "
                          << (dialog ? dialog->objectName().toStdString() : std::string("none")) << ")";
            if (dialog) dialog->reject();
        }
    });
    timer->start(20);
}

template <typename T>
T* Child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void Click(QWidget* parent, const char* name) {
    auto* button = Child<QAbstractButton>(parent, name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Typed text as an input method hands it over (Japanese text comes through one).
void TypeText(QWidget* target, const QString& text) {
    target->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

// A radio button chosen from the keyboard: focus, then the space bar.
void Press(QRadioButton* radio) {
    ASSERT_NE(radio, nullptr);
    radio->setFocus();
    QTest::keyClick(radio, Qt::Key_Space);
    EXPECT_TRUE(radio->isChecked()) << radio->objectName().toStdString();
}

void SelectRow(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    const QRect box = list->visualItemRect(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

void ChooseInCombo(QComboBox* combo, const QString& text) {
    ASSERT_NE(combo, nullptr);
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    combo->setFocus();
    while (combo->currentIndex() < at) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > at) QTest::keyClick(combo, Qt::Key_Up);
}

// The text of the document printed to PDF by the command-line tool, full-width blanks as
// blanks (as pdftotext gives them).
QString PrintedText(const QString& pdftotext, const QString& document, const QString& pdf) {
    QProcess cli;
    cli.start(QStringLiteral(MB_CLI), {QStringLiteral("print"), document, QStringLiteral("--pdf"), pdf});
    EXPECT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    if (const QString grab = qEnvironmentVariable("MB_GRAB_DIR"); !grab.isEmpty()) {
        const QString copy = grab + u'/' + QFileInfo(pdf).fileName();
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(60000));
    return QString::fromUtf8(text.readAllStandardOutput()).replace(QChar(0x3000), u' ');
}

// The printed labels are exactly the given people ("姓 名") in this order, each with 様 and a
// postal code with 〒.
void ExpectPrintedLabels(const QString& document, const char16_t* const* first, const char16_t* const* last) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString printed = PrintedText(pdftotext, document, QFileInfo(document).absolutePath() + QStringLiteral("/print.pdf"));
    QStringList expected;
    for (auto it = first; it != last; ++it) expected << S(*it);
    qsizetype from = 0;
    for (const QString& name : expected) {
        const qsizetype at = printed.indexOf(name + QStringLiteral(" 様"), from);
        EXPECT_GE(at, 0) << "missing or out of order: " << name.toStdString() << "\n" << printed.toStdString();
        if (at >= 0) from = at + 1;
    }
    for (const TPerson& p : kPeople) {
        const QString name = S(p.family) + u' ' + S(p.given);
        if (!expected.contains(name)) {
            EXPECT_FALSE(printed.contains(name)) << name.toStdString();
        }
    }
    EXPECT_EQ(printed.count(QStringLiteral(u"様")), expected.size()) << printed.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral(u"〒")), expected.size()) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral(u"〒100-0013"))) << printed.toStdString();
}

class MergeWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterPaperKinds();
        InstallMergeObjectKinds();
        if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
        InstallEditionClasses();
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        dataFolder = dir.filePath(QStringLiteral(u"差込データ"));
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        WritePeopleCsv(dataFolder);
        previousPrompt = SetUserPrompt(&prompt);
        previousEasyClick = TDrawPutinPlugins::Instance().SetEasyClick(nullptr);
        InstallMergeDialogs();
    }
    void TearDown() override {
        TDrawPutinPlugins::Instance().SetEasyClick(previousEasyClick);
        SetUserPrompt(previousPrompt);
    }

    // Drags the merge tool over the card from (x1, y1) to (x2, y2), in hundredths of the card's
    // width and height.
    void DragMergeTool(TLPMainForm& window, int x1, int y1, int x2, int y2) {
        window.Command(QStringLiteral("PutinBtn"))->trigger();
        TCardEditor* editor = window.CardEditor();
        TLabelGeometry label;
        window.Sheet()->PaperType()->GetLabelGeometry(0, 0, label, 0, false);
        auto at = [&](int x, int y) {
            return editor->CoordSystem().LogicalToDevice(QPoint(label.Width * x / 100, label.Height * y / 100));
        };
        const QPoint from = at(x1, y1), to = at(x2, y2);
        QTest::mousePress(editor, Qt::LeftButton, {}, from);
        QTest::mouseMove(editor, (from + to) / 2);
        QTest::mouseMove(editor, to);
        QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    QString dataFolder;
    TScriptedPrompt prompt;
    IUserPrompt* previousPrompt = nullptr;
    IFilterEasyClick* previousEasyClick = nullptr;
};

}  // namespace

TEST_F(MergeWalk, TokyoPeopleInKanaOrderWithNameAndPostalWizardsPrintFromTheSavedDocument) {
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    environ.AddExtension(std::make_unique<TEnvPaperExt>());
    TEnviron* previousEnviron = SetEnviron(&environ);
    TLPMainForm window(environ);
    window.resize(1200, 850);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // 1. 新規作成 by the product number MB-2112.
    WhenShown(QStringLiteral("PaperSelectDlg"), [](QDialog* dlg) {
        auto* edit = Child<QLineEdit>(dlg, "FindEdit");
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("MB-2112"));
        Click(dlg, "FindBtn");
        Look(dlg, QStringLiteral("01-paper"));
        Click(dlg, "OKBtn");
    });
    window.Command(QStringLiteral("NewItem"))->trigger();
    ASSERT_NE(window.Sheet(), nullptr);
    ASSERT_EQ(window.Sheet()->PaperType()->LabelCount(), 12);

    // 2. ﾌｧｲﾙ → 差込データベース: the kind TEXT and the data folder, the table, a sort by kana
    //    (the sort dialog), a look at the data (the preview), OK.
    WhenShown(QStringLiteral("PutinDBDlg"), [this](QDialog* dlg) {
        ChooseInCombo(Child<QComboBox>(dlg, "KindCombo"), QStringLiteral("TEXT"));
        EXPECT_EQ(Child<QLabel>(dlg, "PathLabel")->text(), QStringLiteral(u"データベースディレクトリ"));
        EXPECT_FALSE(Child<QPushButton>(dlg, "OKBtn")->isEnabled()) << "OK waits for a path";
        auto* path = Child<QLineEdit>(dlg, "PathEdit");
        TypeText(path, dataFolder);
        Look(dlg, QStringLiteral("02-database"));
        WhenShown(QStringLiteral("PutinInfoDlg"), [](QDialog* info) {
            EXPECT_EQ(info->windowTitle(), QStringLiteral(u"差込データベース設定"));
            auto* tables = Child<QListWidget>(info, "TableList");
            ASSERT_EQ(tables->count(), 1);
            EXPECT_TRUE(tables->item(0)->text().startsWith(QStringLiteral(u"名簿"))) << tables->item(0)->text().toStdString();
            Look(info, QStringLiteral("03-table-settings"));
            WhenShown(QStringLiteral("SortEditDlg"), [](QDialog* sort) {
                auto* unused = Child<QListWidget>(sort, "UnusedList");
                SelectRow(unused, QStringLiteral(u"フリガナ"));
                Click(sort, "AscBtn");
                auto* keys = Child<QListWidget>(sort, "KeyList");
                ASSERT_EQ(keys->count(), 1);
                EXPECT_EQ(keys->item(0)->text(), QStringLiteral(u"昇順:フリガナ"));
                Look(sort, QStringLiteral("04-sort"));
                Click(sort, "OKBtn");
            });
            Click(info, "SortBtn");
            EXPECT_TRUE(Child<QPushButton>(info, "SortBtn")->font().bold()) << "bold while sort fields exist";
            WhenShown(QStringLiteral("DBEditDlg"), [](QDialog* preview) {
                auto* grid = Child<QTableView>(preview, "Grid");
                EXPECT_EQ(grid->model()->rowCount(), 20);
                EXPECT_EQ(grid->model()->columnCount(), 6);
                // Sorted by kana: アオキ first, ワタナベ last.
                EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral(u"青木"));
                EXPECT_EQ(grid->model()->index(19, 0).data().toString(), QStringLiteral(u"渡辺"));
                // The longest reading shows whole.
                const int kana = grid->fontMetrics().horizontalAdvance(QStringLiteral(u"コバヤシ ダイスケ"));
                EXPECT_GE(grid->columnWidth(2), kana);
                Look(preview, QStringLiteral("05-preview"));
                Click(preview, "CloseBtn");
            });
            Click(info, "PreviewBtn");
            // 抽出条件: 都道府県 = 東京都.
            WhenShown(QStringLiteral("ConditionEditDlg"), [](QDialog* c) {
                EXPECT_EQ(c->windowTitle(), QStringLiteral(u"抽出条件設定"));
                ChooseInCombo(Child<QComboBox>(c, "FieldCombo"), QStringLiteral(u"都道府県"));
                ChooseInCombo(Child<QComboBox>(c, "OperatorCombo"), QStringLiteral("="));
                TypeText(Child<QLineEdit>(c, "ValueEdit"), QStringLiteral(u"東京都"));
                Click(c, "AddBtn");
                auto* list = Child<QListWidget>(c, "ConditionList");
                ASSERT_EQ(list->count(), 1);
                EXPECT_EQ(list->item(0)->text(), QStringLiteral(u"都道府県 = 東京都"));
                Look(c, QStringLiteral("05b-condition"));
                Click(c, "OKBtn");
            });
            Click(info, "ConditionBtn");
            EXPECT_TRUE(Child<QPushButton>(info, "ConditionBtn")->font().bold()) << "bold while conditions exist";
            Click(info, "OKBtn");
        });
        Click(dlg, "OKBtn");
    });
    window.Command(QStringLiteral("PutinDBItem"))->trigger();
    TSheetPutinExt* ext = window.Sheet()->FindExtension<TSheetPutinExt>();
    ASSERT_TRUE(ext && ext->Info()) << "the settings gave the sheet its merge information";
    ASSERT_TRUE(window.Sheet()->IsModified());

    // 3. The condition chosen in the dialog selects the seven people of 東京都.
    TPutinInfo& info = *ext->Info();
    ASSERT_EQ(info.RecordCount(), 7);

    // 4. In the card editor: the merge tool, the name wizard with 様 (姓 and 名 joined by a
    //    full-width blank), then the postal wizard with 〒.
    if (window.Control().GetEditorState() != 1) window.Command(QStringLiteral("DesignBtn"))->trigger();
    ASSERT_EQ(window.Control().GetEditorState(), 1);
    WhenShown(QStringLiteral("PutinSelectDlg"), [](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral(u"差込項目選択"));
        Look(dlg, QStringLiteral("06-item-field"));
        Press(Child<QRadioButton>(dlg, "OptionModeRadio"));
        SelectRow(Child<QListWidget>(dlg, "OptionList"), QStringLiteral(u"姓・名項目の連結"));
        auto* panel = Child<QWidget>(dlg, "NameWizard");
        ChooseInCombo(Child<QComboBox>(panel, "FamilyCombo"), QStringLiteral(u"姓"));
        ChooseInCombo(Child<QComboBox>(panel, "GivenCombo"), QStringLiteral(u"名"));
        ChooseInCombo(Child<QComboBox>(panel, "SeparatorCombo"), QStringLiteral(u"空白(全角)"));
        ChooseInCombo(Child<QComboBox>(panel, "HonorificCombo"), QStringLiteral(u"　様"));
        QApplication::processEvents();
        // The wizard's macro evaluated on the current record, the first in kana order.
        EXPECT_TRUE(Child<QLabel>(dlg, "ResultLabel")->text().contains(QStringLiteral(u"青木　花子"))) <<
            Child<QLabel>(dlg, "ResultLabel")->text().toStdString();
        Look(dlg, QStringLiteral("07-name-wizard"));
        Click(dlg, "OKBtn");
    });
    DragMergeTool(window, 10, 15, 90, 40);
    WhenShown(QStringLiteral("PutinSelectDlg"), [](QDialog* dlg) {
        Press(Child<QRadioButton>(dlg, "OptionModeRadio"));
        SelectRow(Child<QListWidget>(dlg, "OptionList"), QStringLiteral(u"郵便番号の表記"));
        auto* panel = Child<QWidget>(dlg, "ZipWizard");
        ChooseInCombo(Child<QComboBox>(panel, "ZipCombo"), QStringLiteral(u"郵便番号"));
        Press(Child<QRadioButton>(panel, "FormatRadio1"));
        Press(Child<QRadioButton>(panel, "MarkOnRadio"));
        QApplication::processEvents();
        EXPECT_TRUE(Child<QLabel>(dlg, "ResultLabel")->text().contains(QStringLiteral(u"〒100-0013"))) <<
            Child<QLabel>(dlg, "ResultLabel")->text().toStdString();
        Look(dlg, QStringLiteral("08-postal-wizard"));
        Click(dlg, "OKBtn");
    });
    DragMergeTool(window, 10, 55, 70, 85);
    const TCardObject* card = window.CardEditor()->Card();
    ASSERT_NE(card, nullptr);
    int mergeObjects = 0;
    for (int i = 0; i < card->Objects().Count(); ++i)
        if (dynamic_cast<const TDrawPutin*>(card->Objects().Items(i))) ++mergeObjects;
    ASSERT_EQ(mergeObjects, 2);
    if (const QString grab = qEnvironmentVariable("MB_GRAB_DIR"); !grab.isEmpty())
        window.grab().save(grab + QStringLiteral("/09-card.png"));

    // 5. 名前を付けて保存 through the save dialog.
    const QString document = dir.filePath(QStringLiteral(u"東京宛名.vmd"));
    WhenShown(QStringLiteral("SaveDialog"), [&](QDialog* dlg) {
        auto* files = qobject_cast<QFileDialog*>(dlg);
        ASSERT_NE(files, nullptr);
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->clear();
        TypeText(name, document);
        QTest::keyClick(name, Qt::Key_Return);
    });
    window.Command(QStringLiteral("NewSaveItem"))->trigger();
    SetEnviron(previousEnviron);
    ASSERT_TRUE(QFile::exists(document));
    EXPECT_FALSE(window.Sheet()->IsModified());
    EXPECT_TRUE(prompt.Log().empty()) << prompt.Log().front().Message.toStdString();

    // 6. The command-line tool prints the saved document: one label per person of 東京都, in kana
    //    order, with 様 and the postal code with 〒.
    ExpectPrintedLabels(document, std::begin(kTokyoInKanaOrder), std::end(kTokyoInKanaOrder));
}

// The same set-up by keyboard and mouse on the installed program's windows under a private X server
// (tests/walk/merge_walk.sh); no condition (no dialog edits one), so everybody is printed, in
// kana order.
TEST_F(MergeWalk, TheRealProgramDrivenByXdotoolSavesADocumentThatPrintsEverybodyInKanaOrder) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (xvfb, xdotool, imagemagick)";
    // Typed through xdotool's spare keys: an ASCII data folder and document name.
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    WritePeopleCsv(data);
    const QString document = dir.filePath(QStringLiteral("labels.vmd"));
    const QString grab = qEnvironmentVariable("MB_GRAB_DIR");
    const QString shots = grab.isEmpty() ? dir.filePath(QStringLiteral("shots")) : grab + QStringLiteral("/xdotool");
    QProcess walk;
    walk.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MB_XDO_SHOTS"), shots);
    walk.setProcessEnvironment(environment);
    walk.start(QStringLiteral(MB_WALK_SCRIPT), {QStringLiteral(MB_BUILD_DIR), QStringLiteral(MB_CMAKE), data, document});
    ASSERT_TRUE(walk.waitForFinished(240000));
    const QString log = QString::fromUtf8(walk.readAll());
    if (walk.exitCode() == 77) GTEST_SKIP() << log.toStdString();
    ASSERT_EQ(walk.exitCode(), 0) << log.toStdString();
    ExpectPrintedLabels(document, std::begin(kAllInKanaOrder), std::end(kAllInKanaOrder));
}

// The merge dialogs the walks do not pass through, shown on the same data: every wizard page (the
// three others too, and the option page alone as the merge page's option button opens it), the
// record selection for printing, the password and querying windows.
TEST_F(MergeWalk, TheOtherMergeDialogsLayOutCleanly) {
    std::unique_ptr<TPutinInfo> info = TextTableInfo(dataFolder, QStringLiteral(u"名簿.csv"));
    QString message;
    info->Open(message);
    ASSERT_TRUE(message.isEmpty()) << message.toStdString();
    ASSERT_EQ(info->RecordCount(), 20);
    const QStringList options = {QStringLiteral(u"姓・名項目の連結"), QStringLiteral(u"住所などの項目の連結"),
                                 QStringLiteral(u"郵便番号の表記"), QStringLiteral(u"項目の前後に固定文字を付加"),
                                 QStringLiteral(u"郵便局カスタマバーコード")};
    for (bool editOptions : {false, true}) {
        TPutinSelectDlg dlg(info.get(), prompt, editOptions);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        if (!editOptions) Press(Child<QRadioButton>(&dlg, "OptionModeRadio"));
        auto* list = Child<QListWidget>(&dlg, "OptionList");
        ASSERT_EQ(list->count(), editOptions ? 4 : 5);
        for (int i = 0; i < list->count(); ++i) {
            SelectRow(list, options[i]);
            Look(&dlg, QStringLiteral("other-%1option-%2").arg(editOptions ? QStringLiteral("edit-") : QString()).arg(i + 1));
        }
    }
    {
        TPutinRecSelectDlg dlg(*info);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"差込データ選択"));
        auto* grid = Child<QTableView>(&dlg, "Grid");
        EXPECT_GE(grid->columnWidth(2), grid->fontMetrics().horizontalAdvance(QStringLiteral(u"コバヤシ ダイスケ")));
        Look(&dlg, QStringLiteral("other-record-selection"));
    }
    {
        TPasswordDlg dlg(dataFolder, QStringLiteral("tanaka"), QString());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"ユーザ名とパスワードの入力"));
        QStringList texts;
        for (QLabel* label : dlg.findChildren<QLabel*>()) texts << label->text();
        for (const QString& text : {QStringLiteral(u"このデータベースに接続するにはユーザ名かパスワード"),
                                    QStringLiteral(u"あるいはその両方が必要です"), QStringLiteral(u"ユーザ名"),
                                    QStringLiteral(u"パスワード"), QStringLiteral(u"※パスワード入力は「*」文字で表示されます。")})
            EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        auto* password = Child<QLineEdit>(&dlg, "PasswordEdit");
        TypeText(password, QStringLiteral("abc"));
        EXPECT_EQ(password->text(), QStringLiteral("abc"));
        EXPECT_EQ(password->displayText(), QStringLiteral("***")) << "shown as the note says";
        Look(&dlg, QStringLiteral("other-password"));
    }
    {
        TQueryingDlg dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"問合せ実行中"));
        Look(&dlg, QStringLiteral("other-querying"));
    }
}
