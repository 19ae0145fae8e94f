#pragma once
// A kind, a card, a panel form and editors for the property-dialog tests.
//
// TTestBox is a rectangle-shaped kind with a fill colour that it prints as a filled box.
// TTestPanels is a kind's form with two panels: "塗り" (the fill colour, with a check box that
// makes the input invalid) and the position panel (the rectangle's left edge, a geometry
// property).

#include "document/CardEdit.h"
#include "document/DrawGroup.h"
#include "document/DrawObjManager.h"
#include "document/DrawRectShape.h"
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

class TTestCard : public IEditableCard {
public:
    ~TTestCard() override {
        history.Clear();
        objects.Clear();
    }
    TOwnedDrawObjList& Objects() override { return objects; }
    TPerformer& History() override { return history; }
    void GetDrawingSize(int32_t& w, int32_t& h) const override {
        w = 9100;
        h = 5500;
    }
    void GetInnerOffset(int32_t& x, int32_t& y) const override {
        x = 150;
        y = 100;
    }
    void ObjectChanged(TDrawObject& o) override { Changed.push_back(&o); }
    void NotifyCardChanged() override {}
    void NotifyObjectListChanging() override {}
    void NotifyObjectInserted(TDrawObject&) override {}
    void NotifyGeometryChanged() override {}
    void NotifyContentChanged() override {}

    // A box with that rectangle, on the card.
    TTestBox* Put(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        auto box = std::make_unique<TTestBox>();
        box->RectProperty().Rect = TCoordRect(left, top, right, bottom);
        TTestBox* raw = box.get();
        objects.Add(std::move(box));
        raw->SetCard(this);
        return raw;
    }

    TOwnedDrawObjList objects;
    TPerformer history;
    std::vector<TDrawObject*> Changed;
};

class TTestFillEditor : public TPropEditor {
public:
    TTestFillEditor(QSpinBox* color, QCheckBox* valid);
    void Load(TObjProperty& property, IEditableCard* card, TPropEditControl* controller) override;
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
    void Load(TObjProperty& property, IEditableCard* card, TPropEditControl* controller) override;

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
