// Decodes the stream primitives in an order chosen by the input: each step reads one byte
// that says what comes next (Word, Integer, String, string list, version, coordinate forms,
// a coordinate mapping, or a text parsed as a length, a number or a date). Decoding errors
// end the run; what was decoded must survive a write and a read unchanged.

#include "foundation/Codec.h"
#include "foundation/CoordEditorLogic.h"
#include "foundation/Coordinate.h"
#include "foundation/FixedFormat.h"
#include "foundation/Stream.h"
#include "foundation/TextUtils.h"
#include "foundation/UserPrompt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Prompts nothing, so that validation errors stay quiet.
struct TSilentPrompt : IUserPrompt {
    void Error(const QString&) override {}
    void Warning(const QString&) override {}
    void Information(const QString&) override {}
    TPromptAnswer YesNo(const QString&, TPromptAnswer d) override { return d; }
    TPromptAnswer YesNoCancel(const QString&, TPromptAnswer d) override { return d; }
    TPromptAnswer YesAllNoAllCancel(const QString&, TPromptAnswer d) override { return d; }
};

struct TTextView : ICoordEditorView {
    QString text;
    QString EditText() const override { return text; }
    void SetEditText(const QString& t) override { text = t; }
    void SetControlsEnabled(bool) override {}
    void SetUnitLabel(const QString&, bool) override {}
    void FocusEdit() override {}
};

template <class T>
void roundTrip(const T& value) {
    QByteArray bytes;
    {
        BinaryWriter w(&bytes);
        value.SaveToStream(w);
    }
    BinaryReader r(bytes);
    T back;
    back.LoadFromStream(r);
    check(back == value && r.AtEnd());
}

// A decoded string without invalid sequences is written back and read again unchanged.
// Every string read writes back and reads again as the same text (undecodable bytes are kept).
void stringRoundTrip(const QString& s) {
    QByteArray bytes;
    {
        BinaryWriter w(&bytes);
        w.WriteString(s);
    }
    BinaryReader r(bytes);
    check(r.ReadString() == s);
}

void parseText(const QString& s, uint8_t how) {
    switch (how % 6) {
    case 0: {
        TCoordValue v;
        try {
            v.SetTextValue(s);
        } catch (const ECoordException&) {
        }
        break;
    }
    case 1: {
        TTextView view;
        TCoordValue v(1500);
        TCoordEditorLogic logic(view, how & 0x80 ? TCoordEditorLogic::AllowNegative : 0);
        logic.SetOffset(how & 0x40 ? -1000 : 1000);
        logic.SetValue(&v);
        view.text = s;
        if (logic.Validate()) {
            // What is shown reads back as the same value.
            const int32_t stored = v.Value;
            check(logic.Validate() && v.Value == stored);
        } else {
            check(v.Value == 1500);
        }
        view.text = s;
        (how & 0x20) ? logic.StepUp() : logic.StepDown();
        break;
    }
    case 2:
        try {
            const double d = ParseFixedFloat(s);
            (void)FormatNumber(d, how & 7);
        } catch (const EConvertError&) {
        }
        break;
    case 3:
        try {
            check(ParseFixedDate(s, 2025).isValid());
        } catch (const EConvertError&) {
        }
        break;
    case 4:
        try {
            check(ParseFixedTime(s).isValid());
            check(ParseFixedDateTime(s, 2025).isValid());
        } catch (const EConvertError&) {
        }
        break;
    case 5: {
        // Full-width text of encodable text stays encodable.
        const QString full = ToFullWidth(s);
        check(!cp932::CanEncode(s) || cp932::CanEncode(full));
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TSilentPrompt prompt;
    static const bool installed = (SetUserPrompt(&prompt), true);
    (void)installed;

    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    BinaryReader r(input);
    try {
        while (!r.AtEnd()) {
            const uint8_t op = r.ReadByte();
            switch (op % 10) {
            case 0: {
                const uint16_t w = r.ReadWord();
                QByteArray b;
                BinaryWriter(&b).WriteWord(w);
                check(BinaryReader(b).ReadWord() == w);
                break;
            }
            case 1: {
                const int32_t i = r.ReadInteger();
                QByteArray b;
                BinaryWriter(&b).WriteInteger(i);
                check(BinaryReader(b).ReadInteger() == i);
                break;
            }
            case 2: {
                stringRoundTrip(r.ReadString());
                break;
            }
            case 3: {
                const QByteArray raw = r.ReadRawString();
                check(CharLength(raw) <= raw.size());
                break;
            }
            case 4: {
                QStringList list{QStringLiteral("old")};
                r.ReadStrings(list);
                QByteArray b;
                BinaryWriter(&b).WriteStrings(list);
                check(BinaryReader(b).ReadStrings() == list);
                break;
            }
            case 5:
                ReadVersion(r);
                break;
            case 6: {
                TCoordValue v;
                v.LoadFromStream(r);
                roundTrip(v);
                break;
            }
            case 7: {
                TCoordPoint p;
                p.LoadFromStream(r);
                roundTrip(p);
                break;
            }
            case 8: {
                TCoordRect rc;
                rc.LoadFromStream(r);
                roundTrip(rc);
                // Map it through a system read from the input (any extents, zero included).
                TCoordSystem s;
                s.LogicalWidth = r.ReadInteger();
                s.LogicalHeight = r.ReadInteger();
                s.DeviceWidth = r.ReadInteger();
                s.DeviceHeight = r.ReadInteger();
                (void)rc.GetDeviceRect(s);
                (void)s.LengthToDevice(rc.Left());
                (void)s.LogicalToDevice(QPoint(rc.Left().Value, rc.Top().Value));
                (void)s.DeviceToLogical(QPoint(rc.Right().Value, rc.Bottom().Value));
                float x = 0, y = 0;
                s.GetResolution(x, y);
                break;
            }
            case 9: {
                const uint8_t how = r.ReadByte();
                parseText(r.ReadString(), how);
                break;
            }
            }
        }
    } catch (const Exception&) {
        // A malformed stream ends the run with one of the program's own errors.
    }
    return 0;
}
