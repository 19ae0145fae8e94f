#pragma once
// The image selector the program uses until the illustration library supplies its own: a file
// chooser over the picture kinds the program reads (BMP, icon, JPEG, GIF, TIFF, WMF, EMF).

#include "document/objects/DrawIllustPlugins.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class TIllustFileSelector : public IIllustSelector {
public:
    explicit TIllustFileSelector(QWidget* parent = nullptr) : m_parent(parent) {}
    // Shows the chooser; a picture that cannot be read is reported through the user prompt and
    // answers none. The proportions are kept.
    std::optional<TIllustSelection> SelectIllust() override;
    // Reads a picture file for the selector (the chooser's part without the dialog).
    static std::optional<TIllustSelection> Load(const QString& fileName);
    // "画像ファイル (*.bmp …);;…"
    static QString Filter();

private:
    QPointer<QWidget> m_parent;
};

// Installs the file chooser as the image selector unless one is installed already.
void InstallIllustFileSelector(QWidget* parent = nullptr);
