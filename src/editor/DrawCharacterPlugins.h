#pragma once
// The replaceable popup menu of the text edit boxes (the in-place editor and the text page).
// TDrawCharacterPlugins holds the provider for the program's life; the default provider gives
// "切り取り", "コピー", "貼り付け", "削除", a separator and "すべてを選択".

#include <QString>

#include <memory>

class QMenu;
class TRichEdit;

// Gives the popup menu of an edit box.
class IDrawCharacterEditPopupMenu {
public:
    virtual ~IDrawCharacterEditPopupMenu() = default;
    // The menu for box (a child of the box), or none for no menu.
    virtual QMenu* GetPopupMenu(TRichEdit& box) = 0;
};

class TDrawCharacterPlugins {
public:
    // Made on first use with the default provider; kept for the program's life.
    static TDrawCharacterPlugins& Instance();

    std::shared_ptr<IDrawCharacterEditPopupMenu> EditPopupMenu() const { return m_editPopupMenu; }
    void SetEditPopupMenu(std::shared_ptr<IDrawCharacterEditPopupMenu> provider) { m_editPopupMenu = std::move(provider); }

private:
    TDrawCharacterPlugins();
    std::shared_ptr<IDrawCharacterEditPopupMenu> m_editPopupMenu;
};

class TDefaultDrawCharacterEditPopupMenu : public IDrawCharacterEditPopupMenu {
public:
    // One menu per box ("EditPopupMenu", items "CutItem", "CopyItem", "PasteItem", "DeleteItem",
    // "SelectAllItem"), made on first use. When it opens, cut, copy and delete need a selection
    // and paste text on the clipboard.
    QMenu* GetPopupMenu(TRichEdit& box) override;
    // Enables the items as when the menu opens.
    static void UpdateItems(QMenu& menu, const TRichEdit& box);
};
