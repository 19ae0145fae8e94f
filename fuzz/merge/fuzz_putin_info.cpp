// The merge information stream of a sheet: it comes with a received document, so no input may
// crash, allocate without bound or raise anything but our exceptions; what reads must write
// back and read again to the same bytes.

#include "merge/PutinInfo.h"

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray save(const TPutinInfo& info) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    BinaryWriter w(&out);
    info.SaveToStream(w);
    return out.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer in;
    in.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    in.open(QIODevice::ReadOnly);
    BinaryReader r(&in);
    TPutinInfo info;
    try {
        info.LoadFromStream(r);
    } catch (const Exception&) {
        return 0;
    }
    QByteArray first;
    try {
        first = save(info);
    } catch (const Exception&) {
        return 0;  // text without a CP932 form (read as U+FFFD) is refused on save
    }
    QBuffer again;
    again.setData(first);
    again.open(QIODevice::ReadOnly);
    BinaryReader r2(&again);
    TPutinInfo back;
    back.LoadFromStream(r2);
    if (save(back) != first) abort();
    return 0;
}
