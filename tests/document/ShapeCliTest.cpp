// The command-line tool renders a saved document holding the card with every filling,
// gradient, outline style, rounded corners and arrows, at 150 and 600 dpi.

#include "SheetFixtures.h"
#include "ShapeCard.h"

#include "document/sheet/CardObject.h"

#include <QProcess>

#include <gtest/gtest.h>

#ifdef MB_CLI_PATH

TEST_F(SheetTest, RenderCommandDrawsEveryShapeStyle) {
    auto sheet = MakeSheet(SampleCardPaper(QStringLiteral(u"図形見本")), true);  // a free paper is designed label by label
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
