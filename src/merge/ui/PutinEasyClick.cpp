/*
 * Connects the merge objects' easy-click service to the merge item dialogs, parented to whichever
 * window is active, and registers one static instance of it.
 */
#include "merge/ui/PutinEasyClick.h"

#include "document/objects/DrawRectShape.h"
#include "merge/objects/PutinProperty.h"
#include "merge/ui/PutinSelectDlg.h"

#include <QApplication>

std::unique_ptr<TDrawRectShape> TPutinSelectEasyClick::NewPutinObject(TPutinInfo* info) {
    std::unique_ptr<TDrawObject> object = ExecuteMergeItemSelection(info, QApplication::activeWindow());
    // Ownership moves only after the cast succeeds; on null or another type, object still frees
    // what it holds.
    auto* shape = dynamic_cast<TDrawRectShape*>(object.get());
    if (!shape) return nullptr;
    object.release();
    return std::unique_ptr<TDrawRectShape>(shape);
}

bool TPutinSelectEasyClick::EditPutinOptions(TPutinProperty& property, TPutinInfo* info) {
    QStringList macro = property.macro;
    if (!ExecuteMergeOptions(info, macro, QApplication::activeWindow())) return false;
    property.useMacro = true;
    property.macro = macro;
    return true;
}

void InstallPutinEasyClick() {
    static TPutinSelectEasyClick service;
    TDrawPutinPlugins::Instance().SetEasyClick(&service);
}
