#pragma once
// A kind, a card, a panel form and editors for the property-dialog tests.
//
// TTestBox is a rectangle-shaped kind with a fill colour that it prints as a filled box.
// TTestPanels is a kind's form with two panels: "塗り" (the fill colour, with a check box that
// makes the input invalid) and the position panel (the rectangle's left edge, a geometry
// property).

#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectShape.h"
#include "editor/PropEditor.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QStringList>

class TTestFill : public TPropertyImpl<TTestFill> {
public:
    TColor Color = clWhite;
    static const TPropertyClass& Class();
    void LoadFromStream(BinaryReader&, TSharedImageList&) override {}
    void SaveToStream(BinaryWriter&, TSharedImageList&) const override {}
};

class TTestBox : public TDrawRectShape {
public:
    TTestBox() : m_fill(AddProperty<TTestFill>()) {}
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }
    TTestFill& Fill() const { return m_fill; }
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;

private:
    TTestFill& m_fill;
};

// A kind without the fill property.
class TTestPlain : public TDrawRectShape {
public:
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }
};

// The one card of a sheet on a 90 × 50 mm label with a 1.5 mm bleed (a drawing area of
// 93 × 53 mm), and the objects its observers were told about.
class TTestCard : public TCardAdapter {
public:
    TTestCard();
    ~TTestCard() override;

    TCardObject& Card() const { return *m_card; }
    TPerformer& History() const { return m_card->History(); }
    void ObjectChanged(TDrawObject& o) override { Changed.push_back(&o); }

    // A box with that rectangle, on the card.
    TTestBox* Put(int32_t left, int32_t top, int32_t right, int32_t bottom);

    std::vector<TDrawObject*> Changed;

private:
    std::unique_ptr<TSheetObject> m_sheet;
    TCardObject* m_card;
};

class TTestFillEditor : public TPropEditor {
public:
    TTestFillEditor(QSpinBox* color, QCheckBox* valid);
    void Load(TObjProperty& property, TCardObject* card, TPropEditControl* controller) override;
    void Show() override { ++Shows; }
    bool Validate() override { return m_valid->isChecked(); }
    int Shows = 0;

private:
    QSpinBox* m_color;
    QCheckBox* m_valid;
    bool m_loading = false;
};

class TTestLeftEditor : public TPropEditor {
public:
    explicit TTestLeftEditor(QSpinBox* left);
    void Load(TObjProperty& property, TCardObject* card, TPropEditControl* controller) override;

private:
    QSpinBox* m_left;
    bool m_loading = false;
};

inline const QString kFillCaption = QStringLiteral(u"塗り");

class TTestPanels : public TPropPanelForm {
public:
    TTestPanels();
    static inline int Made = 0;
    TTestFillEditor* FillEditor;
    TTestLeftEditor* LeftEditor;
};

// Registers TTestPanels in the registry.
void RegisterTestPanels(TPropPanelRegistry& registry);
