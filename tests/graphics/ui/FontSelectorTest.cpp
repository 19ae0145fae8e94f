/*
 * Drives the font name and font size selectors through real combo boxes and checks what they show,
 * return and report. The name tests use a bare box, while the size tests that depend on focus use
 * a shown page with a second control to move on to. Typed text counts only once Enter is pressed
 * or the box loses focus; it is then either taken, with one Changed signal, or answered with a
 * message and replaced by the previous size. Values set from code must not raise Changed.
 */
#include <gtest/gtest.h>

#include "common/ScriptedPrompt.h"
#include "graphics/TextFont.h"
#include "graphics/ui/FontSelector.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A page with the size box and one more control after it.
struct TSizePage {
    // Declaration order matters: the page must exist before its two children, and the selector is
    // destroyed first, while its box is still alive. The page then deletes both children.
    QWidget page;
    QComboBox* box = new QComboBox(&page);
    QLineEdit* next = new QLineEdit(&page);
    TFontSizeSelector selector{box};
    TSizePage() {
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(box);
        layout->addWidget(next);
        page.show();
        // Only a widget in the active window can hold keyboard focus, so the hasFocus check and
        // the focus changes in the tests depend on this call.
        QApplication::setActiveWindow(&page);
        box->setFocus();
    }
    // Puts the text in without key events and leaves it uncommitted; the caller still has to press
    // Enter or move the focus.
    void Type(const QString& text) {
        box->lineEdit()->selectAll();
        box->lineEdit()->setText(text);
    }
};

}  // namespace

TEST(FontNameSelector, ListsInstalledFontsWithoutVerticalOrDerivedFaces) {
    // Drawing text once makes the derived faces exist; they must stay out of the list.
    TextFontSet(QStringLiteral(u"ＭＳ ゴシック")).Primary().DrawingFont(true, 20);
    QComboBox box;
    TFontNameSelector selector(&box);
    const QStringList& names = TFontNameSelector::FontNames();
    EXPECT_EQ(box.count(), names.size());
    // value() gives an empty string for an empty list, so a missing font fails the comparison
    // instead of stopping on a bad index.
    EXPECT_EQ(names.value(0), QStringLiteral(u"ＭＳ ゴシック"));
    EXPECT_TRUE(names.contains(QStringLiteral("IPAGothic")));
    for (const QString& n : names) {
        EXPECT_FALSE(n.startsWith(QLatin1Char('@'))) << n.toStdString();
        EXPECT_FALSE(IsDerivedTextFamily(n)) << n.toStdString();
    }
    EXPECT_FALSE(box.isEditable());

    QSignalSpy changed(&selector, &TFontNameSelector::Changed);
    selector.SetFontName(QStringLiteral(u"ＭＳ 明朝"));
    EXPECT_EQ(selector.GetFontName(), QStringLiteral(u"ＭＳ 明朝"));
    selector.SetFontName(QStringLiteral("No Such Font"));
    EXPECT_EQ(selector.GetFontName(), QString());
    EXPECT_EQ(changed.count(), 0);  // only the user's choice reports a change
    // QComboBox sends activated for user choices only, so the test raises it itself to stand in
    // for one.
    emit box.activated(2);
    EXPECT_EQ(changed.count(), 1);

    selector.SetEnabled(false);
    EXPECT_FALSE(box.isEnabled());
    // Disabled, the box's text background takes the button colour; enabling must bring the normal
    // base colour back.
    EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Base), QPalette().color(QPalette::Button));
    selector.SetEnabled(true);
    EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::Base), QPalette().color(QPalette::Base));
}

TEST(FontSizeSelector, OffersTheSizesAndShowsNothingBelowOne) {
    QComboBox box;
    TFontSizeSelector selector(&box);
    ASSERT_EQ(box.count(), 15);
    EXPECT_EQ(box.itemText(0), QStringLiteral("8"));
    EXPECT_EQ(box.itemText(14), QStringLiteral("48"));
    selector.SetFontSize(12);
    EXPECT_EQ(box.currentText(), QStringLiteral("12"));
    selector.SetFontSize(0);
    EXPECT_EQ(box.currentText(), QString());
    EXPECT_EQ(selector.GetFontSize(), 0);
}

TEST(FontSizeSelector, EnterTakesTheValueAndMovesOn) {
    TScriptedPrompt prompt;
    TSizePage p;
    p.selector.SetFontSize(10);
    QSignalSpy changed(&p.selector, &TFontSizeSelector::Changed);
    p.Type(QStringLiteral("13"));
    QTest::keyClick(p.box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(p.selector.GetFontSize(), 13);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(p.next->hasFocus());
    EXPECT_TRUE(prompt.Log().empty());
    EXPECT_EQ(p.box->count(), 15);  // typed values are not added to the list

    // Full-width digits from the input method count.
    p.box->setFocus();
    p.Type(QStringLiteral(u"２４"));
    QTest::keyClick(p.box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(p.selector.GetFontSize(), 24);
    EXPECT_EQ(changed.count(), 2);

    // Choosing from the list.
    p.box->setFocus();
    // Setting the index alone does not send activated, so the signal follows by hand. Together
    // they must count as one change, from 2 to 3.
    p.box->setCurrentIndex(p.box->findText(QStringLiteral("36")));
    emit p.box->activated(p.box->currentIndex());
    EXPECT_EQ(p.selector.GetFontSize(), 36);
    EXPECT_EQ(changed.count(), 3);
}

TEST(FontSizeSelector, RefusedValuesPutThePreviousBack) {
    // Text that is no whole number, including an empty box, gets the first message; whole numbers
    // just outside 1 to 72 get the second.
    struct Case {
        QString text;
        QString message;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral(u"整数値を指定してください")},
        {QStringLiteral("12.5"), QStringLiteral(u"整数値を指定してください")},
        {QString(), QStringLiteral(u"整数値を指定してください")},
        {QStringLiteral("0"), QStringLiteral(u"フォントサイズは１～７２を指定してください")},
        {QStringLiteral("73"), QStringLiteral(u"フォントサイズは１～７２を指定してください")},
    };
    for (const Case& c : cases) {
        // A new prompt for each case keeps earlier messages out of the comparison, which expects
        // exactly one.
        TScriptedPrompt prompt;
        TSizePage p;
        p.selector.SetFontSize(10);
        QSignalSpy changed(&p.selector, &TFontSizeSelector::Changed);
        p.Type(c.text);
        // Leaving the box takes the value too.
        p.next->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(prompt.Messages(), QStringList{c.message}) << c.text.toStdString();
        EXPECT_EQ(p.selector.GetFontSize(), 10);
        EXPECT_EQ(p.box->currentText(), QStringLiteral("10"));
        EXPECT_EQ(changed.count(), 0);
    }
    // The limits themselves are accepted; an unchanged value fires nothing.
    TScriptedPrompt prompt;
    TSizePage p;
    p.selector.SetFontSize(10);
    QSignalSpy changed(&p.selector, &TFontSizeSelector::Changed);
    // Starting at 10, 72 is the first change and 1 the second; the repeated 1 adds none, hence a
    // count of 2. Focus returns to the box each round because Enter moves it on.
    for (const char* v : {"72", "1", "1"}) {
        p.box->setFocus();
        p.Type(QString::fromLatin1(v));
        QTest::keyClick(p.box->lineEdit(), Qt::Key_Return);
    }
    EXPECT_EQ(p.selector.GetFontSize(), 1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(prompt.Log().empty());
}
