#pragma once
// Applying a stored window placement to a window and taking it back.

class QWidget;
class TEnvWindowSetting;

// Positions and sizes the window from Placement (width = right − left, height = bottom − top)
// and maximises it when Maximized.
void ApplyWindowSetting(const TEnvWindowSetting& setting, QWidget& window);
// Maximized := the window is maximised; Placement := its normal (restored) geometry, or its
// current geometry when it has never been shown in the normal state.
void TakeWindowSetting(TEnvWindowSetting& setting, const QWidget& window);
