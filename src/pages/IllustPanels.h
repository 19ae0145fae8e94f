#pragma once
// The property page of the illustration kind, "   画像設定    ": the picture's kind and size,
// "画像の選択" (a new picture from the image selector), "縦横比を保持する" (re-fits the rectangle
// on the position/size page to the picture's proportions; turning it off puts back the
// rectangle from before the last re-fit), "背景色を透過にする" (shown when the picture can be
// transparent) and "ファイルに保存" (the picture's bytes to a file). One hidden form,
// TIllustPropPanels, holds the page; the dialog shows it with the position/size page.

#include "pages/RectPanels.h"

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class TIllustProperty;
class TPropPanelRegistry;

class TIllustPropEditor : public TShapePropEditor {
public:
    explicit TIllustPropEditor(QWidget* parent);
    void Refresh() override;

    TIllustProperty& Illust() const;

    // Asks the image selector of TDrawIllustPlugins for a picture and takes it.
    void SelectImage();
    // Re-fits the position/size page's rectangle to the picture (remembering the old one).
    void Refit();
    // Saves the picture's bytes to a file chosen by the user.
    void SaveToFile();

    // The save dialog: (suggested folder, default suffix, filter) → the chosen file name, or
    // empty. A QFileDialog unless a test puts its own.
    using TSaveFileChooser = std::function<QString(QWidget* parent, const QString& folder, const QString& suffix,
                                                   const QString& filter)>;
    static TSaveFileChooser& SaveFileChooser();

private:
    void KeepAspectToggled(bool on);
    void TransparentToggled(bool on);
    TRectPropEditor* PositionEditor() const;

    QLabel* m_kind;
    QLabel* m_size;
    QPushButton* m_select;
    QCheckBox* m_keepAspect;
    QCheckBox* m_transparent;
    QPushButton* m_save;
    std::optional<TCoordRect> m_beforeRefit;
};

class TIllustPropPanels : public TPropPanelForm {
public:
    TIllustPropPanels();
    TIllustPropEditor* IllustEditor;
};

// Registers the illustration kind's form; called once at start, before the dialog is made.
void RegisterIllustPanelForms(TPropPanelRegistry& registry);
void RegisterIllustPanelForms();
