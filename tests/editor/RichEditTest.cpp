// The text edit box: lines, typing and Japanese input, refusal of characters a document cannot
// store, horizontal and vertical writing drawn in the document's font, and its popup menu.

#include "common/ScriptedPrompt.h"
#include "editor/DrawCharacterPlugins.h"
#include "editor/RichEdit.h"
#include "foundation/Geometry.h"
#include "graphics/FontAlias.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Imitates an input method that finishes a conversion: the preedit is empty and the text comes as
// the commit string. sendEvent returns after the box has handled it, so callers can check at once.
void Commit(QWidget& w, const QString& text) {
    QInputMethodEvent e(QString(), {});
    e.setCommitString(text);
    QApplication::sendEvent(&w, &e);
}

// Imitates a conversion still under way. The attribute puts the input method's cursor behind the
// last character, and its length of 1 makes it visible.
void Preedit(QWidget& w, const QString& text) {
    QInputMethodEvent e(text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(text.size()), 1)});
    QApplication::sendEvent(&w, &e);
}

// A shown box with the focus, in 12-point Gothic at 96 dpi.
struct TShownBox {
    // Declared before box, because the box is created as its child; the window also deletes it.
    QWidget window;
    TRichEdit* box = new TRichEdit(&window);
    TShownBox(QSize size = QSize(300, 120)) {
        // The fonts must be loaded before the box measures its text for the first time.
        SetUpFonts();
        TRichEditFont font;
        // Twelve points expressed in millimetres, about 4.23.
        font.Height = -12 * double(kMmPerPoint);
        box->SetTextFont(font);
        box->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        window.show();
        // A widget receives the focus only in an active window, so the window is shown and
        // activated before setFocus.
        QApplication::setActiveWindow(&window);
        box->setFocus();
    }
    QImage Grab() { return box->grab().toImage(); }
};

// The bounding box of the pixels darker than mid grey.
QRect Ink(const QImage& image) {
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the bounds.
    // An image without ink returns the null rectangle with width 0.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
    return r;
}

}  // namespace

TEST(RichEdit, HoldsLinesAndTakesTypingEnterAndJapaneseInput) {
    TShownBox shown;
    TRichEdit& box = *shown.box;
    QSignalSpy changed(&box, &TRichEdit::Changed);
    EXPECT_TRUE(box.Lines().isEmpty());
    box.SetLines({QStringLiteral(u"〒100-0001"), QStringLiteral(u"東京都")});
    EXPECT_EQ(box.Lines(), (QStringList{QStringLiteral(u"〒100-0001"), QStringLiteral(u"東京都")}));
    EXPECT_EQ(changed.count(), 0);  // loading is no change

    box.SetCursorPosition(int(box.Text().size()));
    // Return at the end of the second line opens a third, so the checks below look at index 2.
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("ab"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.Lines().value(2), QStringLiteral("a"));
    // Only a lower bound, since the test does not fix how many signals a run of keystrokes gives.
    EXPECT_GE(changed.count(), 1);

    // The preedit is shown at the caret but is not text yet; the commit inserts.
    const int widest = box.WidestLine();
    const int before = changed.count();
    Preedit(box, QStringLiteral(u"やまだたろうさま"));
    EXPECT_EQ(box.PreeditText(), QStringLiteral(u"やまだたろうさま"));
    EXPECT_EQ(box.Lines().value(2), QStringLiteral("a"));
    EXPECT_GT(box.WidestLine(), widest);
    EXPECT_EQ(changed.count(), before);
    // The input method is told only the stored text of the caret's line, without the preedit.
    EXPECT_EQ(box.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("a"));
    EXPECT_TRUE(box.inputMethodQuery(Qt::ImCursorRectangle).toRect().isValid());
    Commit(box, QStringLiteral(u"山田太郎様"));
    EXPECT_TRUE(box.PreeditText().isEmpty());
    EXPECT_EQ(box.Lines().value(2), QStringLiteral(u"a山田太郎様"));
    EXPECT_GT(changed.count(), before);

    // A shown preedit lies in the caret's line.
    const QImage plain = shown.Grab();
    Preedit(box, QStringLiteral(u"あ"));
    EXPECT_NE(shown.Grab(), plain);
    // An empty commit ends the conversion: the preedit disappears and nothing is inserted.
    Commit(box, QString());
    EXPECT_EQ(box.Lines().value(2), QStringLiteral(u"a山田太郎様"));

    // Two steps back must at least undo part of the committed text. The exact grouping of the
    // steps is left open.
    box.Undo();
    box.Undo();
    EXPECT_NE(box.Lines().value(2), QStringLiteral(u"a山田太郎様"));
}

TEST(RichEdit, RefusesCharactersWithoutAShiftJisForm) {
    TScriptedPrompt prompt;
    TShownBox shown;
    TRichEdit& box = *shown.box;
    box.SetLines({QStringLiteral(u"吉野家")});
    box.SetCursorPosition(0);
    // This character lies outside the basic plane and takes two UTF-16 units, so a check of single
    // units would see only surrogates. The whole commit is refused and the warning names the
    // character.
    Commit(box, QString::fromUcs4(U"\U00020BB7"));
    EXPECT_EQ(box.Lines(), QStringList{QStringLiteral(u"吉野家")});
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].Kind, QStringLiteral("warning"));
    EXPECT_TRUE(prompt.Log()[0].Message.contains(QString::fromUcs4(U"\U00020BB7")));

    // Hangul has no Shift_JIS form either. Pasting has to apply the same check as typing and warn
    // once more, making two log entries.
    QApplication::clipboard()->setText(QStringLiteral(u"한국"));
    box.Paste();
    EXPECT_EQ(box.Lines(), QStringList{QStringLiteral(u"吉野家")});
    EXPECT_EQ(prompt.Log().size(), 2u);
    // Line breaks of pasted text become lines.
    QApplication::clipboard()->setText(QStringLiteral("1\r\n2\r3"));
    // CR LF counts as one break and a lone CR as another, so three lines arise. The caret is still
    // at the start, so the last piece joins the existing line.
    box.Paste();
    EXPECT_EQ(box.Lines(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral(u"3吉野家")}));
}

TEST(RichEdit, VerticalWritingRunsDownInColumnsFromTheRight) {
    // Taller than wide, so that the first column of three characters fits without scrolling.
    TShownBox shown(QSize(120, 300));
    TRichEdit& box = *shown.box;
    box.SetLines({QStringLiteral(u"一ー田"), QStringLiteral(u"田")});
    box.clearFocus();  // no caret in the pictures
    // A full-width character is as wide as the line is high, so one number serves as the cell's
    // size in both directions.
    const int cell = box.LineHeight(), pad = TRichEdit::kPadding;
    const QImage horizontal = shown.Grab();
    const QRect horizontalInk = Ink(horizontal);
    box.SetVertical(true);
    // The axes are exchanged: two lines give two column widths across, and the longest line gives
    // the height.
    EXPECT_EQ(box.TextExtent(), QSize(2 * cell, box.WidestLine()));

    const QImage vertical = shown.Grab();
    // Setting the variable to a folder keeps the picture for inspection. The checks do not depend
    // on it.
    if (!qEnvironmentVariableIsEmpty("MB_RENDER_OUT")) vertical.save(qEnvironmentVariable("MB_RENDER_OUT") + QStringLiteral("/richedit-vertical.png"));
    const QRect ink = Ink(vertical);
    // Two columns at the right edge, the first three characters long: the horizontal
    // block turned.
    EXPECT_GE(ink.left(), vertical.width() - pad - 2 * cell);
    // The tolerance of two pixels allows for glyphs whose ink sits differently in the cell after
    // turning.
    EXPECT_NEAR(ink.height(), horizontalInk.width(), 2);
    EXPECT_NEAR(ink.width(), horizontalInk.height(), 2);
    // 一 stands upright (drawn as in horizontal writing); ー takes its vertical form.
    auto verticalChar = [&](int i) { return Ink(vertical.copy(QRect(vertical.width() - pad - cell, pad + i * cell, cell, cell))); };
    auto horizontalChar = [&](int i) { return Ink(horizontal.copy(QRect(pad + i * cell, pad, cell, cell))); };
    EXPECT_NEAR(verticalChar(0).width(), horizontalChar(0).width(), 1);
    EXPECT_NEAR(verticalChar(0).height(), horizontalChar(0).height(), 1);
    // Both characters are flat strokes in horizontal writing, more than three times as wide as
    // high. Only the second may turn, so its proportions are reversed below while the first keeps
    // its own.
    EXPECT_GT(horizontalChar(0).width(), 3 * horizontalChar(0).height());
    EXPECT_GT(horizontalChar(1).width(), 3 * horizontalChar(1).height());
    EXPECT_GT(verticalChar(1).height(), 3 * verticalChar(1).width());
    box.setFocus();

    // Down and Up move along the column, Left to the next line, Right back.
    box.SetCursorPosition(0);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.CursorColumn(), 1);
    QTest::keyClick(&box, Qt::Key_Left);
    EXPECT_EQ(box.CursorLine(), 1);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.CursorLine(), 0);
    // With Shift held the caret's move selects what it passes, here the one character between
    // columns 1 and 0.
    QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(box.SelectedText().size(), 1);
    // A click in the second column, below its one character, puts the caret after it.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - pad - cell * 3 / 2, cell * 3));
    EXPECT_EQ(box.CursorLine(), 1);
    EXPECT_EQ(box.CursorColumn(), 1);
}

TEST(RichEdit, TheFontFollowsTheDocumentsSizeAtTheGivenResolution) {
    TShownBox shown;
    TRichEdit& box = *shown.box;
    box.SetLines({QStringLiteral(u"漢字")});
    const int h96 = box.LineHeight();
    const int w96 = box.WidestLine();
    TRichEditFont font = box.TextFont();
    // Twice the 96 dpi used so far with the same font height, so the pixel measures double; one
    // pixel is allowed for rounding.
    font.Dpi = 192;
    box.SetTextFont(font);
    EXPECT_NEAR(box.LineHeight(), 2 * h96, 1);
    EXPECT_NEAR(box.WidestLine(), 2 * w96, 1);
    // 12 points at 96 dpi: a cell of 16 pixels in the IPA Gothic that stands for ＭＳ ゴシック.
    EXPECT_EQ(h96, 16);
}

TEST(RichEdit, KeepsItsKeysFromTheWindowsShortcuts) {
    TShownBox shown;
    int fired = 0;
    auto* action = new QAction(&shown.window);
    // The window claims the same key as the box's select-all. Qt first offers a shortcut to the
    // focused widget, which can keep it as an ordinary key press; otherwise the action would fire.
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    shown.window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    shown.box->SetLines({QStringLiteral("abc")});
    QTest::keyClick(shown.box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(shown.box->SelectedText(), QStringLiteral("abc"));
    // Escape and Tab are not the box's: its owner decides.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(shown.box, &escape);
    // A key event starts out accepted and is passed to the parent when ignored, so this is false
    // only if neither the box nor its window took it.
    EXPECT_FALSE(escape.isAccepted());
}

TEST(RichEdit, ThePopupMenuEnablesItsItemsAndEditsTheBox) {
    TShownBox shown;
    TRichEdit& box = *shown.box;
    box.SetLines({QStringLiteral(u"住所一行目")});
    // Kept to the end of the test, both to drive the menu and to put the provider back.
    auto provider = TDrawCharacterPlugins::Instance().EditPopupMenu();
    ASSERT_NE(dynamic_cast<TDefaultDrawCharacterEditPopupMenu*>(provider.get()), nullptr);
    QMenu* menu = provider->GetPopupMenu(box);
    ASSERT_NE(menu, nullptr);
    // The menu is made once and used again, so the pointers found in it stay valid through the
    // test.
    EXPECT_EQ(provider->GetPopupMenu(box), menu);
    QStringList captions;
    // Folds each entry into one string with its shortcut, so that texts, keys and order are
    // compared together.
    for (QAction* a : menu->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char(' ') + a->shortcut().toString());
    EXPECT_EQ(captions, (QStringList{QStringLiteral(u"切り取り Ctrl+X"), QStringLiteral(u"コピー Ctrl+C"), QStringLiteral(u"貼り付け Ctrl+V"),
                                     QStringLiteral(u"削除 Del"), QStringLiteral("-"), QStringLiteral(u"すべてを選択 Ctrl+A")}));
    auto item = [&](const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };

    QApplication::clipboard()->clear();
    // The items are enabled or disabled when the menu is about to show. Emitting the signal by
    // hand runs that step without opening a popup, which would wait for input.
    emit menu->aboutToShow();
    // Joined with or, so the check fails as soon as one of the three is enabled without a
    // selection.
    EXPECT_FALSE(item("CutItem")->isEnabled() || item("CopyItem")->isEnabled() || item("DeleteItem")->isEnabled());
    EXPECT_FALSE(item("PasteItem")->isEnabled());
    EXPECT_TRUE(item("SelectAllItem")->isEnabled());

    box.SetCursorPosition(0);
    // The second argument keeps the anchor at 0, which selects the first two characters.
    box.SetCursorPosition(2, true);
    emit menu->aboutToShow();
    EXPECT_TRUE(item("CutItem")->isEnabled() && item("CopyItem")->isEnabled() && item("DeleteItem")->isEnabled());
    item("CutItem")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(u"住所"));
    EXPECT_EQ(box.Lines(), QStringList{QStringLiteral(u"一行目")});
    // The clipboard now holds the cut text, and the items must be refreshed before that shows in
    // the paste item.
    emit menu->aboutToShow();
    EXPECT_TRUE(item("PasteItem")->isEnabled());
    box.SetCursorPosition(int(box.Text().size()));
    item("PasteItem")->trigger();
    item("SelectAllItem")->trigger();
    // The cut text comes back at the end, behind the three characters that were left.
    EXPECT_EQ(box.SelectedText(), QStringLiteral(u"一行目住所"));
    // The new selection has to be noticed first, since triggering a disabled action does nothing.
    emit menu->aboutToShow();
    item("DeleteItem")->trigger();
    EXPECT_TRUE(box.Lines().isEmpty());

    // Another provider takes over every box.
    struct TNoMenu : IDrawCharacterEditPopupMenu {
        QMenu* GetPopupMenu(TRichEdit&) override { return nullptr; }
    };
    // The registry is asked again for its provider, so a replacement works for boxes that already
    // exist.
    TDrawCharacterPlugins::Instance().SetEditPopupMenu(std::make_shared<TNoMenu>());
    EXPECT_EQ(TDrawCharacterPlugins::Instance().EditPopupMenu()->GetPopupMenu(box), nullptr);
    // The plugin registry is a singleton that outlives the test, so the default provider is
    // restored for the tests after it.
    TDrawCharacterPlugins::Instance().SetEditPopupMenu(provider);
}
