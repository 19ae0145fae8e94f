/*
 * Turns a widget's input method off only when automatic switching applies and the mode is not
 * Open.
 */
#include "foundation/ui/FEPControl.h"

#include "foundation/Environ.h"

#include <QWidget>

void ApplyImeMode(QWidget& widget, TImeMode mode) {
    const TEnviron* store = Environ();
    const bool automatic = store == nullptr || store->FEPControl;
    const bool enabled = !automatic || mode == TImeMode::Open;
    widget.setAttribute(Qt::WA_InputMethodEnabled, enabled);
}
