/*
 * Draws a framed block of text and applies what the user typed into it. On printing, the rectangle
 * base adds the frame, then PrintText adds one element with the box, the area inside the margins
 * and a character drawing made from the properties; TDrawCharacter feeds its stored lines into
 * this path. Editing goes out through one program-wide delegate, which has to be installed before
 * BeginTextEdit is called. FinishNewText and FinishTextEdit then decide whether the card gains,
 * changes or loses an object.
 */
#include "document/objects/DrawCharacter.h"

#include "document/sheet/CardObject.h"
#include "document/properties/ColorChange.h"
#include "document/objects/DrawObjList.h"
#include "foundation/Geometry.h"
#include "foundation/UserPrompt.h"

#include <algorithm>

namespace {

// Returned by reference so that SetTextEditDelegate can assign through it; null until a delegate
// is installed.
ITextEditDelegate*& Delegate() {
    static ITextEditDelegate* delegate = nullptr;
    return delegate;
}

}  // namespace

TDrawCharacter_Template::TDrawCharacter_Template()
    : m_marginProperty(AddProperty<TMarginProperty>()), m_charProperty(AddProperty<TCharProperty>()) {
    LineProperty().Style = TPenStyle::Clear;
}

std::unique_ptr<TCharDrawing> TDrawCharacter_Template::MakeCharDrawing(const QStringList& lines) const {
    const TCharProperty& c = m_charProperty;
    auto d = std::make_unique<TCharDrawing>();
    // A positive point size wins, and the stored CharWidth and CharHeight are then ignored: 12
    // points give a height of about −4.233 mm.
    if (c.FontSize > 0) {
        d->CharWidth = 0;
        d->CharHeight = static_cast<float>(-c.FontSize * kMmPerPoint);
    } else {
        d->CharWidth = static_cast<float>(c.CharWidth.GetMillimeter());
        d->CharHeight = static_cast<float>(c.CharHeight.GetMillimeter());
    }
    d->CharInterval = static_cast<float>(c.CharInterval.GetMillimeter());
    d->LineInterval = static_cast<float>(c.LineInterval.GetMillimeter());
    d->FontName = c.FontName;
    d->FontColor = c.FontColor;
    d->Bold = c.Bold;
    d->Italic = c.Italic;
    d->Underline = c.Underline;
    d->CharShift = c.CharShift;
    // Keeps the low two bits, so the drawing gets 0 to 3: a stored 4 becomes 0 and 5 becomes 1.
    d->Rotation = c.Rotation & 3;
    d->Vertical = c.Vertical;
    d->WrapMode = c.WrapMode;
    d->ForceRatio = c.ForceRatio;
    d->FixedFrame = c.FixedFrame;
    d->Lines = lines;
    return d;
}

TFloatRect TDrawCharacter_Template::TextBox(TFloatPoint offset) const {
    const TFloatRect r = RectProperty().Rect.GetMillimeterRect();
    // A rectangle from a file may have its corners the other way round.
    TFloatRect box{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
    OffsetFloatRect(box, offset.X, offset.Y);
    return box;
}

// The sides are not put in order again after the margins come off: a box from 0 to 10 with side
// margins of 6 each gives Left 6 and Right 4.
TFloatRect TDrawCharacter_Template::TextArea(TFloatPoint offset) const {
    TFloatRect a = TextBox(offset);
    a.Left += static_cast<float>(m_marginProperty.Left.GetMillimeter());
    a.Top += static_cast<float>(m_marginProperty.Top.GetMillimeter());
    a.Right -= static_cast<float>(m_marginProperty.Right.GetMillimeter());
    a.Bottom -= static_cast<float>(m_marginProperty.Bottom.GetMillimeter());
    return a;
}

void TDrawCharacter_Template::PrintText(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context,
                                        const QStringList& lines) {
    // The qualified call goes straight to the rectangle's drawing. A virtual call would land in
    // TDrawCharacter::PrintOn, which calls this method again without end.
    TDrawRectangle_Template::PrintOn(output, offset, context);
    output.addElement(std::make_unique<TDrawCharElement>(TextBox(offset), TextArea(offset), MakeCharDrawing(lines)));
}

std::unique_ptr<TColorUndoInfo> TDrawCharacter_Template::ChangeColor(TColor color, int part) {
    if (part == 0) return m_charProperty.ChangeColor(color);
    // The outline is passed as null and the part as 0, so every part other than 0 recolours the
    // filling.
    return ChangeShapeColor(&FillProperty(), nullptr, color, 0);
}

void TDrawCharacter_Template::RestoreColor(const TColorUndoInfo& undo, int part) {
    if (part == 0) {
        // The record must come from ChangeColor with the same part; a record of another kind
        // raises before the font colour is touched.
        const auto* record = dynamic_cast<const TFontColorUndoInfo*>(&undo);
        if (!record) throw EInvalidCast();
        m_charProperty.RestoreColor(*record);
        return;
    }
    RestoreShapeColor(&FillProperty(), nullptr, undo, 0);
}

TDrawCharacter::TDrawCharacter() : m_strListProperty(AddProperty<TStrListProperty>()) {}

const TDrawObjectClass& TDrawCharacter::Class() {
    static const TDrawObjectClass cls{"TDrawCharacter", &ConstructDrawObject<TDrawCharacter>};
    return cls;
}

void TDrawCharacter::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) {
    PrintText(output, offset, context, m_strListProperty.Lines);
}

void TDrawCharacter::SetFlavorData(const TDataFlavor& flavor, const QVariant& data) {
    // Tests for the exact type: a single QString is not converted but goes to the base. An empty
    // list is accepted and leaves the object without lines.
    if (data.typeId() != QMetaType::QStringList) {
        TDrawCharacter_Template::SetFlavorData(flavor, data);
        return;
    }
    m_strListProperty.Lines = data.toStringList();
}

void TDrawCharacter::BeginTextEdit(TCardEditor& editor) {
    ITextEditDelegate* delegate = Delegate();
    if (!delegate) throw EDrawObjectException(QStringLiteral("TDrawCharacter.BeginTextEdit"));
    delegate->BeginTextEdit(editor, *this);
}

ITextEditDelegate* TDrawCharacter::SetTextEditDelegate(ITextEditDelegate* delegate) {
    ITextEditDelegate* previous = Delegate();
    Delegate() = delegate;
    return previous;
}

ITextEditDelegate* TDrawCharacter::TextEditDelegate() { return Delegate(); }

QString EmptyTextQuestion() {
    return QStringLiteral(u"文字列が空です") + QLatin1Char('\r') + QStringLiteral(u"このオブジェクトを消去しますか？");
}

TTextEditOutcome FinishNewText(TCardObject& card, std::unique_ptr<TDrawCharacter> object, bool changed,
                               const QStringList& lines) {
    if (!object || !changed || AllLinesEmpty(lines)) return TTextEditOutcome::Nothing;
    // The lines go in first, because the move hands the object to the card and leaves this pointer
    // null.
    object->StrListProperty().Lines = lines;
    card.AddObject(std::move(object));
    return TTextEditOutcome::Added;
}

TTextEditOutcome FinishTextEdit(TCardObject& card, TDrawCharacter& object, bool changed, const QStringList& lines,
                                IUserPrompt& prompt) {
    const bool empty = AllLinesEmpty(lines);
    // The last test covers lists that differ but are both blank, such as no lines against one
    // empty line, so that closing the editor on them neither asks the question nor makes an undo
    // step.
    if (!changed || lines == object.Lines() || (empty && AllLinesEmpty(object.Lines()))) return TTextEditOutcome::Nothing;
    if (empty && prompt.YesNo(EmptyTextQuestion(), TPromptAnswer::No) == TPromptAnswer::Yes) {
        card.DeleteObjects(TDrawObjList{&object});
        return TTextEditOutcome::Deleted;
    }
    // The object is already on the card, so the lines travel in a separate property through
    // ChangeProperties instead of being written into the object. After No the replacement stays
    // without lines, even if several blank ones were typed.
    TStrListProperty replacement;
    if (!empty) replacement.Lines = lines;
    card.ChangeProperties(object, replacement);
    return TTextEditOutcome::Changed;
}
