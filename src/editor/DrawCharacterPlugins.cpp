/*
 * Supplies the popup menu of a text edit box through a replaceable provider held by a single
 * shared object. The default provider builds the menu once for a box, finds it again by object
 * name, and routes its items to the box's own editing methods. Item states are not tracked while
 * the menu is closed; they are worked out from the box each time it is about to open.
 */
#include "editor/DrawCharacterPlugins.h"

#include "editor/RichEdit.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

TDrawCharacterPlugins::TDrawCharacterPlugins()
    : m_editPopupMenu(std::make_shared<TDefaultDrawCharacterEditPopupMenu>()) {}

TDrawCharacterPlugins& TDrawCharacterPlugins::Instance() {
    static TDrawCharacterPlugins plugins;
    return plugins;
}

QMenu* TDefaultDrawCharacterEditPopupMenu::GetPopupMenu(TRichEdit& box) {
    const QString name = QStringLiteral("EditPopupMenu");
    // The object name serves as the cache key. Only direct children are searched, so a menu of a
    // nested widget is not mistaken for this one.
    if (auto* existing = box.findChild<QMenu*>(name, Qt::FindDirectChildrenOnly)) return existing;
    auto* menu = new QMenu(&box);
    menu->setObjectName(name);
    // Becomes null when the box is destroyed, which the handlers below test before they call it.
    QPointer<TRichEdit> target(&box);
    // The helper captures by reference because it is used only within this call. The handler
    // inside outlives the call and therefore copies target and action.
    auto item = [&](const char* objectName, const QString& caption, const char* shortcut, void (TRichEdit::*action)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(objectName));
        a->setShortcut(QKeySequence(QLatin1String(shortcut)));
        // The keys belong to the box; the menu only shows them.
        a->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(a, &QAction::triggered, menu, [target, action] {
            if (target) (target->*action)();
        });
    };
    item("CutItem", QStringLiteral(u"切り取り"), "Ctrl+X", &TRichEdit::Cut);
    item("CopyItem", QStringLiteral(u"コピー"), "Ctrl+C", &TRichEdit::Copy);
    item("PasteItem", QStringLiteral(u"貼り付け"), "Ctrl+V", &TRichEdit::Paste);
    item("DeleteItem", QStringLiteral(u"削除"), "Del", &TRichEdit::ClearSelection);
    menu->addSeparator();
    item("SelectAllItem", QStringLiteral(u"すべてを選択"), "Ctrl+A", &TRichEdit::SelectAll);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, target] {
        if (target) UpdateItems(*menu, *target);
    });
    return menu;
}

void TDefaultDrawCharacterEditPopupMenu::UpdateItems(QMenu& menu, const TRichEdit& box) {
    const bool selection = box.HasSelection();
    // Items are recognised by object name, not by caption. The separator and "SelectAllItem" match
    // no branch and keep their state.
    for (QAction* a : menu.actions()) {
        const QString n = a->objectName();
        if (n == QLatin1String("CutItem") || n == QLatin1String("CopyItem") || n == QLatin1String("DeleteItem"))
            a->setEnabled(selection);
        else if (n == QLatin1String("PasteItem"))
            a->setEnabled(box.CanPaste());
    }
}
