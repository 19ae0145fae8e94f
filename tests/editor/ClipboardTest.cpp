// The clipboard within one process (the offscreen platform's clipboard): copy, cut and paste
// on a card, pasted text and pictures placed as shapes, the paste-special dialog and the
// question at exit.

#include "PropEditTestKit.h"
#include "common/ScriptedPrompt.h"

#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawRectangle.h"
#include "document/objects/SharedImageList.h"
#include "editor/ClipboardTransfer.h"
#include "editor/PasteFormatDlg.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// 2540 logical units per 96 device pixels is about 26.5 units to a pixel. The bitmap size expected
// in the paste-special test follows from this scale.
TCoordSystem ScreenSystem() {
    TCoordSystem s;
    s.LogicalWidth = s.LogicalHeight = 2540;
    s.DeviceWidth = s.DeviceHeight = 96;
    return s;
}

// Saves the object through its own SaveToStream and returns the bytes, so two objects can be
// compared by everything they save. The shared image list is new on each call and dropped on
// return, so no images carry over from one record to the next.
QByteArray RecordOf(const TDrawObject& object) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    TSharedImageList shared;
    object.SaveToStream(w, shared);
    return bytes;
}

TCoordRect RectOf(const TDrawObject* object) {
    TCoordRect r;
    object->GetCoordBox(r);
    return r;
}

class Clipboard : public ::testing::Test {
protected:
    // The installed registry and manager and the clipboard are shared by the whole process. The
    // previous pointers are kept for TearDown, and the clipboard is cleared because data from an
    // earlier test would make CanPaste true at the start.
    void SetUp() override {
        m_previousRegistry = TDrawObjManager::Install(&Registry);
        RegisterDrawObjKinds(Registry);
        Manager.RegisterProgramFlavors(&TDrawIllust::Class(), TDrawCharacter::Class());
        m_previousManager = TOleTransferManager::Install(&Manager);
        QGuiApplication::clipboard()->clear();
    }
    // Runs before the fixture's members are destroyed, so the installed pointers are switched back
    // while Registry and Manager still exist. Without that they would dangle into the next test.
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        TOleTransferManager::Install(m_previousManager);
        TDrawObjManager::Install(m_previousRegistry);
    }
    // Adds a rectangle to the test card and returns a plain pointer to it. The pointer is taken
    // before the move, and the card's object list owns the rectangle from then on, so the pointer
    // is good only while the object exists.
    TDrawRectangle* PutRect(int32_t l, int32_t t, int32_t r, int32_t b) {
        auto rect = std::make_unique<TDrawRectangle>();
        rect->RectProperty().Rect = TCoordRect(l, t, r, b);
        TDrawRectangle* raw = rect.get();
        Card.Card().Objects().Add(std::move(rect));
        raw->SetCard(&Card.Card());
        return raw;
    }
    // Puts foreign data on the clipboard.
    static void Offer(const char* format, const QByteArray& bytes) {
        // The clipboard takes ownership in setMimeData, so the data is not deleted here.
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(format), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    TDrawObjManager Registry;
    // The third string is the program name that turns up in the texts expected below, in the
    // format list and in the question at exit.
    TOleTransferManager Manager{QStringLiteral("VDR-CF"), QStringLiteral("VDR-CD"), QStringLiteral(u"モリバンテラ２")};
    TTestCard Card;  // drawing area 9300 × 5300

private:
    TDrawObjManager* m_previousRegistry = nullptr;
    TOleTransferManager* m_previousManager = nullptr;
};

}  // namespace

TEST_F(Clipboard, CopiedObjectsPasteBackAsCopiesCentredOnThePointInOneStep) {
    TDrawRectangle* a = PutRect(100, 100, 1100, 600);
    TDrawRectangle* b = PutRect(2000, 1000, 3000, 2000);
    a->FillProperty().Color = TColor(0x123456);
    // An empty selection is an error, not an empty copy, and the clipboard stays as SetUp left it.
    EXPECT_THROW(CopySelection(Card.Card(), {}, ScreenSystem()), ECardEditorException);
    EXPECT_FALSE(CanPaste());
    // Selected b first: the clipboard keeps card order.
    CopySelection(Card.Card(), {b, a}, ScreenSystem());
    ASSERT_TRUE(CanPaste());
    // The cast works because source and reader share one process: the clipboard hands back the
    // object that was set on it, not a converted copy.
    auto* send = dynamic_cast<const TSendDataObject*>(QGuiApplication::clipboard()->mimeData());
    ASSERT_NE(send, nullptr) << "our own send-data object is on the clipboard";
    ASSERT_EQ(send->Objects().Count(), 2);
    // Item 0 is a although b came first in the selection. Equal records mean that everything saved
    // with the object was copied.
    EXPECT_EQ(RecordOf(*send->Objects().Items(0)), RecordOf(*a));
    // Changing the card later does not change what was copied.
    a->FillProperty().Color = TColor(0xFFFFFF);

    TScriptedPrompt prompt;
    // The point is the middle of the drawing area, and the size passed is that of the visible
    // part. A copied list keeps its own size; it is only moved.
    const TDrawObjList pasted = PasteOnCard(Card.Card(), QPoint(4650, 2650), QSize(9300, 5300), prompt);
    EXPECT_TRUE(prompt.Log().empty());
    ASSERT_EQ(pasted.Count(), 2);
    EXPECT_EQ(Card.Card().Objects().Count(), 4);
    // The union 100..3000 × 100..2000 (2900 × 1900) centred on (4650, 2650).
    EXPECT_EQ(RectOf(pasted.Items(0)), TCoordRect(3200, 1700, 4200, 2200));
    // The union's centre is (1550, 1050), so both objects move by (3100, 1600), which takes b from
    // (2000, 1000) to (5100, 2600). The distance between the two stays as copied.
    EXPECT_EQ(RectOf(pasted.Items(1)), TCoordRect(5100, 2600, 6100, 3600));
    // The colour is the one at copy time, although a has since been turned white.
    EXPECT_EQ(static_cast<TDrawRectangle*>(pasted.Items(0))->FillProperty().Color, TColor(0x123456));
    EXPECT_EQ(pasted.Items(0)->Card(), &Card.Card());
    // Near the edge the list is pulled back inside the drawing area.
    const TDrawObjList corner = PasteOnCard(Card.Card(), QPoint(9000, 5200), QSize(9300, 5300), prompt);
    // Centring would move b to 9450..10450 × 5150..6150. That is 1150 too far right and 850 too
    // far down, so the whole list shifts back by that much.
    EXPECT_EQ(RectOf(corner.Items(1)), TCoordRect(8300, 4300, 9300, 5300));
    EXPECT_TRUE(Card.History().Undo());
    EXPECT_TRUE(Card.History().Undo());
    EXPECT_EQ(Card.Card().Objects().Count(), 2) << "each paste is one step";
}

TEST_F(Clipboard, CutCopiesThenDeletesTheSelection) {
    TDrawRectangle* a = PutRect(100, 100, 1100, 600);
    PutRect(2000, 1000, 3000, 2000);
    // Taken before the cut, since a must not be used once it has left the card.
    const QByteArray record = RecordOf(*a);
    CutSelection(Card.Card(), {a}, ScreenSystem());
    EXPECT_EQ(Card.Card().Objects().Count(), 1);
    TScriptedPrompt prompt;
    // Paste returns the objects without placing them on a card. The undo below therefore takes
    // back the cut and brings the count to 2.
    TTransferResult result = Paste(prompt);
    ASSERT_EQ(result.Objects.size(), 1u);
    EXPECT_EQ(RecordOf(*result.Objects[0]), record);
    EXPECT_TRUE(Card.History().Undo());
    EXPECT_EQ(Card.Card().Objects().Count(), 2);
}

TEST_F(Clipboard, PastedTextAndPicturesArePlacedAsShapesOfTwoThirdsOfTheVisibleArea) {
    TScriptedPrompt prompt;
    // The CR LF pair separates two lines and must not stay in either of them.
    Offer("text/plain", QStringLiteral(u"山田太郎\r\n営業部").toUtf8());
    TDrawObjList placed = PasteOnCard(Card.Card(), QPoint(4650, 2650), QSize(6000, 3000), prompt);
    ASSERT_EQ(placed.Count(), 1);
    auto* text = dynamic_cast<TDrawCharacter*>(placed.Items(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Lines(), (QStringList{QStringLiteral(u"山田太郎"), QStringLiteral(u"営業部")}));
    // Two thirds of 6000 × 3000 is 4000 × 2000, so the box reaches 2000 left and right and 1000 up
    // and down from (4650, 2650).
    EXPECT_EQ(RectOf(text), TCoordRect(2650, 1650, 6650, 3650));

    // A 300 × 100 picture keeps its aspect: 4000 wide would need 1333 high.
    QImage pixels(300, 100, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "PNG");
    Offer("image/png", png);
    placed = PasteOnCard(Card.Card(), QPoint(4650, 2650), QSize(6000, 3000), prompt);
    ASSERT_EQ(placed.Count(), 1);
    auto* illust = dynamic_cast<TDrawIllust*>(placed.Items(0));
    ASSERT_NE(illust, nullptr);
    EXPECT_EQ(illust->GetImageSize(), QSize(300, 100));
    // The height of 1333 fits within the 2000 allowed, so the width decides. Half of 1333 in whole
    // numbers is 666: the top is 2650 - 666 = 1984 and the bottom 1984 + 1333 = 3317.
    EXPECT_EQ(RectOf(illust), TCoordRect(2650, 1984, 6650, 3317));
    EXPECT_TRUE(prompt.Log().empty());

    // Anything but a list or a rectangle-shaped object.
    TTransferResult line;
    line.Objects.push_back(std::make_unique<TDrawLine>());
    // Caught by hand because the message is checked as well as the type. ADD_FAILURE covers the
    // case where the call returns normally, which would otherwise pass unnoticed.
    try {
        PlacePasted(Card.Card(), std::move(line), QPoint(0, 0), QSize(100, 100));
        ADD_FAILURE() << "a line was placed";
    } catch (const ECardEditorException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("PasteSpcial"));
    }
}

TEST_F(Clipboard, PasteSpecialListsTheNamedFormatsAndPastesTheChosenOne) {
    TDrawRectangle* a = PutRect(100, 100, 1100, 600);
    CopySelection(Card.Card(), {a}, ScreenSystem());
    TScriptedPrompt prompt;
    QStringList shown;
    QString result, title;
    QPoint position;
    QSize size;
    // PasteSpecial blocks while its modal dialog is open, so the timer is set first and fires
    // inside the dialog's event loop. The locals captured by reference are still alive then,
    // because the call runs within this scope.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TPasteSpecialDlg*>(QApplication::activeModalWidget());
        // A failed ASSERT inside the lambda leaves the lambda, not the test.
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("FormatList"));
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        // Rows count from 0. The row is chosen before ResultText is read because that text
        // describes the current format.
        list->setCurrentRow(2);  // the bitmap
        result = dialog->findChild<QLabel*>(QStringLiteral("ResultText"))->text();
        position = dialog->frameGeometry().topLeft();
        size = dialog->frameGeometry().size();
        // The click ends the dialog, so everything wanted from it has been read by now.
        dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    TTransferResult pasted = PasteSpecial(nullptr, prompt);
    EXPECT_EQ(title, QStringLiteral(u"形式を選択して貼り付け"));
    // Never the object stream; the picture formats as they are offered.
    EXPECT_EQ(shown, (QStringList{QStringLiteral(u"モリバンテラ２形式"), QStringLiteral("SVG"), QStringLiteral(u"ﾋﾞｯﾄﾏｯﾌﾟ")}));
    EXPECT_EQ(result, QStringLiteral(u"BMP形式の画像ｵﾌﾞｼﾞｪｸﾄ"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred across the screen, with a third of the free height above it. A 400 × 300 dialog on
    // an 800 × 800 screen would stand at (200, 166).
    EXPECT_EQ(position, QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 3));
    ASSERT_EQ(pasted.Objects.size(), 1u);
    // The bitmap arrives as a single object, unlike the program's own format, which brings a list.
    EXPECT_FALSE(pasted.IsObjectList);
    auto* illust = dynamic_cast<TDrawIllust*>(pasted.Objects[0].get());
    ASSERT_NE(illust, nullptr) << "the rendered bitmap became an illustration";
    // The rectangle is 1000 × 500 units. At 96 pixels per 2540 units that is 37.8 × 18.9, expected
    // as 38 × 19.
    EXPECT_EQ(illust->GetImageSize(), QSize(38, 19));

    // Cancel pastes nothing.
    QTimer::singleShot(0, [] {
        QApplication::activeModalWidget()->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    EXPECT_TRUE(PasteSpecial(nullptr, prompt).IsEmpty());
    EXPECT_TRUE(prompt.Log().empty());
}

TEST_F(Clipboard, TheQuestionAtExitIsAskedOnlyForOurDataWhenAManagerCanKeepIt) {
    TDrawRectangle* a = PutRect(100, 100, 1100, 600);
    const QString question = QStringLiteral(u"ﾃﾞｰﾀがｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰされています。\rモリバンテラ２を終了した後に、他のｱﾌﾟﾘｹｰｼｮﾝでこのﾃﾞｰﾀを利用しますか?");
    struct Case {
        const char* What;
        bool Ours, ManagerAvailable;
        // An empty value also means that no answer is scripted, and the prompt's log must then
        // stay empty.
        std::optional<TPromptAnswer> Answer;  // none: not asked
        // Result is what ConfirmClipboardOnExit returns, true when the program may close.
        // StillOurs tells whether our send-data object is on the clipboard afterwards.
        bool Result, StillOurs;
    };
    const Case cases[] = {
        {"no clipboard manager", true, false, std::nullopt, true, true},
        {"someone else's data", false, true, std::nullopt, true, false},
        {"Cancel keeps the program open", true, true, TPromptAnswer::Cancel, false, true},
        {"Yes leaves it for the manager", true, true, TPromptAnswer::Yes, true, true},
        {"No empties the clipboard", true, true, TPromptAnswer::No, true, false},
    };
    // Each case fills the clipboard anew, so the order of the rows does not matter even though the
    // answer No empties it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Ours)
            CopySelection(Card.Card(), {a}, ScreenSystem());
        else
            Offer("text/plain", "x");
        TScriptedPrompt prompt;
        if (c.Answer) prompt.Answer(*c.Answer);
        EXPECT_EQ(ConfirmClipboardOnExit(prompt, c.ManagerAvailable), c.Result);
        if (c.Answer) {
            ASSERT_EQ(prompt.Log().size(), 1u);
            EXPECT_EQ(prompt.Log().front().Kind, QStringLiteral("yesnocancel"));
            EXPECT_EQ(prompt.Log().front().Message, question);
        } else {
            EXPECT_TRUE(prompt.Log().empty());
        }
        // A null mimeData also gives null from the cast, so an emptied clipboard and foreign data
        // both count as not ours.
        EXPECT_EQ(dynamic_cast<const TSendDataObject*>(QGuiApplication::clipboard()->mimeData()) != nullptr, c.StillOurs);
    }
    // The cases above pass the manager's presence as an argument; this asks the real environment.
    EXPECT_FALSE(ClipboardManagerAvailable()) << "offscreen: no X server";
}
