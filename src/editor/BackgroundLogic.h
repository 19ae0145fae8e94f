#pragma once
// The rules of the background dialog ("ラベル柄設定") and of its picker ("画像一覧") without
// widgets: the working copy of the card's background, what the controls show, the one undoable
// change on OK, saving the image's own bytes, the colour samples, the other folder's file filter
// and the remembered other folder.

#include "document/sheet/CardBackImage.h"
#include "graphics/Color.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class IUserPrompt;
class TCardObject;
class TEnviron;
class TIllust;

// What "読込(&R)" asks for a new background: the picker dialog, or a stand-in in tests.
class IBackImagePicker {
public:
    virtual ~IBackImagePicker() = default;
    // A new background, or none when the user chose nothing.
    virtual std::unique_ptr<TCardBackImage> Execute() = 0;
};

class TBackSetLogic {
public:
    // Works on a copy of the card's background; the card's drawing size gives the preview's
    // proportions.
    explicit TBackSetLogic(const TCardObject& card);

    // The preview inside a panel: the card's proportions, 3 pixels of frame on each side,
    // centred. An empty card size or panel gives an empty rectangle.
    static QRect PreviewRect(QSize panel, int32_t cardWidth, int32_t cardHeight);
    QRect PreviewRect(QSize panel) const { return PreviewRect(panel, m_cardWidth, m_cardHeight); }

    const TCardBackImage& Working() const { return *m_working; }

    bool PreviewVisible() const { return m_working->Kind() != TCardBackImage::kNone; }
    bool DeleteEnabled() const { return PreviewVisible(); }
    bool NoPrintEnabled() const { return PreviewVisible(); }
    bool NoPrintChecked() const { return PreviewVisible() && !m_working->PrintBackground; }
    bool SaveEnabled() const { return m_working->Kind() == TCardBackImage::kImage && m_working->Image(); }

    // "読込(&R)": the picker's answer replaces the working copy; none leaves it as it was.
    bool Read(IBackImagePicker& picker);
    // "削除(&D)".
    void Delete() { m_working->Clear(); }
    // "印刷しない".
    void SetNoPrint(bool noPrint) { m_working->PrintBackground = !noPrint; }

    // "画像保存(&S)": the type name of the image ("JPG" …), and the save dialog's filter.
    QString SaveExtension() const;
    QString SaveFilter() const;
    // Writes the image's own bytes; false when there is no image or writing fails.
    bool SaveImage(const QString& fileName) const;

    // OK: when the working copy is not the same as the card's background, hands it to the card
    // as one undoable step. Answers whether the card changed.
    bool Apply(TCardObject& card);

private:
    std::unique_ptr<TCardBackImage> m_working;
    int32_t m_cardWidth = 0;
    int32_t m_cardHeight = 0;
};

// The picker's colour samples, left to right.
inline constexpr std::array<QRgb, 8> kBackColorSamples{
    qRgb(255, 210, 210), qRgb(208, 255, 255), qRgb(183, 255, 219), qRgb(182, 221, 254),
    qRgb(255, 255, 204), qRgb(255, 210, 245), qRgb(229, 229, 229), qRgb(0, 0, 0)};

// The stored colour of a QColor (0x00BBGGRR).
TColor ToStoredColor(const QColor& color);

// A new printed background of the colour.
std::unique_ptr<TCardBackImage> ColorBackground(const QColor& color);
// A new printed background of the image file. A file that cannot be read is reported through
// the prompt and answers none, so that the card keeps the background it has.
std::unique_ptr<TCardBackImage> ImageBackground(const QString& fileName, IUserPrompt& prompt);
// A new printed background of an image already loaded (library, scanner); none for no image.
std::unique_ptr<TCardBackImage> ImageBackground(std::shared_ptr<TIllust> image);

// The other folder's file-type filter: descriptions in list order, "画像ファイル" first.
QStringList BackFilterNames();
// The plain files of folder that the filter entry lets through, sorted by name.
QStringList FilterImageFiles(const QString& folder, int filterIndex);

// The folder the other-folder tab opened last ("BackOtherFolder" in the settings); the current
// folder when none is stored or the stored one no longer exists.
QString LastOtherFolder(TEnviron* environ);
void SetLastOtherFolder(TEnviron* environ, const QString& folder);
