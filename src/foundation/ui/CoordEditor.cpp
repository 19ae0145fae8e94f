#include "foundation/ui/CoordEditor.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// The edit box: forwards key presses, turns Enter into a move to the next control and
// validates when the focus moves elsewhere in the window.
class TCoordEdit : public QLineEdit {
public:
    TCoordEdit(QWidget* parent, TCoordEditor* editor) : QLineEdit(parent), m_editor(editor) {}
    void Detach() { m_editor = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        int key = e->key();
        if (m_editor && !m_editor->keyDown(key, e->modifiers())) {
            e->accept();
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Swallowed, so that a dialog's default button does not fire.
            e->accept();
            focusNextPrevChild(true);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        // A window that loses activation (another window, a message box, a menu) is not a
        // move to another control.
        const Qt::FocusReason r = e->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason) return;
        if (m_editor) m_editor->focusLost();
    }

private:
    TCoordEditor* m_editor;
};

// Two stacked arrow buttons that repeat while held and never take the focus.
class TSpinButton : public QWidget {
public:
    explicit TSpinButton(QWidget* parent) : QWidget(parent) {
        m_up = makeButton(QStringLiteral("SpinUp"), Qt::UpArrow);
        m_down = makeButton(QStringLiteral("SpinDown"), Qt::DownArrow);
    }
    QToolButton* Up() const { return m_up; }
    QToolButton* Down() const { return m_down; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int h = height() / 2;
        m_up->setGeometry(0, 0, width(), h);
        m_down->setGeometry(0, h, width(), height() - h);
    }

private:
    QToolButton* makeButton(const QString& name, Qt::ArrowType arrow) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(6, 6));
        return b;
    }

    QToolButton* m_up;
    QToolButton* m_down;
};

TCoordEditor::TCoordEditor(QWidget* panel, uint32_t options)
    : QObject(panel), m_panel(panel), m_logic(*this, options) {
    if (auto* frame = qobject_cast<QFrame*>(panel)) frame->setFrameShape(QFrame::NoFrame);

    m_edit = new TCoordEdit(panel, this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->setMaxLength(kMaxLength);
    // Lengths are typed in half-width characters: no input method in this box.
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Button));
    m_edit->setPalette(pal);

    m_spin = new TSpinButton(panel);
    m_spin->setObjectName(QStringLiteral("Spin"));
    connect(m_spin->Up(), &QToolButton::clicked, this, [this] { m_logic.StepUp(); });
    connect(m_spin->Down(), &QToolButton::clicked, this, [this] { m_logic.StepDown(); });

    m_label = new QLabel(QStringLiteral("mm"), panel);
    m_label->setObjectName(QStringLiteral("UnitLabel"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The place of the controls does not move when the label is emptied.
    m_labelWidth = m_label->sizeHint().width();

    // Entering the panel puts the focus in the edit box.
    panel->setFocusProxy(m_edit);
    panel->installEventFilter(this);

    m_logic.OnChange = [this] {
        if (OnChange) OnChange(*this);
    };
    m_logic.SetValue(nullptr);
    layoutControls();
}

TCoordEditor::~TCoordEditor() {
    if (m_edit) m_edit->Detach();
}

QLineEdit* TCoordEditor::Edit() const { return m_edit.data(); }

QWidget* TCoordEditor::Spin() const { return m_spin.data(); }

QLabel* TCoordEditor::UnitLabel() const { return m_label.data(); }

bool TCoordEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::Resize) layoutControls();
    return QObject::eventFilter(watched, event);
}

void TCoordEditor::layoutControls() {
    if (!m_edit || !m_spin || !m_label) return;
    const int pw = m_panel->width(), ph = m_panel->height();
    const int eh = m_edit->sizeHint().height();
    const int top = (ph - eh) / 2;
    const int sw = eh / 2;
    const int lh = m_label->sizeHint().height();
    const int labelLeft = pw - m_labelWidth;
    m_label->setGeometry(labelLeft, (ph - lh) / 2, m_labelWidth, lh);
    const int spinLeft = labelLeft - sw - 2;
    m_spin->setGeometry(spinLeft, top, sw, eh);
    m_edit->setGeometry(0, top, std::max(0, spinLeft - 2), eh);
}

QString TCoordEditor::EditText() const { return m_edit ? m_edit->text() : QString(); }

void TCoordEditor::SetEditText(const QString& text) {
    if (m_edit) m_edit->setText(text);
}

void TCoordEditor::SetControlsEnabled(bool enabled) {
    if (m_edit) m_edit->setEnabled(enabled);
    if (m_spin) m_spin->setEnabled(enabled);
}

void TCoordEditor::SetUnitLabel(const QString& caption, bool visible) {
    if (!m_label) return;
    m_label->setText(caption);
    m_label->setVisible(visible);
}

void TCoordEditor::FocusEdit() {
    if (m_edit && !m_edit->hasFocus()) m_edit->setFocus(Qt::OtherFocusReason);
}

bool TCoordEditor::keyDown(int& key, Qt::KeyboardModifiers modifiers) {
    if (OnKeyDown) OnKeyDown(*this, key, modifiers);
    return key != 0;
}

void TCoordEditor::focusLost() { m_logic.Validate(); }
