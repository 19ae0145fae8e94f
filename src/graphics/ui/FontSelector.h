#pragma once
// The two font selectors of the text property page: a drop-down list of the installed fonts
// and an editable list of font sizes in points. Each binds a combo box owned by the page and
// reports a change the user made through its Changed signal.

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;

class TFontNameSelector : public QObject {
    Q_OBJECT
public:
    // Fills box (made a non-editable drop-down list) with the font names.
    explicit TFontNameSelector(QComboBox* box);

    // The installed fonts without "@" faces, the documents' MS names first; built once.
    static const QStringList& FontNames();

    // Selects name; a name not in the list leaves the box empty.
    void SetFontName(const QString& name);
    QString GetFontName() const;
    // A disabled box shows the window-face colour, an enabled one the window colour.
    void SetEnabled(bool enabled);
    QComboBox* Box() const { return m_box; }

signals:
    void Changed();

private:
    QComboBox* m_box;
};

class TFontSizeSelector : public QObject {
    Q_OBJECT
public:
    // Makes box an editable list of the sizes 8 … 48.
    explicit TFontSizeSelector(QComboBox* box);

    // A size below 1 shows an empty box.
    void SetFontSize(int size);
    int GetFontSize() const { return m_size; }
    void SetEnabled(bool enabled);
    QComboBox* Box() const { return m_box; }

signals:
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the typed text: a new valid size fires Changed; anything else is reported and the
    // previous value put back. False when the text was refused.
    bool Accept();
    void Show();

    QComboBox* m_box;
    int m_size = 0;
    bool m_accepting = false;
};
