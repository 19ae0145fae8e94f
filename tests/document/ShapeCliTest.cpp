// The command-line tool renders a saved document holding the card with every filling,
// gradient, outline style, rounded corners and arrows, at 150 and 600 dpi.

#include "SheetFixtures.h"
#include "ShapeCard.h"

#include "document/sheet/CardObject.h"

#include <QProcess>

#include <gtest/gtest.h>

#ifdef MB_CLI_PATH

TEST_F(SheetTest, RenderCommandDrawsEveryShapeStyle) {
    // A paper of 100 × 65 mm with the one label of the card at (4.5, 5) mm.
    auto paper = std::make_unique<TFreePaperType>();
    paper->Group = QStringLiteral(u"テスト");
    paper->Name = QStringLiteral(u"図形見本");
    paper->Size = TCoordPoint(10000, 6500);
    paper->AddLabel(std::make_unique<TLabelType>(450, 500, 9100, 5500));
    auto sheet = MakeSheet(std::move(paper), true);  // a free paper is designed label by label
    ASSERT_EQ(sheet->FrontCards().Count(), 1);
    sheet->FrontCards().Items(0).AddObjects(MakeShapeCard());
    const QString doc = Path(QStringLiteral("shapes.vmd"));
    ASSERT_TRUE(sheet->SaveToFile(doc));

    const QByteArray keep = qgetenv("MB_RENDER_OUT");
    for (int dpi : {150, 600}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const QString png = keep.isEmpty() ? Path(QStringLiteral("shapes-%1.png").arg(dpi))
                                           : QString::fromLocal8Bit(keep) + QStringLiteral("/cli-shapes-%1dpi.png").arg(dpi);
        QProcess cli;
        cli.start(QStringLiteral(MB_CLI_PATH), {QStringLiteral("render"), doc, png, QStringLiteral("--dpi"), QString::number(dpi)});
        ASSERT_TRUE(cli.waitForFinished(60000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), static_cast<int>(std::nearbyint(100 * dpi / static_cast<double>(kMmPerInch))));
        ExpectShapeCard(image, dpi, TFloatPoint{4.5f, 5});
    }
}

#endif
