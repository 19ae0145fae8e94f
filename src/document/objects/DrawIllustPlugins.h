#pragma once
// TDrawIllustPlugins holds the image selector for the program's life: what the illustration
// creator and the "画像設定" page ask for a new picture. The illustration library supplies it at
// start; until it does, the program installs a plain file chooser (pages). Without a selector,
// creating an illustration by dragging does nothing.

#include <memory>
#include <optional>

class TIllust;

// The answer of an image selector: a picture and whether the object keeps its proportions.
struct TIllustSelection {
    std::shared_ptr<TIllust> Image;
    bool KeepAspect = true;
};

class IIllustSelector {
public:
    virtual ~IIllustSelector() = default;
    // Asks the user for a picture; none when the user chose nothing (the selector has told the
    // user of a picture it could not read).
    virtual std::optional<TIllustSelection> SelectIllust() = 0;
};

class TDrawIllustPlugins {
public:
    static TDrawIllustPlugins& Instance();

    IIllustSelector* Selector() const { return m_selector.get(); }
    void SetSelector(std::shared_ptr<IIllustSelector> selector) { m_selector = std::move(selector); }

private:
    TDrawIllustPlugins() = default;
    std::shared_ptr<IIllustSelector> m_selector;
};
