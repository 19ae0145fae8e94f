/*
 * Registers two form factories under their panel names, one for the rectangle kind and one for the
 * line kind; a form is built when its factory runs, and the overload without a parameter uses
 * PropPanelRegistry().
 */
#include "pages/ShapePanels.h"

#include "pages/LinePanels.h"
#include "pages/RectPanels.h"
#include "editor/PropEditor.h"

void RegisterShapePanelForms(TPropPanelRegistry& registry) {
    registry.RegisterForm({QString::fromUtf16(kPanelFillLine), QString::fromUtf16(kPanelRound),
                           QString::fromUtf16(kPanelPositionSize)},
                          [] { return std::make_unique<TRectanglePropPanels>(); });
    registry.RegisterForm({QString::fromUtf16(kPanelLineArrow), QString::fromUtf16(kPanelStartEnd)},
                          [] { return std::make_unique<TLinePropPanels>(); });
}

void RegisterShapePanelForms() { RegisterShapePanelForms(PropPanelRegistry()); }
