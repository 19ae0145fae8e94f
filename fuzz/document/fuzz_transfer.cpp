// The private clipboard formats from another process on arbitrary bytes: the first 16 bytes
// are the identity header, the rest the object stream. Reading either succeeds or refuses with
// the transfer's message; what is read writes back stably (read again, written again, the same
// bytes). The same bytes are also pasted as CP932 text.

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawIllust.h"
#include "document/transfer/OleTransferManager.h"
#include "graphics/HyperGraphic.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>

namespace {

QByteArray StreamOf(const std::vector<std::unique_ptr<TDrawObject>>& objects) {
    TDrawObjList list;
    for (const auto& o : objects) list.Add(o.get());
    return WriteObjectStream(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TOleTransferManager* manager = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_transfer";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        RegisterDrawObjKinds(DrawObjManager());
        SetImagePixelLimit(4'000'000);  // bounded work per input
        auto* m = new TOleTransferManager(QStringLiteral("VDR-CF"), QStringLiteral("VDR-CD"), QStringLiteral(u"モリバンテラ２"));
        m->RegisterProgramFlavors(&TDrawIllust::Class(), TDrawCharacter::Class());
        TOleTransferManager::Install(m);
        return m;
    }();
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-vdr-cf"), input.left(16));
    if (input.size() > 16) mime.setData(QStringLiteral("application/x-vdr-cd"), input.mid(16));
    mime.setData(QStringLiteral("text/plain;charset=Shift_JIS"), input);

    TTransferResult result;
    try {
        result = manager->ConvertOrThrow(mime, manager->FormatFlavor());
    } catch (const ETransferException&) {
    }
    if (!result.IsEmpty()) {
        QByteArray written;
        try {
            written = StreamOf(result.Objects);
        } catch (const Exception&) {
            written.clear();  // text that was no Shift-JIS holds U+FFFD, which a save refuses
        }
        if (!written.isEmpty() && StreamOf(ReadObjectStream(written)) != written) std::abort();
    }
    try {
        manager->ConvertOrThrow(mime, manager->TextFlavor());
    } catch (const ETransferException&) {
    }
    return 0;
}
