#pragma once
// The in-place text editor: a borderless window holding one edit box ("RichEdit"), shown over a
// text object on the card editor (or over any widget) and closed when the user is done.
//
// Opening places it at the object's screen rectangle with the lines, the vertical style and the
// input method available; it grows with the text: a line is h = the text height of "漢Wg"
// high; horizontal: width = max(object width, widest line + 20), height = max(object height,
// lines × h + 3h); vertical: width = max(object width, lines × h + 3h), height = max(object
// height, widest line + 20); never more than two thirds of the screen, moved left or up to stay
// on it. While it is open, a mouse button pressed in the host's window anywhere but in the
// editor, or on the host window's frame, closes it; so does Escape; Tab does nothing, and no
// shortcut of the host's window takes the editor's keys. Closing calls the owner's handler with
// whether the text was changed.

#include "editor/RichEdit.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class IUserPrompt;
class TCardObject;
class TCharProperty;
class TCoordSystem;
class TDrawCharacter;
enum class TTextEditOutcome;

class TPopupRichEdit : public QWidget {
    Q_OBJECT
public:
    using TCloseHandler = std::function<void(bool changed)>;

    // The program's one editor, made on first use and freed before the application object goes.
    static TPopupRichEdit& Instance();

    explicit TPopupRichEdit(QWidget* parent = nullptr);
    ~TPopupRichEdit() override;

    // Opens over rect (in host's coordinates); an editor still open is finished first.
    void Open(QWidget& host, const QRect& rect, const QStringList& lines, bool vertical, const TRichEditFont& font,
              TCloseHandler onClose);
    // Closes and calls the handler once; nothing when it is not open.
    void Finish();

    bool IsOpen() const { return m_open; }
    bool Changed() const { return m_changed; }
    QStringList Lines() const { return m_edit->Lines(); }
    TRichEdit& RichEdit() const { return *m_edit; }
    QWidget* Host() const { return m_host; }
    // The object's rectangle on the screen the editor was opened with.
    QRect ObjectRect() const { return m_objectRect; }

    // The size and place for the current text (see above), in screen coordinates.
    QRect WantedGeometry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AdjustGeometry();

    TRichEdit* m_edit;
    QPointer<QWidget> m_host;
    QRect m_objectRect;
    bool m_open = false;
    bool m_changed = false;
    TCloseHandler m_onClose;
};

// The font an edit box shows a text object's characters in at a view's scale: the object's
// face, bold and italic, at its point size or its character sizes; in fit-to-frame mode at the
// size the frame gives its lines (10 points when there is nothing to fit).
TRichEditFont RichEditFontFor(const TDrawCharacter& object, const TCoordSystem& system);

// Edits the text of an object of the card in the editor opened over the object's rectangle on
// plane (the view the coordinate system maps the card onto). Closing applies FinishTextEdit with
// the program's prompt; done (may be empty) then hears what happened.
void EditTextInPlace(TPopupRichEdit& editor, QWidget& plane, const TCoordSystem& system, TCardObject& card,
                     TDrawCharacter& object, std::function<void(TTextEditOutcome)> done = {});
// The same for a new object not on the card yet (made by the text creator): closing applies
// FinishNewText, so the object is added only with typed text.
void CreateTextInPlace(TPopupRichEdit& editor, QWidget& plane, const TCoordSystem& system, TCardObject& card,
                       std::unique_ptr<TDrawCharacter> object, std::function<void(TTextEditOutcome)> done = {});
