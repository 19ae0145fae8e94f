#pragma once
// What the tests of the program's sheet classes share: a fixture that installs those classes,
// a registry with a record probe, CP932 CSV tables of names, and outputs that log what a card
// hands them.

#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectShape.h"
#include "document/sheet/CardObject.h"
#include "edition/TVSheetObject.h"
#include "paper/PaperDef.h"

#include "common/ScriptedPrompt.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

struct TSheetClass;
struct TCardClass;

// What the probes printed or drew, "record name" ("?" when the context has no record).
inline QStringList ProbeLog;
inline const QRgb ProbeColour = qRgb(40, 160, 40);

// Draws a green box and logs the record its context stands on with that record's 名前.
class TRecordProbe : public TDrawRectShape {
public:
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;
};

inline TTVSheetObject& tv(TSheetObject& sheet) { return dynamic_cast<TTVSheetObject&>(sheet); }
inline TTVCardObject& tvCard(TSheetObject& sheet, int i) { return dynamic_cast<TTVCardObject&>(sheet.FrontCards().Items(i)); }

// A probe over the whole of a 40 × 30 mm card.
std::unique_ptr<TRecordProbe> MakeProbe();

// 2 × 2 labels of 40 × 30 mm on a 100 × 80 mm paper.
std::unique_ptr<TFixedPaperType> FourLabels();

// Merge information on table (in folder) of the CSV files the fixture writes: "T.csv" has six
// names, "Ten.csv" ten.
std::unique_ptr<TPutinInfo> MakeCsvInfo(const QString& folder, const QString& table = QStringLiteral("T.csv"));

// Logs the elements a print hands over: "clip", "unclip", "guide <option>", "frame", "other";
// probe elements go to Names.
class TElementLog : public IGraphicsOutput {
public:
    bool isPrinting() const override { return true; }
    void addElement(std::unique_ptr<TGraphicsElement> element) override;
    void pushClipArea(const TFloatRect&) override { Kinds << QStringLiteral("clip"); }
    void popClipArea() override { Kinds << QStringLiteral("unclip"); }
    QStringList Kinds, Names;
};

// Counts CardChanged of a card while it lives.
class TCardChangeCounter : public TCardAdapter {
public:
    explicit TCardChangeCounter(TCardObject& card) : m_card(card) { card.AddObserver(this); }
    ~TCardChangeCounter() override { m_card.RemoveObserver(this); }
    void CardChanged() override { ++Count; }
    int Count = 0;

private:
    TCardObject& m_card;
};

// The card's background and objects painted on a white image of its drawing area at 4 px/mm.
QImage PaintCard(TCardObject& card, const TDrawingContext& context);

// Installs the program's sheet and card classes and a registry of the program's kinds (the merge
// kinds included) with the probe after them; the guide images are looked for in Dir. Everything
// is put back afterwards.
class TVSheetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The base classes, as before the program installs its own.
    void UseBaseClasses();

    QTemporaryDir Dir;
    TScriptedPrompt Prompt;
    TDrawObjManager Registry;

private:
    const TSheetClass* m_sheetClass = nullptr;
    const TCardClass* m_cardClass = nullptr;
    TDrawObjManager* m_registry = nullptr;
    QString m_guideFolder;
};
