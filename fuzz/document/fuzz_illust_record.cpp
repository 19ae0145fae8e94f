// Illustration records on arbitrary bytes: up to four object records read one after another with
// one shared image list (so pictures referred to by index are read as a document section reads
// them). Whatever is read is drawn, and written back with one list stably: reading what was
// written and writing it again gives the same bytes.

#include "document/objects/DrawIllust.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"
#include "graphics/Illust.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QByteArray SaveSection(const std::vector<std::unique_ptr<TDrawObject>>& objects) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    TSharedImageList shared;
    for (const auto& o : objects) o->SaveToStream(w, shared);
    return bytes;
}

std::vector<std::unique_ptr<TDrawObject>> ReadSection(BinaryReader& r, size_t most) {
    std::vector<std::unique_ptr<TDrawObject>> objects;
    TSharedImageList shared;
    while (objects.size() < most && !r.AtEnd()) objects.push_back(ReadObject(r, shared));
    return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_illust_record";
        static char* argv[] = {name, nullptr};
        auto* a = new QGuiApplication(argc, argv);
        RegisterDrawObjKinds(DrawObjManager());
        SetImagePixelLimit(4'000'000);  // bounded work per input
        return a;
    }();
    (void)app;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<std::unique_ptr<TDrawObject>> objects;
    {
        BinaryReader r(input);
        TSharedImageList shared;
        try {
            while (objects.size() < 4 && !r.AtEnd()) objects.push_back(ReadObject(r, shared));
        } catch (const Exception&) {
            // the objects read before the bad record stand
        }
    }
    if (objects.empty()) return 0;

    QImage canvas(48, 32, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        for (const auto& o : objects)
            if (auto* illust = dynamic_cast<TDrawIllust*>(o.get()); illust && illust->IllustProperty().Image) {
                // A picture that does not decode was kept as a damaged one when it was read and
                // draws as a red cross: drawing never fails.
                illust->IllustProperty().Image->Draw(p, TRect{0, 0, 48, 32}, nullptr,
                                                     illust->IllustProperty().TransparentBack, TRect{0, 0, 48, 32},
                                                     TCanvasKind::Screen);
            }
    }

    // Undecodable text and damaged pictures are kept: whatever reads is written back.
    const QByteArray written = SaveSection(objects);
    BinaryReader again(written);
    const auto reread = ReadSection(again, objects.size());
    if (!again.AtEnd() || reread.size() != objects.size() || SaveSection(reread) != written) std::abort();
    // Pictures shared in the section are shared again.
    for (size_t i = 0; i < reread.size(); ++i)
        for (size_t k = i + 1; k < reread.size(); ++k) {
            auto* a = dynamic_cast<TDrawIllust*>(objects[i].get());
            auto* b = dynamic_cast<TDrawIllust*>(objects[k].get());
            auto* ra = dynamic_cast<TDrawIllust*>(reread[i].get());
            auto* rb = dynamic_cast<TDrawIllust*>(reread[k].get());
            if (a && b && a->IllustProperty().Image && a->IllustProperty().Image == b->IllustProperty().Image &&
                ra->IllustProperty().Image != rb->IllustProperty().Image)
                std::abort();
        }
    return 0;
}
