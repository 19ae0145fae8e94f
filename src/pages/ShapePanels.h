#pragma once
// The property pages of the rectangle, ellipse, image and line kinds in the object settings
// dialog (RectPanels.h, LinePanels.h).

class TPropPanelRegistry;

// Registers the rectangle kind's form (position/size, filling/outline, rounding) and the line
// kind's form (stroke/arrows, end points) with the registry. Called once at start, before the
// dialog is made; a second call raises "TPropPanelRegistry.RegisterForm".
void RegisterShapePanelForms(TPropPanelRegistry& registry);
void RegisterShapePanelForms();
