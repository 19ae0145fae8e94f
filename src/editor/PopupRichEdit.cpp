/*
 * Runs text editing in a floating window whose lifetime is one Open and one Finish. Open loads the
 * text, installs an application-wide event filter and returns at once; the result arrives later
 * through the close handler. The filter turns outside clicks and Escape into Finish, which hands
 * over the changed flag while the text is still readable in the edit box. The two in-place
 * functions at the end supply handlers that pass this text on to the card, for an existing object
 * or for a new one they own until then.
 */
#include "editor/PopupRichEdit.h"

#include "document/sheet/CardObject.h"
#include "document/objects/DrawCharacter.h"
#include "foundation/Coordinate.h"
#include "foundation/Geometry.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/FEPControl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The QPointer turns null by itself when the widget is deleted elsewhere, so Instance can make a
// new one and DeleteInstance then deletes a null pointer, which does nothing.
QPointer<TPopupRichEdit>& TheInstance() {
    static QPointer<TPopupRichEdit> instance;
    return instance;
}

void DeleteInstance() { delete TheInstance().data(); }

bool IsInside(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

}  // namespace

TPopupRichEdit& TPopupRichEdit::Instance() {
    QPointer<TPopupRichEdit>& instance = TheInstance();
    if (!instance) {
        instance = new TPopupRichEdit();
        // Qt runs post routines while the application object is being destroyed, which frees the
        // widget before static destruction begins.
        qAddPostRoutine(DeleteInstance);
    }
    return *instance;
}

TPopupRichEdit::TPopupRichEdit(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("PopupRichEdit"));
    // A one-pixel frame in the window-frame colour round the edit box.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_edit = new TRichEdit(this);
    layout->addWidget(m_edit);
    connect(m_edit, &TRichEdit::Changed, this, [this] { m_changed = true; });
    connect(m_edit, &TRichEdit::LayoutChanged, this, [this] {
        // While closed, layout changes are ignored; Open sizes the window itself once everything
        // is loaded.
        if (m_open) AdjustGeometry();
    });
}

TPopupRichEdit::~TPopupRichEdit() {
    if (m_open) qApp->removeEventFilter(this);
}

void TPopupRichEdit::Open(QWidget& host, const QRect& rect, const QStringList& lines, bool vertical,
                          const TRichEditFont& font, TCloseHandler onClose) {
    // The earlier session must end before anything is overwritten, since its handler still reads
    // its own lines from the same edit box.
    if (m_open) Finish();
    // Drops the link to the previous host; otherwise its destruction would close a session that
    // belongs to the new one.
    if (m_host) disconnect(m_host, nullptr, this, nullptr);
    m_host = &host;
    connect(&host, &QObject::destroyed, this, &TPopupRichEdit::Finish);
    m_objectRect = QRect(host.mapToGlobal(rect.topLeft()), rect.size().expandedTo(QSize(1, 1)));
    m_onClose = std::move(onClose);
    m_edit->SetTextFont(font);
    m_edit->SetVertical(vertical);
    m_edit->SetLines(lines);
    m_edit->SetCursorPosition(m_edit->Text().size());
    ApplyImeMode(*m_edit, TImeMode::Open);
    // Cleared after the text is loaded, so that a Changed signal from loading does not count as an
    // edit by the user.
    m_changed = false;
    m_open = true;
    qApp->installEventFilter(this);
    AdjustGeometry();
    show();
    raise();
    activateWindow();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void TPopupRichEdit::Finish() {
    // Several events can lead here for one session, such as a click and the host's destruction;
    // this guard lets only the first reach the handler.
    if (!m_open) return;
    // Text being composed is taken as typed.
    if (!m_edit->PreeditText().isEmpty()) QGuiApplication::inputMethod()->commit();
    // The session is marked closed before the handler runs, so a handler that comes back to Finish
    // returns at once.
    m_open = false;
    qApp->removeEventFilter(this);
    hide();
    // Moved to a local first, because the handler may call Open again, which stores a new handler
    // in m_onClose. The explicit null is needed since a moved-from std::function has no defined
    // content.
    TCloseHandler handler = std::move(m_onClose);
    m_onClose = nullptr;
    if (handler) handler(m_changed);
}

QRect TPopupRichEdit::WantedGeometry() const {
    const int h = m_edit->LineHeight();
    // Text still being composed counts as a line even when the line list is empty.
    const int lines = std::max<int>(int(m_edit->Lines().size()), m_edit->PreeditText().isEmpty() ? 0 : 1);
    const int widest = m_edit->WidestLine();
    const QSize object = m_objectRect.size();
    // With h 20, two lines, a widest line of 130 and an object of 100 by 30, horizontal text gets
    // max(100, 150) = 150 by max(30, 40 + 60) = 100. Vertical text gets max(100, 100) = 100 by
    // max(30, 150) = 150.
    QSize size = m_edit->Vertical() ? QSize(std::max(object.width(), lines * h + 3 * h), std::max(object.height(), widest + 20))
                                    : QSize(std::max(object.width(), widest + 20), std::max(object.height(), lines * h + 3 * h));
    const QScreen* screen = m_host && m_host->screen() ? m_host->screen() : QGuiApplication::primaryScreen();
    QRect r(m_objectRect.topLeft(), size);
    if (!screen) return r;
    const QRect avail = screen->availableGeometry();
    // The cap comes before the moves below: at two thirds of the screen at most, a window aligned
    // to one edge cannot stick out at the opposite one.
    size = size.boundedTo(QSize(avail.width() * 2 / 3, avail.height() * 2 / 3));
    r.setSize(size);
    if (r.right() > avail.right()) r.moveRight(avail.right());
    if (r.bottom() > avail.bottom()) r.moveBottom(avail.bottom());
    if (r.left() < avail.left()) r.moveLeft(avail.left());
    if (r.top() < avail.top()) r.moveTop(avail.top());
    return r;
}

void TPopupRichEdit::AdjustGeometry() { setGeometry(WantedGeometry()); }

// Sees the events of every object in the application while open. Mouse presses return false even
// after closing the editor, so the same click still acts on the host.
bool TPopupRichEdit::eventFilter(QObject* watched, QEvent* event) {
    if (!m_open) return false;
    switch (event->type()) {
    // Not a double click: its first press closed an editor open before it, so an editor open
    // now was opened by that double click.
    case QEvent::MouseButtonPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Receivers that are no widgets, such as a QWindow, are skipped here.
        if (!widget || IsInside(widget, this)) break;
        // Only the host's window counts: message boxes and other windows leave the editor open.
        if (m_host && widget->window() == m_host->window()) Finish();
        break;
    }
    case QEvent::NonClientAreaMouseButtonPress:
        if (m_host && watched == m_host->window()) Finish();
        break;
    case QEvent::ShortcutOverride:
        if (watched == m_edit) {
            // An accepted override makes Qt deliver the key as an ordinary key press instead of
            // firing a shortcut.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == m_edit) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                // Escape is not a cancel at this level: it takes the same path as a click outside
                // and reports the typed text as changed.
                Finish();
                return true;
            }
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return true;
        }
        break;
    default: break;
    }
    return false;
}

// Heights are in millimetres with a meaningful sign: negative when derived from a point size,
// positive when taken from the character height. Width is set only where the object or the fitted
// layout supplies one.
TRichEditFont RichEditFontFor(const TDrawCharacter& object, const TCoordSystem& system) {
    const TCharProperty& c = object.CharProperty();
    TRichEditFont f;
    f.Name = c.FontName;
    f.Bold = c.Bold;
    f.Italic = c.Italic;
    float dpiX = 0, dpiY = 0;
    system.GetResolution(dpiX, dpiY);
    f.Dpi = dpiY > 0 ? dpiY : 96;
    if (c.FixedFrame) {
        // The size the frame gives the lines now.
        f.Height = -10 * static_cast<double>(kMmPerPoint);
        // Lays the text out in a frame of the object's own text area at the view's resolution. At
        // 96 dpi a millimetre is about 3.78 pixels, so an area 50 mm wide becomes 189 pixels. An
        // invisible layout or a zero height keeps the 10 points set above.
        auto drawing = object.MakeCharDrawing(object.Lines());
        const TFloatRect area = object.TextArea(TFloatPoint{0, 0});
        TTextFrame frame;
        frame.TextArea = area;
        const double pxPerMm = f.Dpi / static_cast<double>(kMmPerInch);
        frame.Area = TRect{0, 0, int(std::lround(area.Width() * pxPerMm)), int(std::lround(area.Height() * pxPerMm))};
        frame.Clip = frame.Area;
        frame.Scale = TDeviceScale{float(f.Dpi), float(f.Dpi)};
        const TTextLayout layout = LayoutCharDrawing(*drawing, frame, FontTextMeasurer());
        if (layout.Visible && layout.Font.Height != 0) {
            f.Height = layout.Font.Height;
            f.Width = layout.Font.Width;
        }
    } else if (c.FontSize > 0) {
        f.Height = -c.FontSize * static_cast<double>(kMmPerPoint);
    } else {
        f.Height = static_cast<double>(c.CharHeight.GetMillimeter());
        f.Width = static_cast<double>(c.CharWidth.GetMillimeter());
    }
    return f;
}

namespace {

QRect ObjectRectOn(const TDrawCharacter& object, const TCoordSystem& system) {
    TRect box;
    object.GetBoundingBox(system, box);
    return box.ToQRect().normalized();
}

}  // namespace

void EditTextInPlace(TPopupRichEdit& editor, QWidget& plane, const TCoordSystem& system, TCardObject& card,
                     TDrawCharacter& object, std::function<void(TTextEditOutcome)> done) {
    TCardObject* cardPtr = &card;
    TDrawCharacter* objectPtr = &object;
    TPopupRichEdit* editorPtr = &editor;
    // Open returns before editing ends, so the handler keeps plain pointers; card, object and
    // editor must all stay alive until it has run. The lines are read at closing time, not now.
    editor.Open(plane, ObjectRectOn(object, system), object.Lines(), object.CharProperty().Vertical,
                RichEditFontFor(object, system), [=](bool changed) {
                    const TTextEditOutcome outcome =
                        FinishTextEdit(*cardPtr, *objectPtr, changed, editorPtr->Lines(), UserPrompt());
                    if (done) done(outcome);
                });
}

void CreateTextInPlace(TPopupRichEdit& editor, QWidget& plane, const TCoordSystem& system, TCardObject& card,
                       std::unique_ptr<TDrawCharacter> object, std::function<void(TTextEditOutcome)> done) {
    TDrawCharacter& ref = *object;
    // Everything needed from the object is read before ownership moves into the handler.
    const QRect rect = ObjectRectOn(ref, system);
    const bool vertical = ref.CharProperty().Vertical;
    const TRichEditFont font = RichEditFontFor(ref, system);
    // A std::function must be copyable and a unique_ptr is not, hence the shared wrapper. It also
    // lets the const lambda move the object out, and it frees the object if the handler is dropped
    // without running.
    auto owned = std::make_shared<std::unique_ptr<TDrawCharacter>>(std::move(object));
    TCardObject* cardPtr = &card;
    TPopupRichEdit* editorPtr = &editor;
    editor.Open(plane, rect, {}, vertical, font, [=](bool changed) {
        const TTextEditOutcome outcome = FinishNewText(*cardPtr, std::move(*owned), changed, editorPtr->Lines());
        if (done) done(outcome);
    });
}
