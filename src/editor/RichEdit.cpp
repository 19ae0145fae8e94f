/*
 * Runs a multi-line text box: a QTextDocument holds the text and its undo history, a QTextCursor
 * holds the caret and selection, and measuring, scrolling and painting are done here. Places are
 * worked out in content offsets, across the lines and along a line, which ToWidget and FromWidget
 * map to pixels for either writing direction. An edit of the document comes back through
 * contentsChanged to TextChanged, which drops the measured lines; ShownLine measures them again
 * when next asked. Text being composed stays in m_preedit, outside the document, and is merged
 * into the caret's line for display until the input method commits it.
 */
#include "editor/RichEdit.h"

#include "editor/DrawCharacterPlugins.h"
#include "foundation/Codec.h"
#include "foundation/Geometry.h"
#include "foundation/UserPrompt.h"
#include "graphics/Canvas.h"
#include "graphics/TextFont.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Empty text and control characters do not count as typing. Tab (0x09) and Escape (0x1B) fail the
// test here, which is how they end up ignored by keyPressEvent.
bool IsTypedText(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

// Keys the box handles itself, so that no shortcut of its window takes them.
bool IsEditingKey(const QKeyEvent* e) {
    for (QKeySequence::StandardKey k : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                                        QKeySequence::Redo, QKeySequence::SelectAll})
        if (e->matches(k)) return true;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: break;
    }
    // The same condition guards the default branch of keyPressEvent. The two have to agree: a key
    // claimed here but not handled there would be lost to the window's shortcuts for nothing.
    return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && IsTypedText(e->text());
}

// The pair must be replaced before the single '\r', or each "\r\n" would end up as two line
// breaks. "a\r\nb\rc" becomes "a\nb\nc".
QString PlainClipboardText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

TRichEdit::TRichEdit(QWidget* parent) : QWidget(parent), m_cursor(&m_doc) {
    setObjectName(QStringLiteral("RichEdit"));
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Without key compression, held or fast keys arrive as separate events instead of one event
    // with several characters.
    setAttribute(Qt::WA_KeyCompression, false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAutoFillBackground(false);
    m_doc.setUndoRedoEnabled(true);
    // Typing, undo, redo and SetLines all change the document and so pass through TextChanged,
    // which makes it the one place that has to drop the measured lines after an edit.
    connect(&m_doc, &QTextDocument::contentsChanged, this, &TRichEdit::TextChanged);
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::SetLines(const QStringList& lines) {
    // setPlainText emits contentsChanged before it returns; the flag tells TextChanged not to
    // report this as a change by the user.
    m_loading = true;
    m_preedit.clear();
    m_doc.setPlainText(lines.join(QLatin1Char('\n')));
    m_doc.clearUndoRedoStacks();
    m_cursor = QTextCursor(&m_doc);
    // The old scroll offsets belong to the replaced text and could lie beyond the end of the new
    // one.
    m_scrollAcross = m_scrollAlong = 0;
    m_loading = false;
    Invalidate();
    emit LayoutChanged();
    updateGeometry();
    update();
}

QStringList TRichEdit::Lines() const {
    QStringList lines;
    // A QTextDocument has at least one block even when empty, and a block's length counts its
    // separator, so one block of length 1 means no text. Two empty lines still give two empty
    // strings.
    if (m_doc.blockCount() == 1 && m_doc.firstBlock().length() <= 1) return lines;
    for (QTextBlock b = m_doc.firstBlock(); b.isValid(); b = b.next()) lines << b.text();
    return lines;
}

QString TRichEdit::Text() const { return Lines().join(QLatin1Char('\n')); }

void TRichEdit::SetVertical(bool vertical) {
    if (vertical == m_vertical) return;
    m_vertical = vertical;
    // The two offsets swap their screen axes with the direction, so the old values would point to
    // an unrelated place.
    m_scrollAcross = m_scrollAlong = 0;
    Invalidate();
    emit LayoutChanged();
    updateGeometry();
    update();
}

void TRichEdit::SetTextFont(const TRichEditFont& font) {
    m_font = font;
    // Written as a negation so that NaN is caught along with zero and negative values; a
    // resolution of 0 would shrink every measure to nothing.
    if (!(m_font.Dpi > 0)) m_font.Dpi = 96;
    Invalidate();
    emit LayoutChanged();
    updateGeometry();
    update();
}

TTextFont TRichEdit::LayoutFont() const {
    TTextFont f;
    // In Windows font names a leading "@" selects the vertical variant. Here m_vertical decides
    // that, so the mark must not reach the family lookup.
    f.Family = m_font.Name.startsWith(QLatin1Char('@')) ? m_font.Name.mid(1) : m_font.Name;
    f.VerticalForms = m_vertical;
    f.Bold = m_font.Bold;
    f.Italic = m_font.Italic;
    f.Height = m_font.Height != 0 ? m_font.Height : -10 * static_cast<double>(kMmPerPoint);
    f.Width = m_font.Width;
    return f;
}

// Turns the font height into the em in millimetres and then into pixels. The fallback of 10 points
// is about 3.53 mm; taken as the em at 96 dpi, that is 3.53 * 96 / 25.4, or about 13.3 pixels.
double TRichEdit::Em() const {
    const TTextFont f = LayoutFont();
    return TextFontSet(f.Family).EmMm(f.Height) * m_font.Dpi / static_cast<double>(kMmPerInch);
}

// The line pitch, kept as a fraction so that rounding does not add up over many lines. The minimum
// of 1 matters because PositionAt and paintEvent divide by it.
double TRichEdit::Cell() const {
    const TTextFont f = LayoutFont();
    return std::max(1.0, TextFontSet(f.Family).Primary().CellHeight() * Em());
}

// Whole pixels, as a canvas measures text; the small allowance keeps an exact 16 from the
// arithmetic of the millimetre conversions from becoming 17.
int TRichEdit::LineHeight() const { return static_cast<int>(std::ceil(Cell() - 1e-6)); }

// Both caches go together, since the preedit line is built from an entry of m_lines. References
// returned earlier by ShownLine must not be used after this.
void TRichEdit::Invalidate() {
    m_lines.clear();
    m_preeditLineValid = false;
}

// Returns the measured line of a block, with the composed text merged in when it is the caret's
// block. The reference points into the caches, so it lasts until they are dropped or rebuilt.
// Callers that need document columns read m_lines directly after calling this to fill it.
const TRichEdit::TShownLine& TRichEdit::ShownLine(int block) const {
    const double pxPerMm = m_font.Dpi / static_cast<double>(kMmPerInch);
    const TTextFont font = LayoutFont();
    auto build = [&](TShownLine& line) {
        std::vector<double> adv;
        FontTextMeasurer().Advances(font, line.Text, adv);
        // Pads a short result from the measurer with zeros, which keeps the rule that Offsets has
        // one more entry than Text has UTF-16 units. Indexing by column elsewhere relies on that.
        adv.resize(static_cast<size_t>(line.Text.size()), 0.0);
        line.Offsets.assign(adv.size() + 1, 0.0);
        // Running sum in pixels: two advances of 2.54 mm at 96 dpi give the offsets 0, 9.6 and
        // 19.2.
        for (size_t i = 0; i < adv.size(); ++i) line.Offsets[i + 1] = line.Offsets[i] + adv[i] * pxPerMm;
    };
    // Empty can stand for stale because a document has at least one block, so a filled cache has
    // at least one entry.
    if (m_lines.empty()) {
        m_lines.resize(static_cast<size_t>(m_doc.blockCount()));
        int i = 0;
        for (QTextBlock b = m_doc.firstBlock(); b.isValid() && i < int(m_lines.size()); b = b.next(), ++i) {
            m_lines[size_t(i)].Text = b.text();
            build(m_lines[size_t(i)]);
        }
    }
    const int count = static_cast<int>(m_lines.size());
    block = std::clamp(block, 0, std::max(0, count - 1));
    // With "abc", the caret at column 1 and "XY" being composed, the line reads "aXYbc" and
    // PreeditStart is 1. This copy holds for one caret position, so code that moves the caret has
    // to clear m_preeditLineValid.
    if (!m_preedit.isEmpty() && block == m_cursor.blockNumber()) {
        if (!m_preeditLineValid) {
            const QString& text = m_lines[size_t(block)].Text;
            const int col = m_cursor.positionInBlock();
            m_preeditLine.Text = text.left(col) + m_preedit + text.mid(col);
            m_preeditLine.PreeditStart = col;
            build(m_preeditLine);
            m_preeditLineValid = true;
        }
        return m_preeditLine;
    }
    return m_lines[size_t(block)];
}

// Goes through every block and so measures the whole text if the cache is stale. The 1e-6 keeps a
// width that is whole but for rounding error from gaining a pixel.
int TRichEdit::WidestLine() const {
    double widest = 0;
    for (int i = 0; i < m_doc.blockCount(); ++i) widest = std::max(widest, ShownLine(i).Offsets.back());
    return static_cast<int>(std::ceil(widest - 1e-6));
}

QSize TRichEdit::TextExtent() const {
    // Uses the rounded-up line height although painting steps by the fractional Cell, so the
    // extent is never too small: 10 lines at a pitch of 15.3 take 153 pixels and report 160.
    const int across = m_doc.blockCount() * LineHeight();
    const int along = WidestLine();
    return m_vertical ? QSize(across, along) : QSize(along, across);
}

QSize TRichEdit::sizeHint() const {
    const QSize e = TextExtent();
    // The extra 2 pixels make room for the 2-pixel caret behind the end of the longest line;
    // EnsureCaretVisible subtracts the same 2. The larger of extent and line height keeps an empty
    // box one line big.
    return QSize(std::max(e.width(), LineHeight()) + 2 * kPadding + 2, std::max(e.height(), LineHeight()) + 2 * kPadding + 2);
}

QSize TRichEdit::minimumSizeHint() const { return QSize(LineHeight() + 2 * kPadding, LineHeight() + 2 * kPadding); }

// In vertical writing the first line starts at the right edge and further lines lie to its left.
// In a box 100 wide and not scrolled, an across offset of 16 gives x = 100 - 2 - 16 = 82.
QPointF TRichEdit::ToWidget(double across, double along) const {
    const double a = across - m_scrollAcross, b = along - m_scrollAlong;
    if (m_vertical) return QPointF(width() - kPadding - a, kPadding + b);
    return QPointF(kPadding + b, kPadding + a);
}

// The exact inverse of ToWidget; a change to the padding or direction in one needs the same change
// in the other.
void TRichEdit::FromWidget(QPointF p, double& across, double& along) const {
    if (m_vertical) {
        across = width() - kPadding - p.x();
        along = p.y() - kPadding;
    } else {
        along = p.x() - kPadding;
        across = p.y() - kPadding;
    }
    across += m_scrollAcross;
    along += m_scrollAlong;
}

void TRichEdit::CaretOffsets(double& across, double& along) const {
    const int block = m_cursor.blockNumber();
    const TShownLine& line = ShownLine(block);
    int col = m_cursor.positionInBlock();
    // ShownLine has merged the composed text into this line at the caret's column, so the caret
    // inside the composition is that column plus m_preeditCursor. The input method supplies that
    // value, hence the clamp.
    if (!m_preedit.isEmpty()) col += std::clamp(m_preeditCursor, 0, int(m_preedit.size()));
    col = std::clamp(col, 0, int(line.Offsets.size()) - 1);
    across = block * Cell();
    along = line.Offsets[size_t(col)];
}

QRect TRichEdit::CursorRect() const {
    double a = 0, b = 0;
    CaretOffsets(a, b);
    const QPointF p = ToWidget(a, b);
    const int cell = LineHeight();
    // Across offsets grow to the left here, so the line's cell lies left of p.x(), and the caret
    // is a flat bar 2 pixels high across the column.
    if (m_vertical) return QRect(int(std::floor(p.x())) - cell, int(std::floor(p.y())), cell, 2);
    return QRect(int(std::floor(p.x())), int(std::floor(p.y())), 2, cell);
}

// Finds the line by dividing by the pitch, then the nearest character boundary in it. Points
// outside the text give the closest line and column, so a drag beyond the box still yields a valid
// position.
int TRichEdit::PositionAt(QPoint point) const {
    double a = 0, b = 0;
    // Half a pixel is added to measure from the middle of the pixel instead of its corner.
    FromWidget(QPointF(point) + QPointF(0.5, 0.5), a, b);
    const int block = std::clamp(int(std::floor(a / Cell())), 0, m_doc.blockCount() - 1);
    ShownLine(0);  // builds the lines
    // Reads the line without the preedit, because the column found is added to a document
    // position.
    const TShownLine& line = m_lines[size_t(block)];
    int col = 0;
    // A boundary wins once the point reaches the middle of the character before it. With offsets
    // 0, 10, 20 and b = 14, the middle 5 is passed and 15 is not, so the column is 1.
    for (size_t i = 1; i < line.Offsets.size(); ++i)
        if (b >= (line.Offsets[i - 1] + line.Offsets[i]) / 2) col = int(i);
    return m_doc.findBlockByNumber(block).position() + col;
}

void TRichEdit::SetCursorPosition(int position, bool keepAnchor) {
    // characterCount includes the last block's separator, so the last valid position is one less:
    // "ab\nc" counts 5 and allows 0 to 4.
    m_cursor.setPosition(std::clamp(position, 0, m_doc.characterCount() - 1),
                         keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    m_preeditLineValid = false;
    EnsureCaretVisible();
    RestartBlink();
    update();
}

QString TRichEdit::SelectedText() const {
    QString text = m_cursor.selectedText();
    // QTextCursor reports line breaks as U+2029, which other programs and the owner would not take
    // for a new line.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Does not scroll by itself, so a call from a menu leaves the view in place; after the keyboard
// shortcut, keyPressEvent brings the caret into view.
void TRichEdit::SelectAll() {
    m_cursor.select(QTextCursor::Document);
    update();
}

void TRichEdit::Copy() {
    if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

void TRichEdit::Cut() {
    if (!HasSelection()) return;
    // Copy has to come first, since ClearSelection leaves nothing selected to copy.
    Copy();
    ClearSelection();
}

void TRichEdit::Paste() {
    const QString text = PlainClipboardText(QGuiApplication::clipboard()->text());
    // All or nothing: one character that InsertText refuses keeps the whole clipboard text out.
    if (!text.isEmpty()) InsertText(text);
}

void TRichEdit::ClearSelection() {
    if (!HasSelection()) return;
    m_cursor.removeSelectedText();
    EnsureCaretVisible();
    update();
}

bool TRichEdit::CanPaste() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

void TRichEdit::Undo() {
    // Handing over the cursor lets the document place the caret where the undone edit was.
    m_doc.undo(&m_cursor);
    EnsureCaretVisible();
    update();
}

void TRichEdit::Redo() {
    m_doc.redo(&m_cursor);
    EnsureCaretVisible();
    update();
}

bool TRichEdit::InsertText(const QString& text) {
    char32_t bad = 0;
    // Checked before the document is touched, so a refusal leaves the text, the selection and the
    // undo history as they were.
    if (!cp932::CanEncode(text, &bad)) {
        UserPrompt().Warning(cp932::UnencodableMessage(bad));
        return false;
    }
    m_cursor.insertText(text);
    EnsureCaretVisible();
    RestartBlink();
    update();
    return true;
}

void TRichEdit::TextChanged() {
    // The lines are dropped before the signals go out, so that an owner asking for TextExtent or
    // CursorRect in its slot gets measures of the new text.
    Invalidate();
    if (!m_loading) emit Changed();
    emit LayoutChanged();
    updateGeometry();
    update();
}

// Scrolls by the least amount that shows the caret. With 100 pixels along the line, no scroll and
// the caret at 130, the offset becomes 30.
void TRichEdit::EnsureCaretVisible() {
    const bool vertical = m_vertical;
    const double alongLen = (vertical ? height() : width()) - 2.0 * kPadding - 2;
    const double acrossLen = (vertical ? width() : height()) - 2.0 * kPadding;
    const double cell = Cell();
    double a = 0, b = 0;
    CaretOffsets(a, b);
    if (b < m_scrollAlong) m_scrollAlong = b;
    else if (b > m_scrollAlong + alongLen) m_scrollAlong = b - alongLen;
    if (a < m_scrollAcross) m_scrollAcross = a;
    else if (a + cell > m_scrollAcross + acrossLen) m_scrollAcross = a + cell - acrossLen;
    // Pulls the view back when text was deleted or the box grew, so no empty space stays behind
    // the end. The inner max keeps the upper bound from falling below 0 when the text fits.
    m_scrollAlong = std::clamp(m_scrollAlong, 0.0, std::max(0.0, WidestLine() - alongLen));
    m_scrollAcross = std::clamp(m_scrollAcross, 0.0, std::max(0.0, m_doc.blockCount() * cell - acrossLen));
}

void TRichEdit::MoveCursor(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode) {
    // With positions 3 to 7 selected, a plain step back lands on 3 and a plain step forward on 7,
    // whichever end the caret is at.
    if (mode == QTextCursor::MoveAnchor && m_cursor.hasSelection() &&
        (op == QTextCursor::PreviousCharacter || op == QTextCursor::NextCharacter)) {
        // An arrow key without Shift first collapses the selection to its side.
        m_cursor.setPosition(op == QTextCursor::PreviousCharacter ? m_cursor.selectionStart() : m_cursor.selectionEnd());
        return;
    }
    m_cursor.movePosition(op, mode);
}

// Moves to a neighbouring line by pixel offset instead of column, since characters differ in
// width. Past the first or last line it goes to the start or end of the current one.
void TRichEdit::MoveLine(int delta, QTextCursor::MoveMode mode) {
    const int target = m_cursor.blockNumber() + delta;
    if (target < 0 || target >= m_doc.blockCount()) {
        m_cursor.movePosition(delta < 0 ? QTextCursor::StartOfBlock : QTextCursor::EndOfBlock, mode);
        return;
    }
    double a = 0, b = 0;
    CaretOffsets(a, b);
    ShownLine(0);
    // As in PositionAt, the line without the preedit is used because col becomes a document
    // position.
    const TShownLine& line = m_lines[size_t(target)];
    int col = 0;
    for (size_t i = 1; i < line.Offsets.size(); ++i)
        if (b >= (line.Offsets[i - 1] + line.Offsets[i]) / 2) col = int(i);
    m_cursor.setPosition(m_doc.findBlockByNumber(target).position() + col, mode);
}

bool TRichEdit::event(QEvent* e) {
    // Accepting a ShortcutOverride makes Qt send the key to this box as a normal key press instead
    // of triggering a shortcut of the window.
    if (e->type() == QEvent::ShortcutOverride && IsEditingKey(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void TRichEdit::keyPressEvent(QKeyEvent* e) {
    const QTextCursor::MoveMode mode = (e->modifiers() & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->matches(QKeySequence::SelectAll)) SelectAll();
    else if (e->matches(QKeySequence::Copy)) Copy();
    else if (e->matches(QKeySequence::Cut)) Cut();
    else if (e->matches(QKeySequence::Paste)) Paste();
    else if (e->matches(QKeySequence::Undo)) Undo();
    else if (e->matches(QKeySequence::Redo)) Redo();
    else {
        switch (e->key()) {
        case Qt::Key_Left:
            // Lines run from right to left in vertical writing, so Left leads to the next line and
            // Right to the previous one, while Up and Down move within the line.
            if (m_vertical) MoveLine(1, mode);
            else MoveCursor(QTextCursor::PreviousCharacter, mode);
            break;
        case Qt::Key_Right:
            if (m_vertical) MoveLine(-1, mode);
            else MoveCursor(QTextCursor::NextCharacter, mode);
            break;
        case Qt::Key_Up:
            if (m_vertical) MoveCursor(QTextCursor::PreviousCharacter, mode);
            else MoveLine(-1, mode);
            break;
        case Qt::Key_Down:
            if (m_vertical) MoveCursor(QTextCursor::NextCharacter, mode);
            else MoveLine(1, mode);
            break;
        case Qt::Key_Home: m_cursor.movePosition(ctrl ? QTextCursor::Start : QTextCursor::StartOfBlock, mode); break;
        case Qt::Key_End: m_cursor.movePosition(ctrl ? QTextCursor::End : QTextCursor::EndOfBlock, mode); break;
        case Qt::Key_Backspace:
            if (m_cursor.hasSelection()) m_cursor.removeSelectedText();
            else m_cursor.deletePreviousChar();
            break;
        case Qt::Key_Delete:
            if (m_cursor.hasSelection()) m_cursor.removeSelectedText();
            else m_cursor.deleteChar();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: InsertText(QStringLiteral("\n")); break;
        default:
            if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && IsTypedText(e->text())) {
                InsertText(e->text());
                break;
            }
            // An ignored key goes on to the parent widget, and returning here skips the caret
            // handling, as nothing has changed.
            e->ignore();
            return;
        }
    }
    m_preeditLineValid = false;
    EnsureCaretVisible();
    RestartBlink();
    update();
}

// Handles the committed text first and then the new preedit, since one event can carry both and
// the preedit belongs behind the text just inserted.
void TRichEdit::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (!commit.isEmpty() || e->replacementLength() > 0) {
        // Works on a copy so that a refused commit leaves the caret and selection alone. Without a
        // replacement range the copy keeps the selection, which the commit then replaces.
        QTextCursor replaced = m_cursor;
        if (e->replacementLength() > 0 || e->replacementStart() != 0) {
            // The start counts from the caret: at position 10 with start -3 and length 3,
            // positions 7 to 10 are selected and replaced.
            const int start = std::clamp(m_cursor.position() + e->replacementStart(), 0, m_doc.characterCount() - 1);
            replaced.setPosition(start);
            replaced.setPosition(std::clamp(start + e->replacementLength(), 0, m_doc.characterCount() - 1),
                                 QTextCursor::KeepAnchor);
        }
        char32_t bad = 0;
        if (cp932::CanEncode(commit, &bad)) {
            m_cursor = replaced;
            m_cursor.insertText(commit);
        } else {
            // The composed text is cleared before the warning, so a repaint while the warning is
            // up does not show it as if it were still being written.
            m_preedit.clear();
            m_preeditLineValid = false;
            update();
            UserPrompt().Warning(cp932::UnencodableMessage(bad));
        }
    }
    m_preedit = e->preeditString();
    // The caret goes behind the composed text unless the input method names a place with a Cursor
    // attribute.
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute& a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor) m_preeditCursor = a.start;
    m_preeditLineValid = false;
    EnsureCaretVisible();
    // The preedit can widen the line without touching the document, so TextChanged does not run
    // for it and the owner has to be told here.
    emit LayoutChanged();
    updateGeometry();
    update();
    e->accept();
}

QVariant TRichEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled: return isEnabled();
    case Qt::ImCursorRectangle: return CursorRect();
    case Qt::ImFont: {
        QFont f(LayoutFont().Family);
        f.setPixelSize(std::max(1, int(std::lround(Em()))));
        return f;
    }
    case Qt::ImCursorPosition: return m_cursor.positionInBlock();
    case Qt::ImAnchorPosition: {
        // Positions given to the input method count within the caret's line, as does the
        // surrounding text. An anchor in another line is moved to the nearer end: for a block at
        // 20 of length 6, anchor 12 gives 0 and anchor 40 gives 5.
        const int anchor = m_cursor.anchor() - m_cursor.block().position();
        return std::clamp(anchor, 0, m_cursor.block().length() - 1);
    }
    case Qt::ImSurroundingText: return m_cursor.block().text();
    case Qt::ImCurrentSelection: return SelectedText();
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength: return QVariant();
    default: return QWidget::inputMethodQuery(query);
    }
}

void TRichEdit::mousePressEvent(QMouseEvent* e) {
    // Finishes a composition at the old caret before the click moves it. The position is looked up
    // afterwards, because the commit can change the text under the mouse.
    if (!m_preedit.isEmpty()) QGuiApplication::inputMethod()->commit();
    setFocus(Qt::MouseFocusReason);
    const int pos = PositionAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        m_cursor.setPosition(pos, (e->modifiers() & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        m_selecting = true;
    } else if (e->button() == Qt::RightButton) {
        // A right click outside the selection moves the caret there first.
        if (!m_cursor.hasSelection() || pos < m_cursor.selectionStart() || pos > m_cursor.selectionEnd()) m_cursor.setPosition(pos);
    }
    m_preeditLineValid = false;
    RestartBlink();
    update();
}

void TRichEdit::mouseMoveEvent(QMouseEvent* e) {
    if (!m_selecting) return;
    m_cursor.setPosition(PositionAt(e->position().toPoint()), QTextCursor::KeepAnchor);
    EnsureCaretVisible();
    update();
}

void TRichEdit::mouseReleaseEvent(QMouseEvent*) { m_selecting = false; }

void TRichEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // m_selecting is not set here, so moving the mouse after a double click does not disturb the
    // selected word.
    m_cursor.setPosition(PositionAt(e->position().toPoint()));
    m_cursor.select(QTextCursor::WordUnderCursor);
    update();
}

void TRichEdit::contextMenuEvent(QContextMenuEvent* e) {
    auto provider = TDrawCharacterPlugins::Instance().EditPopupMenu();
    QMenu* menu = provider ? provider->GetPopupMenu(*this) : nullptr;
    if (!menu) return;
    menu->exec(e->globalPos());
}

void TRichEdit::wheelEvent(QWheelEvent* e) {
    const double cell = Cell();
    const double acrossLen = (m_vertical ? width() : height()) - 2.0 * kPadding;
    // Qt reports 120 for one notch of a usual wheel. A notch away from the user scrolls back by
    // three lines; in vertical writing that moves the columns sideways.
    const double steps = e->angleDelta().y() / 120.0;
    m_scrollAcross = std::clamp(m_scrollAcross - steps * 3 * cell, 0.0, std::max(0.0, m_doc.blockCount() * cell - acrossLen));
    update();
    e->accept();
}

void TRichEdit::focusInEvent(QFocusEvent* e) {
    RestartBlink();
    update();
    QWidget::focusInEvent(e);
}

void TRichEdit::focusOutEvent(QFocusEvent* e) {
    m_blink.stop();
    // Ends a drag selection whose button release may go to another window.
    m_selecting = false;
    update();
    QWidget::focusOutEvent(e);
}

void TRichEdit::resizeEvent(QResizeEvent* e) {
    EnsureCaretVisible();
    QWidget::resizeEvent(e);
}

void TRichEdit::RestartBlink() {
    m_caretShown = true;
    // The flash time covers one full cycle, so each phase lasts half of it: 1000 ms switches every
    // 500 ms. With 0 or less the timer stays off and the caret remains shown.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) m_blink.start(flash / 2, this);
    else m_blink.stop();
}

void TRichEdit::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_blink.timerId()) return QWidget::timerEvent(e);
    m_caretShown = !m_caretShown;
    update(CursorRect().adjusted(-1, -1, 1, 1));
}

// Paints from back to front: background, selection, glyphs with the underline of the composed
// text, then the caret. The background must fill the whole box because auto fill is switched off.
void TRichEdit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(isEnabled() ? QPalette::Base : QPalette::Window));
    const double cell = Cell();
    const int blocks = m_doc.blockCount();
    const double acrossLen = (m_vertical ? width() : height());
    // One line more than needed is taken before the view. With a pitch of 16, a scroll of 40 and
    // 64 pixels to fill, first is 2 - 1 = 1 and last is 7, or the last block if that comes sooner.
    const int first = std::max(0, int(std::floor(m_scrollAcross / cell)) - 1);
    const int last = std::min(blocks - 1, int(std::ceil((m_scrollAcross + acrossLen) / cell)));

    // A rectangle of the content, from (across, along) over (acrossLength, alongLength).
    auto contentRect = [&](double a, double b, double acrossLength, double alongLength) {
        // In vertical writing the second corner lies left of the first, which gives a negative
        // width until normalized.
        const QPointF p1 = ToWidget(a, b), p2 = ToWidget(a + acrossLength, b + alongLength);
        return QRectF(p1, p2).normalized();
    };

    if (m_cursor.hasSelection()) {
        const int start = m_cursor.selectionStart(), end = m_cursor.selectionEnd();
        const QColor highlight = palette().color(QPalette::Highlight).lighter(150);
        for (int i = first; i <= last; ++i) {
            const QTextBlock block = m_doc.findBlockByNumber(i);
            // The block's length counts its separator, so be is the position just before the line
            // break: a block at 10 holding "ab" has length 3 and be 12.
            const int bs = block.position(), be = bs + block.length() - 1;
            if (end < bs || start > be) continue;
            ShownLine(0);  // builds the lines
            const TShownLine& line = m_lines[size_t(i)];
            // The selection is cut to this line: 12 to 30 in a block from 10 to 15 gives columns 2
            // to 5. They are document columns, hence the line from m_lines.
            const int c0 = std::max(start, bs) - bs, c1 = std::min(end, be) - bs;
            double b0 = line.Offsets[size_t(c0)], b1 = line.Offsets[size_t(c1)];
            if (end > be) b1 += cell / 2;  // the line break is selected too
            p.fillRect(contentRect(i * cell, b0, cell, b1 - b0), highlight);
        }
    }

    TTextLayout layout;
    layout.Visible = true;
    layout.Rotation = m_vertical ? 1 : 0;
    layout.Font = LayoutFont();
    for (int i = first; i <= last; ++i) {
        const TShownLine& line = ShownLine(i);
        // Each character gets its own run at its measured offset, so the glyphs stand where the
        // caret, the selection and PositionAt expect them. Spaces draw nothing and are left out.
        for (qsizetype c = 0; c < line.Text.size(); ++c) {
            if (line.Text[c].isSpace()) continue;
            TTextRun run;
            const QPointF o = ToWidget(i * cell, line.Offsets[size_t(c)]);
            run.Origin = QPoint(int(std::lround(o.x())), int(std::lround(o.y())));
            run.Chars[0] = line.Text[c].unicode();
            layout.Runs.push_back(run);
        }
        if (line.PreeditStart >= 0) {
            // The text being composed is underlined.
            const double b0 = line.Offsets[size_t(line.PreeditStart)];
            const double b1 = line.Offsets[size_t(line.PreeditStart + m_preedit.size())];
            // The underline lies near the far side of the cell: below the text in horizontal
            // writing, along the left of the column in vertical writing.
            p.fillRect(contentRect(i * cell + cell - 2, b0, 1.5, b1 - b0), palette().color(QPalette::Text));
        }
    }
    {
        TCanvas canvas(p, false);
        DrawTextLayout(canvas, layout, TRect{0, 0, width(), height()}, TDeviceScale{float(m_font.Dpi), float(m_font.Dpi)},
                       QColorToColor(palette().color(isEnabled() ? QPalette::Text : QPalette::Mid)));
    }
    if (hasFocus() && m_caretShown) p.fillRect(CursorRect(), palette().color(QPalette::Text));
}
