/*
 * A record number box with up and down buttons. Typed text, on Enter or when the box loses focus,
 * and button steps are turned into an index by the putinrecno functions; change then stores it,
 * shows it and emits RecordChanged. SetState takes in the owner's values and only updates the
 * display, so a RecordChanged handler can call it without starting a loop.
 */
#include "merge/ui/PutinRecNoEditor.h"

#include "merge/PutinRecNo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpressionValidator>
#include <QToolButton>

TPutinRecNoEditor::TPutinRecNoEditor(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("RecNoEdit"));
    // The pattern also matches empty text, so Enter in an empty box still fires returnPressed and
    // reaches apply.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_edit->installEventFilter(this);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("UpBtn"));
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("DownBtn"));
    m_down->setArrowType(Qt::DownArrow);
    layout->addWidget(m_edit);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_edit, &QLineEdit::returnPressed, this, &TPutinRecNoEditor::apply);
    connect(m_up, &QToolButton::clicked, this,
            [this] { change(putinrecno::StepUp(m_index, m_count, m_byPages, m_labels)); });
    connect(m_down, &QToolButton::clicked, this,
            [this] { change(putinrecno::StepDown(m_index, m_byPages, m_labels)); });
    showIndex();
}

void TPutinRecNoEditor::SetState(bool hasMergeInfo, qint64 recordCount, qint64 index, bool byPages, int labelsPerSheet) {
    m_hasInfo = hasMergeInfo;
    m_count = recordCount;
    m_index = index;
    m_byPages = byPages;
    m_labels = labelsPerSheet;
    showIndex();
}

bool TPutinRecNoEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::FocusOut) apply();
    // The event is only observed and passed on, so the line edit still does its own focus
    // handling.
    return QWidget::eventFilter(watched, event);
}

void TPutinRecNoEditor::apply() {
    if (!m_edit->isEnabled()) return;
    change(putinrecno::ApplyText(m_edit->text(), m_index, m_count));
}

void TPutinRecNoEditor::change(qint64 index) {
    m_index = index;
    showIndex();
    emit RecordChanged(index);
}

void TPutinRecNoEditor::showIndex() {
    // Without merge information or with zero records there is nothing to step through, so all
    // three controls are off and apply does nothing.
    const bool enabled = m_hasInfo && m_count > 0;
    m_edit->setEnabled(enabled);
    m_up->setEnabled(enabled);
    m_down->setEnabled(enabled);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, palette().color(enabled ? QPalette::Base : QPalette::Button));
    m_edit->setPalette(pal);
    m_edit->setText(putinrecno::DisplayText(m_hasInfo, m_count, m_index));
}
