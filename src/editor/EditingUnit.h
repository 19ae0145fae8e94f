#pragma once
// The editing unit says what the two views show: the current sheet, card and merge record. The
// main control owns one (a concrete class); the sheet view and the card editor listen to it.

#include "document/objects/DrawingContext.h"
#include "foundation/Containers.h"

#include <memory>

class TCardObject;
class TPaperType;
class TSheetObject;
class TEditingUnit;

// How the editing unit tells its views.
class I_EditingUnitListener {
public:
    virtual ~I_EditingUnitListener() = default;
    // The unit is going away: forget it.
    virtual void UnitDetached() = 0;
    virtual void SheetChanged(TSheetObject* sheet) = 0;
    virtual void CardChanged(TCardObject* card) = 0;
    virtual void RecordChanged() = 0;
};

// How the main control drives whichever view is active.
class I_DrawingView {
public:
    virtual ~I_DrawingView() = default;
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Invalidate() = 0;
    virtual void ScrollLines(int n) = 0;
    virtual int GetMagnification() const = 0;
    virtual void SetMagnification(int value) = 0;
    virtual void SetFocus() = 0;
    virtual TEditingUnit* GetEditingUnit() const = 0;
    // Removes the view's listener from the previous unit and adds it to the new one.
    virtual void SetEditingUnit(TEditingUnit* unit) = 0;
};

// A listener that does nothing; views derive theirs from it.
template <class Editor>
class TEditingUnitAdapter : public I_EditingUnitListener {
public:
    explicit TEditingUnitAdapter(Editor* editor) : m_editor(editor) {}
    void UnitDetached() override {}
    void SheetChanged(TSheetObject*) override {}
    void CardChanged(TCardObject*) override {}
    void RecordChanged() override {}

protected:
    Editor* m_editor;  // not owned
};

class TEditingUnit {
public:
    TEditingUnit();
    TEditingUnit(const TEditingUnit&) = delete;
    TEditingUnit& operator=(const TEditingUnit&) = delete;
    // Tells every listener UnitDetached, then frees the list and the drawing context.
    virtual ~TEditingUnit();

    // The views should be refreshed.
    virtual void Changed() = 0;
    // The sheet view's double click: the card should be opened for editing.
    virtual void OpenCard(TCardObject* card) = 0;

    virtual void AddListener(std::shared_ptr<I_EditingUnitListener> listener);
    virtual void RemoveListener(const I_EditingUnitListener* listener);

    TSheetObject* Sheet() const { return m_sheet; }
    TCardObject* Card() const { return m_card; }
    TDrawingContext& DrawingContext() const { return *m_context; }

    // Store and tell every listener in registration order, when it differs.
    void SetSheet(TSheetObject* sheet);
    void SetCard(TCardObject* card);
    // Only with a sheet: the record shown, then RecordChanged.
    void SetRecordNumber(int32_t n);

    // The views (not owned); a view clears itself when it goes.
    I_DrawingView* SheetView = nullptr;
    I_DrawingView* CardEditor = nullptr;
    bool SheetViewVisible() const { return SheetView && SheetView->GetVisible(); }
    void SetSheetViewVisible(bool visible);
    bool CardEditorVisible() const { return CardEditor && CardEditor->GetVisible(); }
    void SetCardEditorVisible(bool visible);

    // Gives the current sheet a new paper: both views first forget it, the cards are brought to
    // the paper and their objects moved inside them, the sheet is marked modified, shown again
    // with its first front card current, and every card's history is cleared.
    void ChangePaper(std::unique_ptr<TPaperType> paper, bool separateFaces, bool landscape, bool backSide);

private:
    template <class F>
    void notify(F f);

    TInterfaceList<I_EditingUnitListener> m_listeners;
    std::unique_ptr<TDrawingContext> m_context;
    TSheetObject* m_sheet = nullptr;
    TCardObject* m_card = nullptr;
};
