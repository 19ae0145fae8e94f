#pragma once
// The record-number box of the editor's tool bar: an edit box with up/down buttons showing the
// record the editor's drawing context stands on (counted from 1).

#include <QWidget>

class QLineEdit;
class QToolButton;

class TPutinRecNoEditor : public QWidget {
    Q_OBJECT
public:
    explicit TPutinRecNoEditor(QWidget* parent = nullptr);

    // hasMergeInfo: the sheet has merge information; byPages: the buttons step by sheets of
    // labelsPerSheet (sheet editor, fixed-layout paper, shared card design).
    void SetState(bool hasMergeInfo, qint64 recordCount, qint64 index, bool byPages = false, int labelsPerSheet = 1);
    qint64 Index() const { return m_index; }

signals:
    // The new record index chosen by the user.
    void RecordChanged(qint64 index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void change(qint64 index);
    void showIndex();

    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    bool m_hasInfo = false;
    qint64 m_count = 0;
    qint64 m_index = 0;
    bool m_byPages = false;
    int m_labels = 1;
};
