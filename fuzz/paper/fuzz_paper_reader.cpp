// libFuzzer target for the paper definition file reader, binary and text form.
//
// The first byte chooses how the rest is read: with the program's header ("VDR-PP", 100),
// with no expected header, or as one paper record (the form embedded in documents). Anything
// that reads must write back and read again as the same papers, and every label's geometry
// must be computable.

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"
#include "paper/PaperDef.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void exercise(const TPaperType& p) {
    const int n = p.LabelCount();
    // Free papers compare every label with every other: keep the work bounded.
    const int limit = n > 64 ? 64 : n;
    TLabelGeometry g;
    for (int i = 0; i < limit; ++i) {
        p.GetLabelGeometry(i, kPaperTurned, g, 150, true);
        p.GetLabelGeometry(i, kPaperUpright, g, 0, false);
    }
    (void)p.GetMinimumMargin();
    if (auto* f = dynamic_cast<const TFixedPaperType*>(&p))
        for (int i = 0; i < limit; ++i) (void)f->RotatedIndex(i, true);
    auto c = p.Clone();
    if (!c->SameAs(p)) std::abort();
}

// A catalogue that reads writes back (undecodable text is kept) and reads again the same.
void roundTrip(const TPaperList& list, bool utf8Text) {
    QByteArray bytes;
    try {
        bytes = list.SaveToBytes(TPaperHeader::Standard());
    } catch (const EWriteError&) {
        // Only a catalogue of more papers than the binary form counts, or a UTF-8 text form
        // (which may hold characters CP932 has no form for), may be refused.
        if (list.PaperCount() <= 0xFFFF && !utf8Text) std::abort();
        return;
    }
    TPaperList back;
    TPaperHeader h = TPaperHeader::Standard();
    back.LoadFromBytes(bytes, h);  // must not throw
    if (back.PaperCount() != list.PaperCount()) std::abort();
    int k = 0;
    for (int g = 0; g < list.GroupCount(); ++g)
        for (int i = 0; i < list.Groups(g).Count(); ++i, ++k)
            if (!back.Groups(g).Papers(i).SameAs(list.Groups(g).Papers(i))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterPaperKinds(), true);
    (void)registered;
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        if (mode == 2) {
            BinaryReader r(bytes);
            auto p = TPaperType::ReadPaperType(r);
            exercise(*p);
            return 0;
        }
        TPaperList list;
        TPaperHeader h = mode == 0 ? TPaperHeader::Standard() : TPaperHeader{};
        list.LoadFromBytes(bytes, h);
        for (int g = 0; g < list.GroupCount(); ++g)
            for (int i = 0; i < list.Groups(g).Count(); ++i) exercise(list.Groups(g).Papers(i));
        roundTrip(list, h.Signature.isEmpty() && bytes.startsWith("\xEF\xBB\xBF"));
    } catch (const Exception&) {
        // A refused file is fine; crashes, hangs and unbounded allocations are not.
    }
    return 0;
}
