// The inputs that once broke the object-record fuzz targets (fuzz/document/regressions), replayed
// through the path each target takes: the record is read, written back and read again to the
// same bytes, and drawn. Under the sanitizer build the drawing traps what the fuzzer found (the
// glyph offset overflow of far-off text).

#include "ShapeTestUtil.h"
#include "common/TestUtil.h"
#include "TestKinds.h"

#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawingContext.h"
#include "graphics/FontAlias.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TRegression {
    QString name;
    QByteArray record;  // the whole object record
};

std::vector<TRegression> Regressions(const char* folder, const QByteArray& prefix) {
    std::vector<TRegression> out;
    const QDir dir(QStringLiteral(MB_TEST_SOURCE_DIR "/../../fuzz/document/regressions/") + QLatin1String(folder));
    for (const QFileInfo& f : dir.entryInfoList({u"*.bin"_s}, QDir::Files, QDir::Name)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly)) out.push_back({f.fileName(), prefix + file.readAll()});
    }
    return out;
}

using FuzzRegressions = RegistryTest;

}  // namespace

TEST_F(FuzzRegressions, EveryInputReadsSavesStablyAndDraws) {
    SetUpFonts();
    std::vector<TRegression> inputs = Regressions("text_record", QByteArray("\x02\x00", 2));
    ASSERT_GE(inputs.size(), 7u) << "the text-record inputs";
    const size_t textInputs = inputs.size();
    for (TRegression& r : Regressions("shape_record", {})) inputs.push_back(std::move(r));
    ASSERT_GE(inputs.size(), textInputs + 2) << "the shape-record inputs";

    // The fonts the text target draws under: the record's own name mapped onto one of these.
    const QString fonts[] = {u"ＭＳ ゴシック"_s, u"ＭＳ 明朝"_s, u"DejaVu Sans"_s, u"OCR-B"_s, u"@ＭＳ ゴシック"_s, u"No Such Font"_s};
    for (const TRegression& input : inputs) {
        SCOPED_TRACE(input.name.toStdString());
        std::unique_ptr<TDrawObject> object;
        int64_t trailing = 0;  // a fuzz input may go on after its record
        ASSERT_NO_THROW(object = ReadObjectBytes(input.record, &trailing));
        const QByteArray written = SaveObjectBytes(*object);
        const auto reread = ReadObjectBytes(written);
        EXPECT_EQ(ToHex(SaveObjectBytes(*reread)), ToHex(written));

        auto* text = dynamic_cast<TDrawCharacter*>(object.get());
        ASSERT_TRUE(text);
        for (const QString& font : fonts) {
            text->CharProperty().FontName = font;
            TDpiImage image(91, 55, 96);
            TCanvasWrapper output(*image.Canvas, TRect{0, 0, image.Image.width(), image.Image.height()}, image.Scale(), nullptr);
            TDrawingContext context;
            EXPECT_NO_THROW(text->PrintOn(output, TFloatPoint{0, 0}, context)) << font.toStdString();
        }
    }
}
