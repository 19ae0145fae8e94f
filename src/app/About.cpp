/*
 * Paints a picture entirely in code and shows it in a dialog of fixed size, above the version text
 * and an OK button. ProgramPicture scales the sheet and the lettering from the height it is given,
 * and the dialog asks for 340 by 192. The dialog's widgets are its children, so Qt deletes them
 * with it.
 */
#include "app/About.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

QPixmap ProgramPicture(int width, int height) {
    // A sheet of labels on a blue ground with the program's name: our own drawing.
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height);
    ground.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    ground.setColorAt(1, QColor(0x5b, 0x9b, 0xd5));
    p.fillRect(pixmap.rect(), ground);
    // The sheet's width follows the height, not the width: at 192 high it is 105.6 wide and ends
    // at x = 123.6.
    const QRectF sheet(18, 18, height * 0.55, height - 36);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 4, 4);
    p.setBrush(QColor(0xff, 0xd9, 0x66));
    // The 18 is three gaps of 6 across; the 24 is 6 above, 6 below and three gaps of 4 between
    // rows. At height 192 a label is 43.8 by 33.
    const qreal lw = (sheet.width() - 18) / 2, lh = (sheet.height() - 24) / 4;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) p.drawRoundedRect(QRectF(sheet.left() + 6 + c * (lw + 6), sheet.top() + 6 + r * (lh + 4), lw, lh), 3, 3);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("IPAPGothic"));
    title.setPixelSize(height / 6);
    title.setBold(true);
    p.setFont(title);
    const QRectF text(sheet.right() + 14, 0, width - sheet.right() - 20, height);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(u"モリバンテラ２"));
    QFont small(QStringLiteral("IPAPGothic"));
    small.setPixelSize(height / 14);
    p.setFont(small);
    // Only the top edge moves, so the centred line drops by half of height / 4: 24 pixels at
    // height 192.
    p.drawText(text.adjusted(0, height / 4, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(u"ラベル・名刺・はがき"));
    return pixmap;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ情報"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(ProgramPicture(340, 192));
    layout->addWidget(picture);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QApplication::applicationVersion()), this);
    version->setObjectName(QStringLiteral("Version"));
    layout->addWidget(version);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
