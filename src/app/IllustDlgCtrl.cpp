/*
 * Lists the picture files of a folder, spreads them over a fixed number of slots and registers or
 * deletes the selected file. Configure sets folder and flags and calls Refresh, which reads the
 * file list and calls ShowPage; that fills the slots, tells the view and starts a timer that loads
 * one thumbnail per tick. Configure has to come first, since there are no slots before it. Refresh
 * and ShowPage both stop the timer and drop the selection, so m_selected does not outlive the page
 * it was chosen on. The view learns of changes only through its callbacks.
 */
#include "app/IllustDlgCtrl.h"

#include "foundation/FileUtils.h"
#include "foundation/UserPrompt.h"
#include "graphics/Illust.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Serves as a marker and not as a wildcard: ListIllustFiles compares the mask with this text and
// then tests the extension with IsPictureExtension.
const QString kImageFilesMask = QStringLiteral(u"画像ファイル");

bool IsPictureExtension(const QString& fileName) {
    static const QStringList extensions = {QStringLiteral(".JPG"), QStringLiteral(".WMF"), QStringLiteral(".EMF"),
                                           QStringLiteral(".BMP"), QStringLiteral(".GIF"), QStringLiteral(".ICO"),
                                           QStringLiteral(".JPEG"), QStringLiteral(".TIF")};
    // The last dot counts, so "photo.old.jpg" is tested as ".JPG". A name without a dot is no
    // picture.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    return extensions.contains(fileName.mid(dot).toUpper());
}

// A registration name must stay a plain name inside the user folder.
bool IsPlainFileName(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) return false;
    // These two contain no separator but still name folders.
    return name != QStringLiteral(".") && name != QStringLiteral("..");
}

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    // A missing file has an empty canonical path, so without this test two missing files would
    // count as the same. Canonical paths also resolve links, so one file reached by two routes is
    // recognised.
    if (!fa.exists() || !fb.exists()) return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

}  // namespace

// The position in this list is the filter index used by the combo box and by m_filter. Entry 0 is
// the fallback for an index out of range.
const std::vector<TIllustFilter>& IllustFilters() {
    static const std::vector<TIllustFilter> filters = {
        {kImageFilesMask, kImageFilesMask},
        {QStringLiteral(u"JPEGﾌｧｲﾙ(*.JPG)"), QStringLiteral("*.JPG")},
        {QStringLiteral(u"GIFﾌｧｲﾙ(*.GIF)"), QStringLiteral("*.GIF")},
        {QStringLiteral(u"BMPﾌｧｲﾙ(*.BMP)"), QStringLiteral("*.BMP")},
        {QStringLiteral(u"WMFﾌｧｲﾙ(*.WMF)"), QStringLiteral("*.WMF")},
        {QStringLiteral(u"EMFﾌｧｲﾙ(*.EMF)"), QStringLiteral("*.EMF")},
        {QStringLiteral(u"ｱｲｺﾝﾌｧｲﾙ(*.ICO)"), QStringLiteral("*.ICO")},
        {QStringLiteral(u"TIFFﾌｧｲﾙ(*TIF)"), QStringLiteral("*.TIF")},
        {QStringLiteral(u"すべてのファイル(*.*)"), QStringLiteral("*.*")},
    };
    return filters;
}

// An empty mask applies no name test at all: every file that is not hidden is listed. That is the
// case for listings without idOther.
QStringList ListIllustFiles(const QString& folder, const QString& filterMask) {
    QStringList files;
    // QDir takes an empty path as the current directory, which would list unrelated files.
    if (folder.isEmpty()) return files;
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    QRegularExpression mask;
    const bool wildcard = !filterMask.isEmpty() && filterMask != kImageFilesMask;
    if (wildcard) {
        // "*.*" matches every name, with or without a dot, as it did on Windows.
        const QString pattern = filterMask == QStringLiteral("*.*") ? QStringLiteral("*") : filterMask;
        // The converted pattern is anchored at both ends, so "*.JPG" accepts "a.jpg" but not
        // "a.jpg.bak".
        mask = QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    }
    for (const QFileInfo& info : entries) {
        if (info.isHidden() || !info.isFile()) continue;
        const QString name = info.fileName();
        if (filterMask == kImageFilesMask && !IsPictureExtension(name)) continue;
        if (wildcard && !mask.match(name).hasMatch()) continue;
        files << JoinPath(folder, name);
    }
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        // The exact comparison breaks ties between names that differ only in case, such as "A.jpg"
        // and "a.jpg". Paging thus gets a fixed order, whatever order the folder was read in.
        return c != 0 ? c < 0 : a < b;
    });
    return files;
}

// Fits the picture into M by A pixels, keeping its proportions, first by height and then by width
// if that is too wide. On a 117 pixel button with names and a text height of 12, A = 85 and M =
// 81: a 400 × 300 picture would be 113 wide, so it becomes 81 × 61, while 300 × 400 becomes 64 ×
// 85. Small pictures are enlarged in the same way.
QSize ThumbnailSize(int w, int h, int W, int H, int textHeight, bool showName) {
    const int A = showName ? H - textHeight - 20 : H - 8;
    const int M = showName ? W - 36 : W - 4;
    if (w <= 0 || h <= 0 || A <= 0 || M <= 0) return QSize(1, 1);
    const long double x = static_cast<long double>(w) * A / h;
    if (x < M) return QSize(std::max(1L, std::lrint(static_cast<double>(x))), A);
    const long double y = static_cast<long double>(h) * M / w;
    // At least one pixel is kept for extreme shapes: 10000 × 10 would round to height 0, and an
    // image without height cannot be painted on.
    return QSize(M, std::max(1L, std::lrint(static_cast<double>(y))));
}

int ThumbnailTop(int bitmapHeight, int H, int textHeight, bool showName) {
    // Must be the same A as in ThumbnailSize, or the picture is off centre. In the example there,
    // a height of 61 gives (85 - 61) / 2 + 4 = 16.
    const int A = showName ? H - textHeight - 20 : H - 8;
    return (A - bitmapHeight) / 2 + 4;
}

// Measures through the callback, so it needs no font itself. At 10 pixels per character and
// maxWidth 45, "abcdef" splits into "abcd" and "ef". The rest goes to the second line uncut,
// however long it is.
TNameLines SplitName(const QString& name, int maxWidth, const std::function<int(const QString&)>& width) {
    TNameLines lines;
    if (width(name) < maxWidth) {
        lines.First = name;
        return lines;
    }
    // The longest beginning that fits, ending on a character boundary.
    int cut = 0;
    for (int i = 0; i < name.size();) {
        // Steps over a surrogate pair as one unit, so a character outside the basic plane is not
        // torn in two.
        const int next = i + (name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1);
        if (width(name.left(next)) > maxWidth) break;
        cut = i = next;
    }
    lines.First = name.left(cut);
    lines.Second = name.mid(cut);
    lines.TwoLines = true;
    return lines;
}

QImage BrokenThumbnail(QSize size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(0, 0, image.width() - 1, image.height() - 1);
    painter.drawLine(image.width() - 1, 0, 0, image.height() - 1);
    return image;
}

TIllustDlgControl::TIllustDlgControl(IIllustDlgView& view) : m_view(view) {
    // An interval of 0 fires whenever the event loop has no other work. Loading one picture per
    // tick keeps the dialog responsive, and the timer stops itself once no slot is waiting.
    m_timer.setInterval(0);
    m_timer.setSingleShot(false);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (!LoadNextThumbnail()) m_timer.stop();
    });
}

TIllustDlgControl::~TIllustDlgControl() { stopThumbnails(); }

void TIllustDlgControl::stopThumbnails() { m_timer.stop(); }

void TIllustDlgControl::SetFilterIndex(int index) {
    if (index < 0 || index >= int(IllustFilters().size())) index = 0;
    m_filter = index;
    // Before Configure there are no slots and the index is just stored. Configure does not reset
    // m_filter, so the choice carries over to later folders.
    if (!m_slots.empty()) Refresh();
}

void TIllustDlgControl::SetSubFolderIndex(int index) {
    m_subFolder = index;
    if (!m_slots.empty()) Refresh();
}

// The flags are checked before anything is changed, so a refused call leaves the previous listing
// intact. The view's PageChanged runs before this returns, so the view must be ready for the new
// slot count.
void TIllustDlgControl::Configure(const QString& folder, int slotCount, const QString& userFolder, int flags) {
    if ((flags & idOther) && (flags & idSubDir))
        throw EIllustDlgException(QStringLiteral(u"idOtherとidSubDirが一緒に指定されてる"));
    if ((flags & idUser) && (flags & idDelete))
        throw EIllustDlgException(QStringLiteral(u"idUserとidDeleteが一緒に指定されてる"));
    if ((flags & idUser) && userFolder.isEmpty())
        throw EIllustDlgException(QStringLiteral(u"idUserが指定されてるがUserDirectoryがない"));
    stopThumbnails();
    m_folder = folder;
    m_userFolder = userFolder;
    m_flags = flags;
    // There is always at least one slot, which the other methods use as the sign that Configure
    // has run.
    m_slots.assign(std::max(1, slotCount), TThumbSlot{});
    m_scroll = TIllustScroll{};
    m_scroll.Page = int(m_slots.size());
    m_subFolders.clear();
    m_subFolder = 0;
    if (flags & idSubDir) {
        m_subFolders = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    }
    Refresh();
}

QString TIllustDlgControl::listFolder() const {
    if ((m_flags & idSubDir) && m_subFolder >= 0 && m_subFolder < m_subFolders.size())
        return JoinPath(m_folder, m_subFolders.at(m_subFolder));
    return m_folder;
}

void TIllustDlgControl::Refresh() {
    stopThumbnails();
    m_selected.clear();
    const QString mask = (m_flags & idOther) ? IllustFilters().at(m_filter).Mask : QString();
    // When subfolders were asked for and none exist, the list stays empty and does not fall back
    // to the files of the parent folder.
    m_files = ((m_flags & idSubDir) && m_subFolders.isEmpty()) ? QStringList() : ListIllustFiles(listFolder(), mask);
    const int n = int(m_slots.size());
    m_scroll.Visible = m_files.size() > n;
    // The highest position still fills every slot: 20 files on 8 slots give 12, so the last page
    // shows files 12 to 19. If everything fits, 0 is the only position.
    m_scroll.Maximum = m_scroll.Visible ? int(m_files.size()) - n : 0;
    m_scroll.Page = n;
    ShowPage(0);
}

void TIllustDlgControl::ShowPage(int position) {
    stopThumbnails();
    m_selected.clear();
    m_scroll.Position = std::clamp(position, 0, m_scroll.Maximum);
    for (int i = 0; i < int(m_slots.size()); ++i) {
        TThumbSlot& slot = m_slots[size_t(i)];
        slot = TThumbSlot{};
        // Slots past the end of the list keep the fresh default state: 5 files on 8 slots leave
        // the last three without a file.
        const int index = m_scroll.Position + i;
        if (index < m_files.size()) {
            slot.File = m_files.at(index);
            slot.Visible = true;
        }
    }
    // The view gets the page before any thumbnail is loaded, and the pictures follow one by one
    // through SlotChanged. It must also update its action buttons here, since the selection was
    // cleared without a ButtonsChanged call.
    m_view.PageChanged();
    if (ThumbnailsPending()) m_timer.start();
}

bool TIllustDlgControl::ThumbnailsPending() const {
    // Must be the same condition that LoadNextThumbnail searches by, or the timer would start with
    // nothing to do or leave slots unloaded.
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [](const TThumbSlot& s) { return s.Visible && !s.File.isEmpty() && !s.Done; });
}

// Handles the first waiting slot and returns true even if its picture was broken; false means that
// nothing was waiting.
bool TIllustDlgControl::LoadNextThumbnail() {
    auto it = std::find_if(m_slots.begin(), m_slots.end(),
                           [](const TThumbSlot& s) { return s.Visible && !s.File.isEmpty() && !s.Done; });
    if (it == m_slots.end()) return false;
    TThumbSlot& slot = *it;
    // Set before loading, so a file that fails is not tried again on every tick.
    slot.Done = true;
    try {
        std::shared_ptr<TIllust> illust = TIllust::FromFile(slot.File);
        if (illust->Width() <= 0 || illust->Height() <= 0) throw Exception(QStringLiteral("empty"));
        const QSize size = m_sizer ? m_sizer(illust->Width(), illust->Height()) : QSize(illust->Width(), illust->Height());
        QImage thumb(size, QImage::Format_RGB32);
        // A new QImage has undefined contents; white also shows through where the picture draws
        // nothing.
        thumb.fill(Qt::white);
        {
            // The inner block ends the painter before the image is copied into the slot.
            QPainter painter(&thumb);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const TRect dest{0, 0, size.width(), size.height()};
            illust->Draw(painter, dest, nullptr, false, dest, TCanvasKind::Screen);
        }
        slot.Thumbnail = thumb;
        slot.Enabled = true;
    } catch (const std::exception&) {
        // Unreadable: a red cross, never selectable.
        slot.Thumbnail = BrokenThumbnail(m_sizer ? m_sizer(1, 1) : QSize(1, 1));
        slot.Broken = true;
        slot.Enabled = false;
    }
    m_view.SlotChanged(int(it - m_slots.begin()));
    return true;
}

// An index outside the slots clears the selection. A slot that is hidden, not yet loaded, broken
// or already down is ignored, and the selection stays.
void TIllustDlgControl::PressSlot(int index) {
    if (index < 0 || index >= int(m_slots.size())) {
        SelectFile(QString());
        return;
    }
    const TThumbSlot& slot = m_slots[size_t(index)];
    if (!slot.Visible || !slot.Enabled || slot.Down) return;
    SelectFile(slot.File);
}

void TIllustDlgControl::SelectFile(const QString& path) {
    m_selected = path;
    for (int i = 0; i < int(m_slots.size()); ++i) {
        TThumbSlot& slot = m_slots[size_t(i)];
        const bool down = !path.isEmpty() && slot.File == path && slot.Visible;
        // Only slots whose state really changes are reported, so a new choice repaints the old and
        // the new button and not the whole page.
        if (slot.Down != down) {
            slot.Down = down;
            m_view.SlotChanged(i);
        }
    }
    m_view.ButtonsChanged();
}

// Reads the file afresh, as the slots keep only the small thumbnails. Null means that nothing was
// selected or that reading failed, and in the second case the user has already seen the message.
std::shared_ptr<TIllust> TIllustDlgControl::GetSelectedIllust() const {
    if (m_selected.isEmpty()) return nullptr;
    try {
        return TIllust::FromFile(m_selected);
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
    } catch (const std::exception& e) {
        UserPrompt().Error(QString::fromUtf8(e.what()));
    }
    return nullptr;
}

void TIllustDlgControl::RegisterSelected() {
    if (m_selected.isEmpty() || m_userFolder.isEmpty()) return;
    QString name = QFileInfo(m_selected).fileName();
    QString target = JoinPath(m_userFolder, name);
    // The user folder seen through another page: the file is its own registration.
    if (SameFile(m_selected, target)) {
        UserPrompt().Error(QStringLiteral(u"「") + name + QStringLiteral(u"」はユーザー登録されている画像そのものです"));
        return;
    }
    // Only chooses the wording of the final message.
    bool overwrite = false;
    if (QFileInfo::exists(target)) {
        const TPromptAnswer answer = UserPrompt().YesNoCancel(
            QStringLiteral(u"「") + name + QStringLiteral(u"」は既に登録されています\r上書きしますか？\r"
                                                       u"いいえを押すと名前を変更して登録します"));
        if (answer == TPromptAnswer::Cancel) return;
        if (answer == TPromptAnswer::Yes) {
            overwrite = true;
        } else {
            const QString prompt = QStringLiteral(u"現在のファイル名：[") + name + QStringLiteral(u"]");
            QString caption = QStringLiteral(u"登録用のファイル名を入力してください");
            // Asks until the name is plain and still free, or the user cancels. A taken name is
            // reported in the caption of the next prompt, and the original name is proposed again
            // because name changes only on success.
            for (;;) {
                const std::optional<QString> typed = m_view.InputName(caption, prompt, name);
                if (!typed) return;
                if (!IsPlainFileName(*typed)) {
                    UserPrompt().Error(QStringLiteral(u"「") + *typed +
                                       QStringLiteral(u"」はファイル名に使えません\r"
                                                      u"フォルダーの区切り（/ \\）や「..」を含まない名前を入力してください"));
                    continue;
                }
                const QString path = JoinPath(m_userFolder, *typed);
                if (QFileInfo::exists(path)) {
                    caption = QStringLiteral(u"「") + *typed + QStringLiteral(u"」は既に登録されています");
                    continue;
                }
                name = *typed;
                target = path;
                break;
            }
        }
    }
    try {
        // Creates the user folder with any missing parents; an existing folder is no error.
        QDir().mkpath(m_userFolder);
        CopyFileData(m_selected, target, true);
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
        return;
    }
    UserPrompt().Information(QStringLiteral(u"「") + name +
                             (overwrite ? QStringLiteral(u"」を上書きして登録しました") : QStringLiteral(u"」を登録しました")));
}

void TIllustDlgControl::DeleteSelected() {
    if (m_selected.isEmpty()) return;
    const QString name = QFileInfo(m_selected).fileName();
    if (UserPrompt().YesNo(name + QStringLiteral(u"を削除します\rよろしいですか？")) != TPromptAnswer::Yes) return;
    // Refresh reads the folder again, clears the selection and goes back to the first page. If
    // removal fails, list and selection stay as they were.
    if (QFile::remove(m_selected))
        Refresh();
    else
        UserPrompt().Error(QStringLiteral(u"削除エラー"));
}
