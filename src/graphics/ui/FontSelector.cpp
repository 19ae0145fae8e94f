/*
 * Puts a font name list and a font size field on top of combo boxes supplied by the caller. The
 * name selector offers a fixed list built once and reports the user's choice through Changed. The
 * size selector keeps the last accepted size apart from the text on show: Accept checks what was
 * typed, then either stores it and emits Changed or reports an error and puts the old size back.
 * Choosing an item, pressing Enter and leaving the field all lead to Accept.
 */
#include "graphics/ui/FontSelector.h"

#include "foundation/UserPrompt.h"
#include "graphics/FontAlias.h"
#include "graphics/TextFont.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSet>

namespace {

// The three colour groups get the same colour, so the look depends on the flag alone and not on
// whether the window is active.
void SetBoxColor(QComboBox* box, bool enabled) {
    QPalette pal = box->palette();
    const QColor color = enabled ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) pal.setColor(g, QPalette::Base, color);
    box->setPalette(pal);
}

const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48};

}  // namespace

// The box becomes the parent and so deletes the selector with itself. The activated signal comes
// from user choices, so SetFontName does not raise Changed.
TFontNameSelector::TFontNameSelector(QComboBox* box) : QObject(box), m_box(box) {
    m_box->setEditable(false);
    m_box->addItems(FontNames());
    m_box->setCurrentIndex(-1);
    connect(m_box, &QComboBox::activated, this, [this](int) { emit Changed(); });
}

// The list is built on the first call and kept, so families added later do not appear in it.
// SetUpFonts has to come before the families are read.
const QStringList& TFontNameSelector::FontNames() {
    static const QStringList names = [] {
        SetUpFonts();
        QStringList installed;
        QSet<QString> seen;
        for (const QString& f : QFontDatabase::families()) {
            if (f.startsWith(QLatin1Char('@')) || IsDerivedTextFamily(f) || QFontDatabase::isPrivateFamily(f)) continue;
            // Names that differ only in case count as one family, and the first spelling is kept.
            // The lower-case set also serves the alias check below.
            if (!seen.contains(f.toLower())) {
                seen.insert(f.toLower());
                installed << f;
            }
        }
        installed.sort(Qt::CaseInsensitive);
        // The documents' Japanese MS names first: they stand for the IPA fonts.
        QStringList list;
        // An alias is listed if its name starts with a non-ASCII character and the family it
        // stands for is installed. The name must not be empty, as its first character is read.
        for (const TFontAlias& a : FontAliasTable())
            if (a.Name.at(0).unicode() >= 0x80 && seen.contains(a.Family.toLower())) list << a.Name;
        return list + installed;
    }();
    return names;
}

// A name that is not in the list gives index -1, which clears the selection, and GetFontName then
// returns an empty string.
void TFontNameSelector::SetFontName(const QString& name) { m_box->setCurrentIndex(m_box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive)); }

QString TFontNameSelector::GetFontName() const { return m_box->currentIndex() < 0 ? QString() : m_box->currentText(); }

void TFontNameSelector::SetEnabled(bool enabled) {
    m_box->setEnabled(enabled);
    SetBoxColor(m_box, enabled);
}

TFontSizeSelector::TFontSizeSelector(QComboBox* box) : QObject(box), m_box(box) {
    m_box->setEditable(true);
    m_box->setInsertPolicy(QComboBox::NoInsert);
    for (int s : kSizes) m_box->addItem(QString::number(s));
    m_box->installEventFilter(this);
    // Key presses and focus changes can reach the line edit and not the box, so both are watched.
    if (m_box->lineEdit()) m_box->lineEdit()->installEventFilter(this);
    connect(m_box, &QComboBox::activated, this, [this](int) { Accept(); });
    Show();
}

void TFontSizeSelector::SetFontSize(int size) {
    // 0 stands for "no size" and is shown as an empty field. There is no upper limit here, unlike
    // for typed sizes.
    m_size = size < 1 ? 0 : size;
    Show();
}

void TFontSizeSelector::SetEnabled(bool enabled) {
    m_box->setEnabled(enabled);
    SetBoxColor(m_box, enabled);
}

void TFontSizeSelector::Show() {
    const QString text = m_size < 1 ? QString() : QString::number(m_size);
    const QSignalBlocker block(m_box);
    const int index = m_box->findText(text);
    if (index >= 0)
        m_box->setCurrentIndex(index);
    else
        m_box->setCurrentIndex(-1);
    // The text is set last because changing the index rewrites it. A size of 13 is not among the
    // items, so the index becomes -1 and this line puts "13" in the field.
    m_box->setEditText(text);
}

bool TFontSizeSelector::Accept() {
    // The error prompt takes the focus, which leads back here through eventFilter; without this
    // check the same bad text would raise a second prompt.
    if (m_accepting) return true;
    const QString shown = m_size < 1 ? QString() : QString::number(m_size);
    QString text = m_box->currentText().trimmed();
    // Unchanged text is accepted without a signal, so leaving the field untouched does not raise
    // Changed.
    if (text == shown) return true;
    // Full-width digits typed through the input method count as digits.
    for (QChar& c : text)
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) c = QChar(u'0' + (c.unicode() - 0xFF10));
    bool ok = false;
    const int value = text.toInt(&ok);
    QString error;
    if (!ok)
        error = QStringLiteral(u"整数値を指定してください");
    else if (value < 1 || value > 72)
        error = QStringLiteral(u"フォントサイズは１～７２を指定してください");
    if (!error.isEmpty()) {
        m_accepting = true;  // the message box takes the focus away from the box
        UserPrompt().Error(error);
        m_accepting = false;
        Show();
        return false;
    }
    // The size is stored before Show, which draws from it, and before Changed, so that listeners
    // find the new value. Typed "１２" is stored as 12 and shown as "12".
    m_size = value;
    Show();
    emit Changed();
    return true;
}

bool TFontSizeSelector::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (Accept())
                if (QWidget* next = m_box->nextInFocusChain()) {
                    // Past the box's own line edit to the next control.
                    while (next && (next == m_box || next->isAncestorOf(m_box) || m_box->isAncestorOf(next)))
                        next = next->nextInFocusChain();
                    if (next) next->setFocus(Qt::TabFocusReason);
                }
            // Enter is consumed even when the text was refused; the focus then does not move on.
            // After a success, the focus change calls Accept again, which finds the text
            // unchanged.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && (watched == m_box || watched == m_box->lineEdit())) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // Opening the drop-down list also takes the focus, and half-typed text must not be judged
        // at that point.
        if (focus->reason() != Qt::PopupFocusReason) Accept();
    }
    return QObject::eventFilter(watched, event);
}
