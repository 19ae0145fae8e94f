/*
 * Turns toolbar actions into property changes on the card, and a selection into a toolbar state.
 * The attribute setters go through ChangeFirst, which edits a copy of one property; the font
 * setters use it for a single object and ChangeAll otherwise. Both hand the card a whole property
 * plus the name of the one field to take from it. Nothing is sent to the card when no value would
 * differ, and the editor is told only after the card has made the change.
 */
#include "document/operations/CardEdCharExt.h"

#include "document/sheet/CardObject.h"
#include "document/objects/DrawObjList.h"
#include "document/objects/DrawObjManager.h"

#include <QObject>
#include <QVariant>

TCharProperty* TCardEdCharExt::CharPropertyOf(const TDrawObject& object) {
    return dynamic_cast<TCharProperty*>(FindProperty(object, QStringLiteral("TCharProperty")));
}

// Looks at item 0 alone: if that object is locked or has no character property the result is null,
// even when later ones could be edited. The object is set only together with a non-null result.
TCharProperty* TCardEdCharExt::FirstEditable(TDrawObject*& object) const {
    object = nullptr;
    if (!m_editor || !m_editor->EditedCard()) return nullptr;
    const TDrawObjList& selection = m_editor->SelectedObjects();
    if (selection.IsEmpty()) return nullptr;
    TDrawObject* first = selection.Items(0);
    TCharProperty* property = CharPropertyOf(*first);
    if (!property || first->FlagProperty().Locked) return nullptr;
    object = first;
    return property;
}

// The change runs on a copy, so the live property still holds its old values when the card's
// operation takes over. The field must name the member that the change writes, because only that
// field is compared and carried over.
template <class F>
void TCardEdCharExt::ChangeFirst(const char* field, F change) {
    TDrawObject* object = nullptr;
    TCharProperty* property = FirstEditable(object);
    if (!property) return;
    TCharProperty copy = *property;
    change(copy);
    // Reading both sides through the class's field table lets one comparison serve every field
    // type; equal values end here without a history step.
    const QVariant before = property->GetClass().Fields[GetFieldNumber(*property, QLatin1String(field))].Get(*property);
    const QVariant after = copy.GetClass().Fields[GetFieldNumber(copy, QLatin1String(field))].Get(copy);
    if (before == after) return;
    m_editor->EditedCard()->ChangeOneProperty(TDrawObjList{object}, copy, {QLatin1String(field)});
    m_editor->CharAttributesChanged();
}

// The value is a default property with one member set; its other members do not reach the objects,
// since only the named field is passed on. With sizes 10, 12 and 12 and a new size of 12, only the
// first object becomes a target.
void TCardEdCharExt::ChangeAll(const char* field, const TCharProperty& value,
                               bool (*differs)(const TCharProperty&, const TCharProperty&)) {
    if (!m_editor || !m_editor->EditedCard()) return;
    TDrawObjList targets;
    for (TDrawObject* object : m_editor->SelectedObjects()) {
        const TCharProperty* property = CharPropertyOf(*object);
        if (property && !object->FlagProperty().Locked && !property->FixedFrame && differs(*property, value))
            targets.Add(object);
    }
    if (targets.IsEmpty()) return;
    m_editor->EditedCard()->ChangeOneProperty(targets, value, {QLatin1String(field)});
    m_editor->CharAttributesChanged();
}

void TCardEdCharExt::SetCharShift(TCharShift shift) {
    ChangeFirst("CharShift", [shift](TCharProperty& p) { p.CharShift = shift; });
}

void TCardEdCharExt::DoAttr(const QObject* sender, TAttr attr) {
    // A null sender and a sender without the property both end as an invalid variant, so one test
    // covers them.
    const QVariant down = sender ? sender->property("checked") : QVariant();
    if (!down.isValid()) throw ECardEdCharExtException(QStringLiteral(u"DoAttr ... Downプロパティがない"));
    SetAttr(attr, down.toBool());
}

void TCardEdCharExt::SetAttr(TAttr attr, bool down) {
    switch (attr) {
    case TAttr::Bold: ChangeFirst("Bold", [down](TCharProperty& p) { p.Bold = down; }); break;
    case TAttr::Italic: ChangeFirst("Italic", [down](TCharProperty& p) { p.Italic = down; }); break;
    case TAttr::Underline: ChangeFirst("Underline", [down](TCharProperty& p) { p.Underline = down; }); break;
    case TAttr::Vertical: ChangeFirst("Vertical", [down](TCharProperty& p) { p.Vertical = down; }); break;
    }
}

void TCardEdCharExt::SetFixedFrame(bool fixed) {
    ChangeFirst("FixedFrame", [fixed](TCharProperty& p) { p.FixedFrame = fixed; });
}

void TCardEdCharExt::SetFontName(const QString& name) {
    // Without an editor this takes the single route too, where FirstEditable ends it. One object
    // in fixed-frame mode is changed here, while ChangeAll passes over such objects; an empty
    // selection goes to ChangeAll and finds no targets.
    if (!m_editor || m_editor->SelectedObjects().Count() == 1) {
        ChangeFirst("FontName", [&name](TCharProperty& p) { p.FontName = name; });
        return;
    }
    TCharProperty value;
    value.FontName = name;
    ChangeAll("FontName", value, [](const TCharProperty& a, const TCharProperty& b) { return a.FontName != b.FontName; });
}

void TCardEdCharExt::SetFontSize(int size) {
    if (!m_editor || m_editor->SelectedObjects().Count() == 1) {
        ChangeFirst("FontSize", [size](TCharProperty& p) { p.FontSize = size; });
        return;
    }
    TCharProperty value;
    value.FontSize = size;
    ChangeAll("FontSize", value, [](const TCharProperty& a, const TCharProperty& b) { return a.FontSize != b.FontSize; });
}

TCharToolState TCardEdCharExt::ToolState(const TDrawObjList& selection) {
    TCharToolState state;
    if (selection.IsEmpty()) return state;
    if (selection.Count() == 1) {
        const TDrawObject* object = selection.Items(0);
        const TCharProperty* p = CharPropertyOf(*object);
        if (!p || object->FlagProperty().Locked) return state;
        state.FontBoxesEnabled = state.ButtonsEnabled = true;
        state.FontName = p->FontName;
        state.FontSize = p->FixedFrame ? 0 : p->FontSize;
        state.CharShift = p->CharShift;
        state.Bold = p->Bold;
        state.Italic = p->Italic;
        state.Underline = p->Underline;
        state.Vertical = p->Vertical;
        state.FixedFrame = p->FixedFrame;
        return state;
    }
    // The first eligible object supplies the reference values and the later ones are only compared
    // with it. Differences are noted in flags and the values cleared after the loop, so the
    // reference stays intact: sizes 10, 12, 10 turn sameSize false at the second object and end as
    // 0.
    bool any = false, sameName = true, sameSize = true;
    for (const TDrawObject* object : selection) {
        const TCharProperty* p = CharPropertyOf(*object);
        if (!p || object->FlagProperty().Locked || p->FixedFrame) continue;
        if (!any) {
            state.FontName = p->FontName;
            state.FontSize = p->FontSize;
            any = true;
            continue;
        }
        sameName = sameName && p->FontName == state.FontName;
        sameSize = sameSize && p->FontSize == state.FontSize;
    }
    state.FontBoxesEnabled = any;
    if (!sameName) state.FontName.clear();
    if (!sameSize) state.FontSize = 0;
    return state;
}
