// The merge macro interpreter: a macro comes with a received document, so no text may crash,
// hang, recurse without bound or raise anything but the macro error.
//
// Input: CP932 bytes, the macro's lines separated by line feeds. Every field exists and holds
// two lines; the postal lookups answer with their arguments.

#include "merge/StrFilter.h"

#include "foundation/Codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TFakeInfo : public IStrFilterInfo {
public:
    bool GetFieldLines(const QString& name, QStringList& lines) override {
        if (name == QStringLiteral(u"なし")) return false;
        lines = {name, QStringLiteral(u"ｶﾞｷﾞｸﾞ 1-2")};
        return true;
    }
    QString LookupZip7(const QString& address, const QString& code) override { return code + address.left(3); }
    QString LookupCustomerCode(const QString& address, const QString& code) override { return code + address.right(3); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const QString text = cp932::Decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList macro = text.split(QLatin1Char('\n'));
    TFakeInfo info;
    for (IStrFilterInfo* i : {static_cast<IStrFilterInfo*>(&info), static_cast<IStrFilterInfo*>(nullptr)}) {
        QStringList result;
        try {
            TStrFilter::Evaluate(i, macro, result);
        } catch (const EStrFilterException& e) {
            // Every message names its line.
            if (!e.Message().contains(QStringLiteral(u"行目: "))) std::abort();
        }
    }
    return 0;
}
