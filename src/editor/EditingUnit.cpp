/*
 * Keeps the sheet, card and merge record that the views show, and tells the registered listeners
 * when one of them is set. Each setter stores first and notifies second, so a listener that asks
 * the unit back already sees the new value. ChangePaper builds on the same setters to take the
 * sheet away from the views, rework it and hand it back.
 */
#include "editor/EditingUnit.h"

#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

TEditingUnit::TEditingUnit() : m_context(std::make_unique<TDrawingContext>()) {}

TEditingUnit::~TEditingUnit() {
    // A listener may remove itself while it hears the notice: walk a copy.
    std::vector<std::shared_ptr<I_EditingUnitListener>> listeners;
    for (int i = 0; i < m_listeners.Count(); ++i) listeners.push_back(m_listeners.Get(i));
    for (const auto& l : listeners) l->UnitDetached();
}

template <class F>
void TEditingUnit::notify(F f) {
    std::vector<std::shared_ptr<I_EditingUnitListener>> listeners;
    for (int i = 0; i < m_listeners.Count(); ++i) listeners.push_back(m_listeners.Get(i));
    for (const auto& l : listeners) f(*l);
}

void TEditingUnit::AddListener(std::shared_ptr<I_EditingUnitListener> listener) {
    m_listeners.Add(std::move(listener));
}

void TEditingUnit::RemoveListener(const I_EditingUnitListener* listener) {
    m_listeners.Remove(listener);
}

void TEditingUnit::SetSheet(TSheetObject* sheet) {
    if (sheet == m_sheet) return;
    m_sheet = sheet;
    notify([sheet](I_EditingUnitListener& l) { l.SheetChanged(sheet); });
}

void TEditingUnit::SetCard(TCardObject* card) {
    if (card == m_card) return;
    m_card = card;
    notify([card](I_EditingUnitListener& l) { l.CardChanged(card); });
}

void TEditingUnit::SetRecordNumber(int32_t n) {
    // Without a sheet the call has no effect. With one, the listeners are told even when the
    // number is the same as before.
    if (!m_sheet) return;
    m_context->RecordNumber = n;
    notify([](I_EditingUnitListener& l) { l.RecordChanged(); });
}

void TEditingUnit::SetSheetViewVisible(bool visible) {
    if (SheetView) SheetView->SetVisible(visible);
}

void TEditingUnit::SetCardEditorVisible(bool visible) {
    if (CardEditor) CardEditor->SetVisible(visible);
}

void TEditingUnit::ChangePaper(std::unique_ptr<TPaperType> paper, bool separateFaces, bool landscape, bool backSide) {
    TSheetObject* sheet = m_sheet;
    if (!sheet) return;
    // Setting both to null also makes the later SetSheet(sheet) count as a change: with m_sheet
    // still equal to sheet it would return early and tell nobody.
    SetSheet(nullptr);
    SetCard(nullptr);
    try {
        sheet->SetPaper(std::move(paper), separateFaces, landscape, backSide);
    } catch (...) {
        // The sheet is unchanged: show it again as it was.
        SetSheet(sheet);
        if (!sheet->FrontCards().IsEmpty()) SetCard(&sheet->FrontCards().Items(0));
        throw;
    }
    for (TCardObjList* list : {&sheet->FrontCards(), &sheet->BackCards()})
        for (const auto& card : *list)
            for (TDrawObject* object : card->Objects()) object->AdjustInCard(*card);
    sheet->Modified = true;
    SetSheet(sheet);
    if (!sheet->FrontCards().IsEmpty()) SetCard(&sheet->FrontCards().Items(0));
    // Reached only when SetPaper succeeded; the catch branch rethrows before any history is
    // cleared.
    for (TCardObjList* list : {&sheet->FrontCards(), &sheet->BackCards()})
        for (const auto& card : *list) card->History().Clear();
}
