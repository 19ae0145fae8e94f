#pragma once
// The text-formatting extension of the card editor, behind the main window's text toolbar
// (alignment, bold, italic, underline, vertical writing, frame mode, font name and size).
//
// Every action is one undoable change of the character property of the selected text objects,
// made through the card's ChangeOneProperty with the one field it changes. The alignment, the
// attribute and the frame-mode actions change the first selected object; the font name and size
// change every selected text object that is not locked and does not fit its text to the frame.
// The toolbar shows what ToolState answers for the selection.

#include "document/properties/CharProperty.h"
#include "foundation/Exceptions.h"

#include <QString>

class QObject;
class TCardObject;
class TDrawObject;
class TDrawObjList;

MB_DECLARE_EXCEPTION(ECardEdCharExtException, Exception)

// What the extension needs of its card editor.
class ICharExtEditor {
public:
    virtual ~ICharExtEditor() = default;
    // The card shown, or none.
    virtual TCardObject* EditedCard() const = 0;
    // The selected objects, the newest first.
    virtual const TDrawObjList& SelectedObjects() const = 0;
    // After a change: the editor and the main window's commands are brought up to date.
    virtual void CharAttributesChanged() = 0;
};

// What the text toolbar shows and allows for a selection.
struct TCharToolState {
    bool FontBoxesEnabled = false;
    QString FontName;  // empty: the box shows nothing
    int FontSize = 0;  // below 1: the box shows nothing
    // The alignment, attribute and frame-mode buttons.
    bool ButtonsEnabled = false;
    TCharShift CharShift = csLeft;
    bool Bold = false, Italic = false, Underline = false, Vertical = false;
    bool FixedFrame = false;

    bool operator==(const TCharToolState&) const = default;
};

class TCardEdCharExt {
public:
    enum class TAttr { Bold, Italic, Underline, Vertical };

    explicit TCardEdCharExt(ICharExtEditor* editor = nullptr) : m_editor(editor) {}
    virtual ~TCardEdCharExt() = default;

    virtual void SetEditor(ICharExtEditor* editor) { m_editor = editor; }
    ICharExtEditor* Editor() const { return m_editor; }

    // "左寄せ", "中央寄せ", "右寄せ", "均等": nothing when the alignment is already so.
    void SetCharShift(TCharShift shift);
    // "太字", "斜体", "下線" and the vertical toggle: the field takes the sender's down state,
    // its "checked" property (a toggle button's); a sender without one raises
    // ECardEdCharExtException "DoAttr ... Downプロパティがない".
    void DoAttr(const QObject* sender, TAttr attr);
    void SetAttr(TAttr attr, bool down);
    // "枠ｻｲｽﾞ優先" (true) and "文字ｻｲｽﾞ優先" (false).
    void SetFixedFrame(bool fixed);
    // The font name and size selectors. One object selected: its value changes when different.
    // Several: the change goes to every selected text object that is not locked and does not
    // fit its text to the frame, all in one step.
    void SetFontName(const QString& name);
    void SetFontSize(int size);

    // Text tools are off (boxes empty) unless objects are selected. One unlocked object with a
    // character property: everything on and showing it (the size box empty in fit mode).
    // Several: only the font boxes, showing the font name and size that the unlocked text
    // objects not in fit mode have in common (empty where they differ).
    static TCharToolState ToolState(const TDrawObjList& selection);

    // The object's character property, or none.
    static TCharProperty* CharPropertyOf(const TDrawObject& object);

private:
    // The first selected object's character property when the object may be edited.
    TCharProperty* FirstEditable(TDrawObject*& object) const;
    // Applies one field of a changed copy of the first selected object's property.
    template <class F>
    void ChangeFirst(const char* field, F change);
    void ChangeAll(const char* field, const TCharProperty& value, bool (*differs)(const TCharProperty&, const TCharProperty&));

    ICharExtEditor* m_editor;
};
