#pragma once
// The merge item dialog as the merge objects' easy-click service: the card editor's "差込" tool
// and the option button of the "     差込     " page reach "差込項目選択" through it.

#include "merge/objects/DrawPutinPlugins.h"

class TPutinSelectEasyClick : public IFilterEasyClick {
public:
    // "差込項目選択" for a new object: a merge text or a merge barcode, none after Cancel.
    std::unique_ptr<TDrawRectShape> NewPutinObject(TPutinInfo* info) override;
    // The option page (four wizards) on the property's macro; OK puts the property in macro mode
    // with the wizard's lines.
    bool EditPutinOptions(TPutinProperty& property, TPutinInfo* info) override;
};

// Registers the program's one service with TDrawPutinPlugins; the program calls it at start.
void InstallPutinEasyClick();
