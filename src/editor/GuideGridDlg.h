#pragma once
// The grid dialog "グリッドの設定", the guide bar dialog "ｶﾞｲﾄﾞﾊﾞｰの設定" and the dialog of one
// guide bar "ガイドバー設定". The rules are in GuideGridLogic; these classes mirror them into
// their controls. The card editor calls the three Edit… functions.

#include "editor/GuideGridLogic.h"

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTabBar;
class TCoordEditor;

// True when closed with OK and something changed; the sheet's settings are then updated and
// the sheet is marked modified.
bool EditGrid(TSheetObject& sheet, QWidget* parent = nullptr);
// extent: the card's drawing size (Width, Height); origin: its inner corner (InnerX, InnerY).
// True when closed with OK (the sheet then holds the dialog's lists and snap choice).
bool EditGuides(TSheetObject& sheet, TCoordPoint extent, TCoordPoint origin, QWidget* parent = nullptr);
// The dialog of one guide, placed near screenPoint: edits a copy of guide, which gets the new
// position only on kGuideMoved. Answers a TGuideLineResult.
int EditGuideLine(QPoint screenPoint, TCoordValue& guide, int32_t extent, int32_t origin, QWidget* parent = nullptr);

class TGridSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGridSetDlg(QWidget* parent = nullptr);
    void Load(const TSheetObject& sheet);
    TGridSetLogic& Logic() { return m_logic; }

private:
    void radioChanged(TGridSetLogic::TSender sender);
    void updateControls();

    TGridSetLogic m_logic;
    QButtonGroup* m_disp;
    QButtonGroup* m_adjust;
    QButtonGroup* m_style;
    QGroupBox* m_styleBox;
    TCoordEditor* m_pitch;
    bool m_loading = false;
};

class TGuideSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGuideSetDlg(QWidget* parent = nullptr);
    void Load(const TSheetObject& sheet, TCoordPoint extent, TCoordPoint origin);
    TGuideSetLogic& Logic() { return m_logic; }
    TCoordEditor& Editor() { return *m_editor; }

protected:
    void done(int result) override;
    bool event(QEvent* event) override;

private:
    // Shows the logic's page, selection and value.
    void refresh();
    void postFocus();

    TGuideSetLogic m_logic;
    QTabBar* m_tabs;
    TCoordEditor* m_editor;
    QListWidget* m_list;
    QPushButton* m_delete;
    QCheckBox* m_adjust;
    bool m_refreshing = false;
};

class TGuideLineDlg : public QDialog {
    Q_OBJECT
public:
    TGuideLineDlg(int32_t guide, int32_t extent, int32_t origin, QWidget* parent = nullptr);
    TGuideLineLogic& Logic() { return m_logic; }
    TCoordEditor& Editor() { return *m_editor; }
    // The dialog's result as a TGuideLineResult.
    int GuideResult() const;

    static constexpr int kDeleteResult = 3;

private:
    TGuideLineLogic m_logic;
    TCoordEditor* m_editor;
};
