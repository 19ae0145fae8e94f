/*
 * Lets the user pick a picture file and reads it into a TIllustSelection: SelectIllust shows the
 * dialog and hands the chosen name to Load, while InstallIllustFileSelector leaves a selector that
 * is already in place alone.
 */
#include "pages/IllustFileSelector.h"

#include "foundation/Environ.h"
#include "foundation/Exceptions.h"
#include "foundation/UserPrompt.h"
#include "graphics/Illust.h"

#include <QApplication>
#include <QFileDialog>

QString TIllustFileSelector::Filter() {
    return QStringLiteral(u"画像ファイル (*.bmp *.dib *.ico *.jpg *.jpeg *.jpe *.gif *.tif *.tiff *.wmf *.emf);;"
                          u"ビットマップ (*.bmp *.dib);;JPEG (*.jpg *.jpeg *.jpe);;GIF (*.gif);;TIFF (*.tif *.tiff);;"
                          u"アイコン (*.ico);;メタファイル (*.wmf *.emf);;すべてのﾌｧｲﾙ (*)");
}

std::optional<TIllustSelection> TIllustFileSelector::Load(const QString& fileName) {
    try {
        return TIllustSelection{TIllust::FromFile(fileName), true};
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
        return std::nullopt;
    }
}

std::optional<TIllustSelection> TIllustFileSelector::SelectIllust() {
    const QString folder = Environ() ? Environ()->GetUserIllustFolder() : QString();
    // The QPointer turns null when its widget is destroyed, so the dialog then falls back to the
    // active window instead of a dangling parent.
    QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    const QString fileName = QFileDialog::getOpenFileName(parent, QStringLiteral(u"画像の選択"), folder, Filter());
    // Cancelling gives an empty name and ends without a message.
    if (fileName.isEmpty()) return std::nullopt;
    return Load(fileName);
}

void InstallIllustFileSelector(QWidget* parent) {
    if (!TDrawIllustPlugins::Instance().Selector())
        TDrawIllustPlugins::Instance().SetSelector(std::make_shared<TIllustFileSelector>(parent));
}
