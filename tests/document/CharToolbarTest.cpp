// The text toolbar's extension: which selected objects each action changes, that every change
// is one undoable step, and what the toolbar shows for a selection.

#include "SheetFixtures.h"

#include "document/operations/CardEdCharExt.h"
#include "document/sheet/CardObject.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawObjList.h"
#include "document/objects/DrawRectangle.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Plays the editor's part for the extension: a test sets the card and the selection directly, and
// the refresh count tells a real change from a call that did nothing.
class TToolbarHost : public ICharExtEditor {
public:
    TCardObject* EditedCard() const override { return Card; }
    const TDrawObjList& SelectedObjects() const override { return Selection; }
    void CharAttributesChanged() override { ++Refreshes; }

    TCardObject* Card = nullptr;
    // Holds plain pointers without owning them; the objects belong to the card or to a test's
    // unique_ptr. The order matters, because the single-object actions take the first entry.
    TDrawObjList Selection;
    int Refreshes = 0;
};

class CharToolbar : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        Sheet = MakeSheet(RepeatedPaper(1, 1), false);
        Host.Card = &Sheet->FrontCards().Items(0);
        for (int i = 0; i < 3; ++i) {
            auto text = std::make_unique<TDrawCharacter>();
            // Each box is 3000 wide and 800 high, and the tops are 1000 apart, so the three texts
            // never overlap: the last one runs from 2000 to 2800.
            text->RectProperty().Rect = TCoordRect(0, i * 1000, 3000, i * 1000 + 800);
            // The raw pointer is taken before the move. From then on the card owns the text, and
            // the pointer stays usable until TearDown clears the objects.
            Texts[i] = text.get();
            Host.Card->Objects().Add(std::move(text));
            Texts[i]->SetCard(Host.Card);
        }
        Ext.SetEditor(&Host);
    }
    void TearDown() override {
        // The history goes first, while the objects its steps may refer to still exist, and both
        // go before the base class takes down its own part.
        Host.Card->History().Clear();
        Host.Card->Objects().Clear();
        SheetTest::TearDown();
    }
    void Select(std::initializer_list<TDrawObject*> objects) { Host.Selection = TDrawObjList(objects); }
    TPerformer& History() { return Host.Card->History(); }

    std::unique_ptr<TSheetObject> Sheet;
    TToolbarHost Host;
    TCardEdCharExt Ext;
    TDrawCharacter* Texts[3] = {};
};

}  // namespace

TEST_F(CharToolbar, AlignmentAndAttributesChangeTheFirstSelectedObjectInOneStep) {
    // Texts[1] is named first although Texts[0] comes earlier on the card: the order of selection
    // decides which object is changed.
    Select({Texts[1], Texts[0]});
    // Setting the value an object already has must neither record a step nor refresh the toolbar.
    Ext.SetCharShift(csLeft);  // already so
    EXPECT_FALSE(History().CanUndo());
    EXPECT_EQ(Host.Refreshes, 0);

    Ext.SetCharShift(csInterval);
    EXPECT_EQ(Texts[1]->CharProperty().CharShift, csInterval);
    EXPECT_EQ(Texts[0]->CharProperty().CharShift, csLeft);
    EXPECT_EQ(Host.Refreshes, 1);

    QObject button;
    // DoAttr reads the new state from the sender's "checked" property. A plain QObject has none,
    // so it is added here as a dynamic property in place of a real button.
    button.setProperty("checked", true);
    Ext.DoAttr(&button, TCardEdCharExt::TAttr::Bold);
    Ext.SetAttr(TCardEdCharExt::TAttr::Underline, true);
    Ext.SetAttr(TCardEdCharExt::TAttr::Vertical, true);
    Ext.SetFixedFrame(true);
    const TCharProperty& p = Texts[1]->CharProperty();
    EXPECT_TRUE(p.Bold && p.Underline && p.Vertical && p.FixedFrame);
    EXPECT_FALSE(p.Italic);
    EXPECT_EQ(Texts[0]->CharProperty().Flags(), 0);

    // Five changes were made: the alignment, bold, underline, vertical and the fixed frame. Five
    // undos must use up the history exactly, so the call that changed nothing cannot have left a
    // step.
    for (int step = 0; step < 5; ++step) History().Undo();
    EXPECT_EQ(Texts[1]->CharProperty().Flags(), 0);
    EXPECT_FALSE(History().CanUndo());

    QObject plain;
    try {
        // This sender has no "checked" property; the call must throw and not treat the missing
        // value as "off".
        Ext.DoAttr(&plain, TCardEdCharExt::TAttr::Italic);
        FAIL() << "no exception";
    } catch (const ECardEdCharExtException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"DoAttr ... Downプロパティがない"));
    }

    // A locked first object, or one without a character property, is left alone.
    Texts[1]->FlagProperty().Locked = true;
    Ext.SetAttr(TCardEdCharExt::TAttr::Bold, true);
    auto rect = std::make_unique<TDrawRectangle>();
    // The rectangle comes first and has no character property. The action must stop there and not
    // move on to Texts[0], which could take the change.
    Select({rect.get(), Texts[0]});
    Ext.SetAttr(TCardEdCharExt::TAttr::Bold, true);
    EXPECT_FALSE(Texts[1]->CharProperty().Bold || Texts[0]->CharProperty().Bold);
    EXPECT_FALSE(History().CanUndo());
}

TEST_F(CharToolbar, FontNameAndSizeGoToEveryFreeUnlockedTextOfSeveral) {
    Texts[0]->FlagProperty().Locked = true;
    Texts[1]->CharProperty().FixedFrame = true;
    auto rect = std::make_unique<TDrawRectangle>();
    // Out of four selected objects just Texts[2] qualifies: Texts[0] is locked, Texts[1] has a
    // fixed frame and the rectangle has no text.
    Select({Texts[0], Texts[1], Texts[2], rect.get()});
    const QString mincho = QStringLiteral(u"ＭＳ 明朝");
    Ext.SetFontName(mincho);
    EXPECT_EQ(Texts[2]->CharProperty().FontName, mincho);
    EXPECT_EQ(Texts[0]->CharProperty().FontName, TCharProperty::DefaultFontName());
    EXPECT_EQ(Texts[1]->CharProperty().FontName, TCharProperty::DefaultFontName());

    Texts[1]->CharProperty().FixedFrame = false;
    Ext.SetFontSize(14);
    EXPECT_EQ(Texts[1]->CharProperty().FontSize, 14);
    EXPECT_EQ(Texts[2]->CharProperty().FontSize, 14);
    EXPECT_EQ(Texts[0]->CharProperty().FontSize, 10);
    // One undo takes the size back on both texts, so a change to several objects is a single step;
    // the font name set earlier stays.
    History().Undo();
    EXPECT_EQ(Texts[1]->CharProperty().FontSize, 10);
    EXPECT_EQ(Texts[2]->CharProperty().FontSize, 10);
    EXPECT_EQ(Texts[2]->CharProperty().FontName, mincho);  // the earlier step
    // One refresh for the font name and one for the size, however many texts changed; the undo
    // adds none.
    EXPECT_EQ(Host.Refreshes, 2);

    // One object: its value changes when different, whatever its frame mode.
    Texts[1]->CharProperty().FixedFrame = true;
    Select({Texts[1]});
    // The undo above has put the size back to 10, so this sets the same value again and the
    // refresh count stays at 2.
    Ext.SetFontSize(10);
    EXPECT_EQ(Host.Refreshes, 2);
    Ext.SetFontName(mincho);
    EXPECT_EQ(Texts[1]->CharProperty().FontName, mincho);
    EXPECT_EQ(Host.Refreshes, 3);
}

TEST_F(CharToolbar, TheToolbarShowsTheSelection) {
    auto rect = std::make_unique<TDrawRectangle>();
    TCharProperty& a = Texts[0]->CharProperty();
    a.CharShift = csRight;
    a.Italic = true;
    a.FontSize = 12;
    // An empty selection and one without any text both give the default state.
    EXPECT_EQ(TCardEdCharExt::ToolState({}), TCharToolState{});
    EXPECT_EQ(TCardEdCharExt::ToolState({rect.get()}), TCharToolState{});

    TCharToolState one = TCardEdCharExt::ToolState({Texts[0]});
    EXPECT_TRUE(one.FontBoxesEnabled && one.ButtonsEnabled);
    EXPECT_EQ(one.FontName, TCharProperty::DefaultFontName());
    EXPECT_EQ(one.FontSize, 12);
    EXPECT_EQ(one.CharShift, csRight);
    EXPECT_TRUE(one.Italic);
    EXPECT_FALSE(one.Bold || one.FixedFrame);

    a.FixedFrame = true;
    one = TCardEdCharExt::ToolState({Texts[0]});
    EXPECT_TRUE(one.FixedFrame);
    EXPECT_EQ(one.FontSize, 0);  // the size follows the frame

    // For a single object a lock has the same effect as having no text at all: the default state.
    Texts[1]->FlagProperty().Locked = true;
    EXPECT_EQ(TCardEdCharExt::ToolState({Texts[1]}), TCharToolState{});

    // Several: the values the free, unlocked texts have in common (here Texts[2] alone).
    Texts[1]->CharProperty().FontName = QStringLiteral("locked");
    TCharToolState several = TCardEdCharExt::ToolState({Texts[0], Texts[1], Texts[2], rect.get()});
    EXPECT_TRUE(several.FontBoxesEnabled);
    EXPECT_FALSE(several.ButtonsEnabled);
    EXPECT_EQ(several.FontName, TCharProperty::DefaultFontName());
    // Texts[0] has size 12 but a fixed frame, so it is left out and the 10 of Texts[2] stands
    // alone.
    EXPECT_EQ(several.FontSize, 10);
    a.FixedFrame = false;
    // Now both texts count. They share the font name, which is shown, but not the size, which
    // becomes 0 for "no common value".
    several = TCardEdCharExt::ToolState({Texts[0], Texts[2]});
    EXPECT_EQ(several.FontName, TCharProperty::DefaultFontName());
    EXPECT_EQ(several.FontSize, 0);  // 12 and 10
    // Neither object qualifies, one being locked and the other not a text, so the font boxes are
    // off.
    EXPECT_FALSE(TCardEdCharExt::ToolState({Texts[1], rect.get()}).FontBoxesEnabled);
}
