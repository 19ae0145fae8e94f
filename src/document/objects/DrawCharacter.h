#pragma once
// The text object: a rectangular frame (outline, filling, rounded corners) holding lines of
// text. TDrawCharacter_Template carries the character settings and the margins without lines;
// the numbering and merge text objects derive from it and supply their lines when they draw.

#include "document/properties/CharProperty.h"
#include "document/objects/DrawRectangle.h"

#include <QStringList>

#include <memory>

class IUserPrompt;
class TCardObject;
class TDrawCharacter;

class TDrawCharacter_Template : public TDrawRectangle_Template {
public:
    TMarginProperty& MarginProperty() const { return m_marginProperty; }
    TCharProperty& CharProperty() const { return m_charProperty; }

    // A drawing of lines with the character settings: with a point size the height is
    // −FontSize × 25.3999 ÷ 72 mm (the character height without internal leading) and the
    // width 0; otherwise CharWidth and CharHeight in millimetres.
    std::unique_ptr<TCharDrawing> MakeCharDrawing(const QStringList& lines) const;
    // The object's rectangle in millimetres shifted by offset, and that box less the margins.
    TFloatRect TextBox(TFloatPoint offset) const;
    TFloatRect TextArea(TFloatPoint offset) const;

    // Part 0 the font colour (none is ignored and gives no record); any other part the
    // filling.
    std::unique_ptr<TColorUndoInfo> ChangeColor(TColor color, int part) override;
    void RestoreColor(const TColorUndoInfo& undo, int part) override;

protected:
    // The outline is none in a new frame.
    TDrawCharacter_Template();
    // The frame (outline, filling, rounding), then the lines in the text area, clipped to the
    // object's rectangle.
    void PrintText(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context, const QStringList& lines);

private:
    TMarginProperty& m_marginProperty;
    TCharProperty& m_charProperty;
};

// Opens the in-place text editor for a text object on the card editor; the editor installs it.
class ITextEditDelegate {
public:
    virtual ~ITextEditDelegate() = default;
    virtual void BeginTextEdit(TCardEditor& editor, TDrawCharacter& object) = 0;
};

class TDrawCharacter : public TDrawCharacter_Template {
public:
    TDrawCharacter();
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TStrListProperty& StrListProperty() const { return m_strListProperty; }
    const QStringList& Lines() const { return m_strListProperty.Lines; }

    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;

    bool IsTextEditable() const override { return true; }
    // Hands the object to the installed text-edit delegate; without one raises
    // "TDrawCharacter.BeginTextEdit".
    void BeginTextEdit(TCardEditor& editor) override;
    // Pasted text (a string list) becomes the object's lines; other data raises as the base.
    void SetFlavorData(const TDataFlavor& flavor, const QVariant& data) override;

    // The delegate of the program (not owned); none removes it. Answers the previous one.
    static ITextEditDelegate* SetTextEditDelegate(ITextEditDelegate* delegate);
    static ITextEditDelegate* TextEditDelegate();

private:
    TStrListProperty& m_strListProperty;
};

// What closing the in-place editor did to the card.
enum class TTextEditOutcome {
    Nothing,  // unchanged (or a new object left empty): the card is as it was
    Added,    // the new object is on the card with the typed lines
    Changed,  // the object's lines were replaced (one undoable step)
    Deleted,  // the emptied object was removed from the card (one undoable step)
};

// The editor closed over a new object that is not on a card yet. Unchanged, or with every line
// empty, the object is freed and nothing is added; otherwise it takes the lines and is added to
// the card (one undoable step).
TTextEditOutcome FinishNewText(TCardObject& card, std::unique_ptr<TDrawCharacter> object, bool changed,
                               const QStringList& lines);

// The editor closed over an object of the card. Unchanged (or the same lines) → nothing.
// Every line empty → the question "文字列が空です" + line break + "このオブジェクトを消去しますか？";
// Yes removes the object. Otherwise the lines replace the object's as one undoable property
// change; after No the object keeps no lines and draws only its frame.
TTextEditOutcome FinishTextEdit(TCardObject& card, TDrawCharacter& object, bool changed, const QStringList& lines,
                                IUserPrompt& prompt);

QString EmptyTextQuestion();
