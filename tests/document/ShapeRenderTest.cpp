// The card with every filling, outline, corner and arrow, stored as object records, read back,
// recorded once as a printed card is and played back at 150 and 600 dpi. MB_RENDER_OUT=<folder>
// keeps the pages as PNG files for looking at them.

#include "ShapeCard.h"
#include "ShapeTestUtil.h"
#include "TestKinds.h"

#include "document/objects/DrawingContext.h"

#include <gtest/gtest.h>

#include <QDir>

using ShapeRender = RegistryTest;

TEST_F(ShapeRender, EveryFillingOutlineCornerAndArrowAt150And600Dpi) {
    constexpr TFloatPoint offset{2, 2};  // the card's top-left on the page
    QByteArray bytes;
    {
        BinaryWriter w(&bytes);
        TSharedImageList shared;
        for (const auto& object : MakeShapeCard()) object->SaveToStream(w, shared);
    }
    TGraphicsRecorder recorder;
    BinaryReader r(bytes);
    TSharedImageList shared;
    TDrawingContext context;
    recorder.pushClipArea({offset.X, offset.Y, offset.X + 91, offset.Y + 55});
    int count = 0;
    for (; !r.AtEnd(); ++count) ReadObject(r, shared)->PrintOn(recorder, offset, context);
    recorder.popClipArea();
    EXPECT_EQ(count, kShapeCardObjects);

    for (int dpi : {150, 600}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        TDpiImage px(95, 59, dpi);
        px.Canvas->SetIsPrinter(true);
        recorder.playBack(*px.Canvas, px.Scale(), nullptr, TFloatPoint{});
        px.Done();
        if (const QByteArray out = qgetenv("MB_RENDER_OUT"); !out.isEmpty())
            px.Image.save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("shapes-%1dpi.png").arg(dpi)));
        ExpectShapeCard(px.Image, dpi, offset);
    }
}
