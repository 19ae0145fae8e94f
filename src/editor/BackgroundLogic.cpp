/*
 * Holds the decisions behind changing a card's background: a working copy taken from the card is
 * replaced or altered, and Apply hands it back only when it differs. Free functions build new
 * backgrounds from a colour, a loaded image or a file, giving null when there is no usable image.
 * The rest lists a folder's files through a table addressed by index and remembers the last folder
 * in the settings.
 */
#include "editor/BackgroundLogic.h"

#include "document/sheet/CardObject.h"
#include "foundation/Environ.h"
#include "foundation/Exceptions.h"
#include "foundation/UserPrompt.h"
#include "graphics/Illust.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

TBackSetLogic::TBackSetLogic(const TCardObject& card) : m_working(card.BackImage().Copy()) {
    card.GetDrawingSize(m_cardWidth, m_cardHeight);
}

// Fits the card into the panel less 6 pixels each way; the tighter direction sets the scale. Panel
// 206 by 106, card 100 by 100: full width 200 would need height 200, but only 100 is there, so the
// result is 100 by 100 at (53, 3). The 64-bit products keep large card sizes from overflowing.
QRect TBackSetLogic::PreviewRect(QSize panel, int32_t cardWidth, int32_t cardHeight) {
    const int64_t w = panel.width(), h = panel.height();
    if (cardWidth <= 0 || cardHeight <= 0 || w <= 6 || h <= 6) return {};
    const int64_t W = cardWidth, H = cardHeight;
    int64_t width, height;
    if (h - 6 < (w - 6) * H / W) {
        height = h - 6;
        width = (h - 6) * W / H;
    } else {
        width = w - 6;
        height = (w - 6) * H / W;
    }
    return QRect(static_cast<int>((w - width) / 2), static_cast<int>((h - height) / 2), static_cast<int>(width),
                 static_cast<int>(height));
}

bool TBackSetLogic::Read(IBackImagePicker& picker) {
    std::unique_ptr<TCardBackImage> chosen = picker.Execute();
    if (!chosen) return false;
    m_working = std::move(chosen);
    return true;
}

QString TBackSetLogic::SaveExtension() const {
    const auto& image = m_working->Image();
    return image && !image->IsEmpty() ? ImageTypeName(image->ImageType()) : QString();
}

QString TBackSetLogic::SaveFilter() const {
    const QString ext = SaveExtension();
    return ext + QStringLiteral(u"ﾌｧｲﾙ (*.") + ext + QStringLiteral(u");;すべてのﾌｧｲﾙ (*)");
}

bool TBackSetLogic::SaveImage(const QString& fileName) const {
    if (!SaveEnabled()) return false;
    try {
        m_working->Image()->SaveDataToFile(fileName);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TBackSetLogic::Apply(TCardObject& card) {
    // Comparing first means that an OK without a real change leaves the card alone.
    if (m_working->SameAs(card.BackImage())) return false;
    card.SetBackImage(m_working.get());
    return true;
}

TColor ToStoredColor(const QColor& color) { return RGBColor(color.red(), color.green(), color.blue()); }

std::unique_ptr<TCardBackImage> ColorBackground(const QColor& color) {
    auto background = std::make_unique<TCardBackImage>();
    background->SetColor(ToStoredColor(color));
    return background;
}

std::unique_ptr<TCardBackImage> ImageBackground(std::shared_ptr<TIllust> image) {
    if (!image || image->IsEmpty()) return nullptr;
    auto background = std::make_unique<TCardBackImage>();
    background->SetImage(std::move(image));
    return background;
}

std::unique_ptr<TCardBackImage> ImageBackground(const QString& fileName, IUserPrompt& prompt) {
    try {
        // The overload for loaded images does the rest, so a file that loads as an empty image
        // gives null without a prompt; only a thrown Exception is reported.
        return ImageBackground(TIllust::FromFile(fileName));
    } catch (const Exception& e) {
        prompt.Error(e.Message());
        return nullptr;
    }
}

namespace {
struct TFilterEntry {
    const char16_t* Name;
    const char* Mask;  // nullptr: the image-file rule
};
// The position in this table is the index FilterImageFiles takes, and BackFilterNames lists the
// names in the same order. Entry 0 is also the fallback for an index out of range.
constexpr TFilterEntry kFilters[] = {
    {u"画像ファイル", nullptr},           {u"JPEGﾌｧｲﾙ(*.JPG)", "*.JPG"}, {u"GIFﾌｧｲﾙ(*.GIF)", "*.GIF"},
    {u"BMPﾌｧｲﾙ(*.BMP)", "*.BMP"},         {u"WMFﾌｧｲﾙ(*.WMF)", "*.WMF"},  {u"EMFﾌｧｲﾙ(*.EMF)", "*.EMF"},
    {u"ｱｲｺﾝﾌｧｲﾙ(*.ICO)", "*.ICO"},        {u"TIFFﾌｧｲﾙ(*TIF)", "*.TIF"},  {u"すべてのファイル(*.*)", "*.*"},
};
const QString kOtherFolderKey = QStringLiteral("BackOtherFolder");
}  // namespace

QStringList BackFilterNames() {
    QStringList names;
    for (const TFilterEntry& f : kFilters) names << QString::fromUtf16(f.Name);
    return names;
}

QStringList FilterImageFiles(const QString& folder, int filterIndex) {
    if (filterIndex < 0 || filterIndex >= static_cast<int>(std::size(kFilters))) filterIndex = 0;
    static const QStringList imageSuffixes{"JPG", "WMF", "EMF", "BMP", "GIF", "ICO", "JPEG", "TIF"};
    // As a wildcard "*.*" would demand a dot, so it becomes "*" and a file named README passes
    // too. A null mask checks the suffix instead: photo.jpeg passes there but not under "*.JPG".
    const char* mask = kFilters[filterIndex].Mask;
    // Masks match regardless of case, as the file names of the picture folders always have.
    const QRegularExpression pattern(
        mask ? QRegularExpression::wildcardToRegularExpression(QString::fromLatin1(mask) == "*.*" ? "*" : mask)
             : QString(),
        QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : entries) {
        const bool keep = mask ? pattern.match(info.fileName()).hasMatch()
                               : info.fileName().contains('.') && imageSuffixes.contains(info.suffix().toUpper());
        if (keep) files << info.absoluteFilePath();
    }
    return files;
}

QString LastOtherFolder(TEnviron* environ) {
    QString folder;
    if (environ) {
        QSettings& settings = environ->Registry();
        settings.beginGroup(environ->GroupOf(QStringLiteral("Settings")));
        RegReadString(settings, kOtherFolderKey, folder);
        // The settings object belongs to the environment, so a group left open would prefix the
        // keys of later reads and writes.
        settings.endGroup();
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::currentPath();
    return folder;
}

void SetLastOtherFolder(TEnviron* environ, const QString& folder) {
    // An empty folder is not written, so it cannot replace the remembered one.
    if (!environ || folder.isEmpty()) return;
    QSettings& settings = environ->Registry();
    settings.beginGroup(environ->GroupOf(QStringLiteral("Settings")));
    settings.setValue(kOtherFolderKey, folder);
    settings.endGroup();
    environ->CommitWrites();
}
