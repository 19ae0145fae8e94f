#pragma once
// The property pages of the line kind: the stroke and the arrowheads ("  線種／矢印   ") and the
// two end points ("  始点／終点   "), on one hidden form, TLinePropPanels.

#include "pages/RectPanels.h"

class QSpinBox;
class TArrowProperty;
class TStEdProperty;

// The end points: "始点位置" and "終点位置", each "左から" and "上から". X values are held at the
// card's width, Y values at its height.
class TStEdPropEditor : public TShapePropEditor {
public:
    explicit TStEdPropEditor(QWidget* parent);
    void Refresh() override;

    TStEdProperty& StEd() const;

private:
    // Holds the point inside the card's extent.
    void Cap();

    TCoordEditor *m_startX, *m_startY, *m_endX, *m_endY;
};

// The arrowheads ("矢印設定"): "なし", "始点", "終点", "両方", "長さ(&L)" and "角度(&A)" … "度"
// (0 to 180); length and angle are enabled only with arrowheads.
class TArrowPropEditor : public TShapePropEditor {
public:
    explicit TArrowPropEditor(QWidget* parent);
    void Refresh() override;

    TArrowProperty& Arrow() const;

private:
    void UpdateEnabled();

    QButtonGroup* m_kind;
    TCoordEditor* m_length;
    QSpinBox* m_angle;
    QLabel* m_angleLabel;
};

// The hidden form of the line kind.
class TLinePropPanels : public TPropPanelForm {
public:
    TLinePropPanels();

    TLinePropEditor* LineEditor;
    TArrowPropEditor* ArrowEditor;
    TStEdPropEditor* StEdEditor;
};
