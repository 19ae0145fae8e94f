#pragma once
// The automatic input-method switch: widgets that take commands from the keyboard (the card
// editor) want the Japanese input method off, text fields want it available. The switch is
// the settings store's FEPControl; when it is off the program leaves the input method alone.

class QWidget;

enum class TImeMode {
    Close,  // input method off for this widget
    Open,   // input method available for this widget
};

// Applies the mode to the widget when the program-wide store's FEPControl is on (or when no
// store exists yet); otherwise the widget keeps the input method available.
void ApplyImeMode(QWidget& widget, TImeMode mode);
