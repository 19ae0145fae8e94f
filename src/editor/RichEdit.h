#pragma once
// The text edit box of the in-place text editor and of the text page ("RichEdit"): plain lines,
// horizontal writing or vertical writing (columns from right to left, full-width characters
// upright in their vertical forms), shown in a document's font at a given resolution with the
// text layout's own glyph drawing, and the Japanese input method (the preedit shown at the
// caret, the committed text inserted).
//
// Enter starts a new line. Tab and Escape are left to the owner. Text that has no Shift-JIS form
// is refused with a warning that names the character, since the document could not store it.
// The right button opens the edit popup menu of TDrawCharacterPlugins.

#include "graphics/Color.h"
#include "graphics/DrawChar.h"

#include <QBasicTimer>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <vector>

// The font the box shows its text in.
struct TRichEditFont {
    QString Name = QStringLiteral(u"ＭＳ ゴシック");  // as documents name it; a leading "@" is ignored
    bool Bold = false;
    bool Italic = false;
    // Millimetres, with the sign convention of TCharDrawing::CharHeight (negative: the
    // character height, positive: the cell height); 0 falls back to 10 points.
    double Height = 0;
    double Width = 0;  // millimetres; 0: the font's own width
    double Dpi = 96;   // pixels per inch the millimetres are shown at
};

class TRichEdit : public QWidget {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    // Replaces the text (no Changed); the caret goes to the start and the undo history is cleared.
    void SetLines(const QStringList& lines);
    // The lines; an empty box has none.
    QStringList Lines() const;
    QString Text() const;

    void SetVertical(bool vertical);
    bool Vertical() const { return m_vertical; }
    void SetTextFont(const TRichEditFont& font);
    const TRichEditFont& TextFont() const { return m_font; }

    // Pixels: the height of a line (the text height of "漢Wg", the font's cell) and the length
    // of the longest line along the line (the preedit included).
    int LineHeight() const;
    int WidestLine() const;
    // The text's extent: the widest line by the number of lines × LineHeight, swapped for
    // vertical writing.
    QSize TextExtent() const;
    // Space between the frame and the text on every side.
    static constexpr int kPadding = 2;

    // The caret, as a position in the text (each line break counts one) and as line and column.
    int CursorPosition() const { return m_cursor.position(); }
    void SetCursorPosition(int position, bool keepAnchor = false);
    int CursorLine() const { return m_cursor.blockNumber(); }
    int CursorColumn() const { return m_cursor.positionInBlock(); }
    // The caret's rectangle in the box's coordinates.
    QRect CursorRect() const;
    // The text position nearest to a point of the box.
    int PositionAt(QPoint point) const;

    // The input method's text being composed (not part of the text yet).
    QString PreeditText() const { return m_preedit; }

    bool HasSelection() const { return m_cursor.hasSelection(); }
    QString SelectedText() const;
    void SelectAll();
    void Cut();
    void Copy();
    void Paste();
    // Deletes the selected text.
    void ClearSelection();
    // Whether the clipboard holds text.
    bool CanPaste() const;
    void Undo();
    void Redo();

    // Inserts text at the caret in place of the selection, as typing does; false (after the
    // warning) when it has a character without a Shift-JIS form.
    bool InsertText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The user changed the text.
    void Changed();
    // The text or the preedit changed what is shown (the owner may resize the box).
    void LayoutChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // One line as shown: its text (with the preedit on the caret's line) and the pixel offsets
    // along the line of each character boundary.
    struct TShownLine {
        QString Text;
        std::vector<double> Offsets;  // Text.size() + 1 values
        int PreeditStart = -1;        // column of the preedit in Text, -1 without
    };

    TTextFont LayoutFont() const;
    double Em() const;      // pixels
    double Cell() const;    // pixels, the line pitch
    const TShownLine& ShownLine(int block) const;
    void Invalidate();
    // Content offsets (across the lines, along the line) to the box and back.
    QPointF ToWidget(double across, double along) const;
    void FromWidget(QPointF p, double& across, double& along) const;
    // The caret's content offsets.
    void CaretOffsets(double& across, double& along) const;
    void EnsureCaretVisible();
    void MoveLine(int delta, QTextCursor::MoveMode mode);
    void MoveCursor(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode);
    void RestartBlink();
    void TextChanged();

    QTextDocument m_doc;
    QTextCursor m_cursor;
    bool m_vertical = false;
    TRichEditFont m_font;
    bool m_loading = false;
    QString m_preedit;
    int m_preeditCursor = 0;
    double m_scrollAcross = 0, m_scrollAlong = 0;
    bool m_selecting = false;
    bool m_caretShown = true;
    QBasicTimer m_blink;
    mutable std::vector<TShownLine> m_lines;  // by block; empty when stale
    mutable TShownLine m_preeditLine;
    mutable bool m_preeditLineValid = false;
};
