/*
 * Wraps the SANE library in a session object that lists devices, opens one, reads and sets its
 * options and scans pages into memory. The constructor starts the library and the destructor ends
 * it; in between, a device must be opened before options can be set or pages acquired. Options are
 * looked up by name on each access, because setting one can change which others are active.
 * Acquire starts each page and readFrame converts its data into an 8-bit grey or RGB image. Option
 * and start-up failures are raised as exceptions, while failures during acquisition are returned
 * in its result.
 */
#include "app/Scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cmath>
#include <cstring>

namespace {

// The largest scan kept in memory (an A3 page at 600 dpi in colour is about 200 MB).
constexpr qint64 kMaxScanBytes = 512LL * 1024 * 1024;
// Cancelling is checked before each read of at most this many bytes, so a smaller chunk reacts
// sooner but makes more calls.
constexpr int kReadChunk = 64 * 1024;

SANE_Handle H(void* h) { return static_cast<SANE_Handle>(h); }

[[noreturn]] void RaiseStatus(SANE_Status status) { throw EScannerException(ScanStatusMessage(status)); }

// Decides whether Acquire goes on after the first page. It goes by the source's name, so
// "Automatic Document Feeder" and "ADF Duplex" match and "Flatbed" doesn't.
bool IsFeeder(const QString& source) {
    return source.contains(QStringLiteral("feeder"), Qt::CaseInsensitive) ||
           source.contains(QStringLiteral("ADF"), Qt::CaseInsensitive);
}

// SANE passes numbers as plain integers or as 16.16 fixed point, depending on the option's type. A
// fixed 210 mm is the word 210 × 65536 = 13762560; read as an integer it would be far out of
// range.
double FromWord(const SANE_Option_Descriptor* d, SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}
SANE_Word ToWord(const SANE_Option_Descriptor* d, double v) {
    // Integer options are rounded, not truncated: 299.6 becomes 300.
    return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lrint(v));
}

}  // namespace

// Good and cancelled answer an empty text, so an empty text means there is nothing to report.
QString ScanStatusMessage(int status) {
    switch (status) {
        case SANE_STATUS_GOOD:
        case SANE_STATUS_CANCELLED:
            return QString();
        case SANE_STATUS_UNSUPPORTED:
            return QStringLiteral(u"スキャナーがこの操作に対応していません");
        case SANE_STATUS_DEVICE_BUSY:
            return QStringLiteral(u"スキャナーは使用中です");
        case SANE_STATUS_INVAL:
            return QStringLiteral(u"設定できない値です");
        case SANE_STATUS_EOF:
            return QStringLiteral(u"スキャナーからデータが届きません");
        case SANE_STATUS_JAMMED:
            return QStringLiteral(u"原稿が詰まりました");
        case SANE_STATUS_NO_DOCS:
            return QStringLiteral(u"原稿がセットされていません");
        case SANE_STATUS_COVER_OPEN:
            return QStringLiteral(u"スキャナーのカバーが開いています");
        case SANE_STATUS_IO_ERROR:
            return QStringLiteral(u"接続機器から反応がありません。\r接続や電源がONかどうかを確認し、\r"
                                  u"再度実行してみて下さい。\rまた、スキャナーが間違っている\r"
                                  u"可能性もありますので、併せてご\r確認下さい");
        case SANE_STATUS_NO_MEM:
            return QStringLiteral(u"メモリ不足");
        case SANE_STATUS_ACCESS_DENIED:
            return QStringLiteral(u"スキャナーを使用する権限がありません");
        default:
            return QStringLiteral(u"不明なエラー");
    }
}

TScannerSession::TScannerSession() {
    SANE_Int version = 0;
    // No authorization callback is given. If this fails the constructor throws, and the destructor
    // with its sane_exit doesn't run.
    const SANE_Status st = sane_init(&version, nullptr);
    if (st != SANE_STATUS_GOOD) RaiseStatus(st);
}

TScannerSession::~TScannerSession() {
    // The device must be closed first, as no SANE call other than a new sane_init may follow
    // sane_exit.
    Close();
    sane_exit();
}

QList<TScanSource> TScannerSession::Sources() {
    QList<TScanSource> sources;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. A failed query answers an empty
    // list, which the reader reports as no scanner found.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return sources;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        // The list belongs to SANE and is valid only until the next query or sane_exit, so the
        // texts are copied.
        const QString name = QString::fromUtf8(d->name);
        QString label = QString::fromUtf8(d->vendor) + QLatin1Char(' ') + QString::fromUtf8(d->model);
        // The name is added because two devices of one model would otherwise look the same.
        // Trimming removes the blank left by an empty vendor or model.
        sources.push_back({name, label.trimmed() + QStringLiteral(" (") + name + QLatin1Char(')')});
    }
    return sources;
}

void TScannerSession::Open(const QString& deviceName) {
    // One device at a time: the earlier one is closed even if the new one then fails to open,
    // which leaves the session without a device.
    Close();
    SANE_Handle h = nullptr;
    const SANE_Status st = sane_open(deviceName.toUtf8().constData(), &h);
    if (st != SANE_STATUS_GOOD) RaiseStatus(st);
    m_handle = h;
}

void TScannerSession::Close() {
    if (!m_handle) return;
    // Ends a scan that may still be running before the handle is given back.
    sane_cancel(H(m_handle));
    sane_close(H(m_handle));
    m_handle = nullptr;
}

int TScannerSession::findOption(const QString& name) const {
    if (!m_handle) return -1;
    const QByteArray n = name.toUtf8();
    // Option 0 holds the number of options, so the search starts at 1 and ends at the first
    // missing descriptor.
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
        if (!d) return -1;
        // An inactive option answers -1 like an absent one, because SANE refuses to read or set it
        // in the device's present state.
        if (d->name && n == d->name) return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
    }
}

void TScannerSession::SetOption(const QString& name, const QVariant& value) {
    const int i = findOption(name);
    if (i < 0) throw EScannerException(ScanStatusMessage(SANE_STATUS_UNSUPPORTED));
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    if (!SANE_OPTION_IS_SETTABLE(d->cap)) throw EScannerException(ScanStatusMessage(SANE_STATUS_UNSUPPORTED));
    SANE_Int info = 0;
    // The starting value is the error for the cases that leave the switch without a call: vectors,
    // strings that are too long and types without a value.
    SANE_Status st = SANE_STATUS_INVAL;
    switch (d->type) {
        case SANE_TYPE_BOOL: {
            SANE_Bool b = value.toBool() ? SANE_TRUE : SANE_FALSE;
            st = sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, &b, &info);
            break;
        }
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
            if (d->size != int(sizeof(SANE_Word))) break;  // vector options are not ours to set
            SANE_Word w = ToWord(d, value.toDouble());
            st = sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, &w, &info);
            break;
        }
        case SANE_TYPE_STRING: {
            QByteArray s = value.toString().toUtf8();
            // The option's size includes the terminating zero, so a size of 8 takes at most 7
            // bytes of UTF-8. Longer text is refused, not cut.
            if (d->size <= 0 || s.size() >= d->size) break;
            // The buffer has the full size the device may read, and its zero filling terminates
            // the string.
            QByteArray buffer(d->size, '\0');
            std::memcpy(buffer.data(), s.constData(), size_t(s.size()));
            st = sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, buffer.data(), &info);
            break;
        }
        default:
            break;
    }
    if (st != SANE_STATUS_GOOD) RaiseStatus(st);
}

// Answers an invalid QVariant for an option that is absent, inactive or unreadable; callers
// convert that to 0 or an empty string.
QVariant TScannerSession::Option(const QString& name) const {
    const int i = findOption(name);
    if (i < 0) return QVariant();
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    if (d->size <= 0 || d->size > 4096) return QVariant();
    // The extra zero byte ends a string even if the device fills the whole size without a
    // terminator.
    QByteArray buffer(d->size + 1, '\0');
    if (sane_control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return QVariant();
    SANE_Word w = 0;
    switch (d->type) {
        case SANE_TYPE_BOOL:
            std::memcpy(&w, buffer.constData(), sizeof w);
            return bool(w);
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED:
            std::memcpy(&w, buffer.constData(), sizeof w);
            // Integers also come back as double; of a vector option only the first element is
            // returned.
            return FromWord(d, w);
        case SANE_TYPE_STRING:
            return QString::fromUtf8(buffer.constData());
        default:
            return QVariant();
    }
}

TScanCapabilities TScannerSession::Capabilities() const {
    TScanCapabilities caps;
    // Without a device everything stays at its defaults.
    if (!m_handle) return caps;
    // Only a string list constraint yields entries; the list ends with a null pointer. Otherwise
    // it stays empty and the options dialog disables the box.
    auto stringList = [this](const char* name) {
        QStringList list;
        const int i = findOption(QString::fromLatin1(name));
        if (i < 0) return list;
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) list << QString::fromUtf8(*s);
        return list;
    };
    caps.Modes = stringList(SANE_NAME_SCAN_MODE);
    caps.Sources = stringList(SANE_NAME_SCAN_SOURCE);
    const int r = findOption(QStringLiteral(SANE_NAME_SCAN_RESOLUTION));
    if (r >= 0) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), r);
        if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            // The minimum is rounded up and the maximum down so that both whole numbers lie inside
            // the device's range: 49.6 to 1200.5 becomes 50 to 1200.
            caps.MinResolution = int(std::ceil(FromWord(d, d->constraint.range->min)));
            caps.MaxResolution = int(FromWord(d, d->constraint.range->max));
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            // Element 0 of a SANE word list is the count: 3, 75, 150, 300 offers 75, 150 and 300.
            // At most 1024 entries are taken.
            const SANE_Word n = d->constraint.word_list[0];
            for (SANE_Word k = 1; k <= n && k <= 1024; ++k) caps.Resolutions << int(FromWord(d, d->constraint.word_list[k]));
        }
        caps.Current.Resolution = int(std::lrint(Option(QStringLiteral(SANE_NAME_SCAN_RESOLUTION)).toDouble()));
    }
    caps.Current.Mode = Option(QStringLiteral(SANE_NAME_SCAN_MODE)).toString();
    caps.Current.Source = Option(QStringLiteral(SANE_NAME_SCAN_SOURCE)).toString();
    const int bx = findOption(QStringLiteral(SANE_NAME_SCAN_BR_X)), by = findOption(QStringLiteral(SANE_NAME_SCAN_BR_Y));
    // An area is offered only when all four edges are active and the right and bottom ones are
    // ranges in millimetres. Other units, such as pixels, wouldn't fit the dialog's fields.
    if (bx >= 0 && by >= 0 && findOption(QStringLiteral(SANE_NAME_SCAN_TL_X)) >= 0 &&
        findOption(QStringLiteral(SANE_NAME_SCAN_TL_Y)) >= 0) {
        const SANE_Option_Descriptor* dx = sane_get_option_descriptor(H(m_handle), bx);
        const SANE_Option_Descriptor* dy = sane_get_option_descriptor(H(m_handle), by);
        if (dx->unit == SANE_UNIT_MM && dy->unit == SANE_UNIT_MM && dx->constraint_type == SANE_CONSTRAINT_RANGE &&
            dy->constraint_type == SANE_CONSTRAINT_RANGE) {
            caps.HasArea = caps.Current.HasArea = true;
            caps.MaxX = FromWord(dx, dx->constraint.range->max);
            caps.MaxY = FromWord(dy, dy->constraint.range->max);
            caps.Current.Left = Option(QStringLiteral(SANE_NAME_SCAN_TL_X)).toDouble();
            caps.Current.Top = Option(QStringLiteral(SANE_NAME_SCAN_TL_Y)).toDouble();
            caps.Current.Right = Option(QStringLiteral(SANE_NAME_SCAN_BR_X)).toDouble();
            caps.Current.Bottom = Option(QStringLiteral(SANE_NAME_SCAN_BR_Y)).toDouble();
        }
    }
    return caps;
}

void TScannerSession::Apply(const TScanOptions& o) {
    // Mode and source first: they can change which resolutions and areas are offered.
    if (!o.Mode.isEmpty()) SetOption(QStringLiteral(SANE_NAME_SCAN_MODE), o.Mode);
    // An empty text or a zero resolution leaves the device's own setting. A refused option raises
    // at once, and those set before it stay set.
    if (!o.Source.isEmpty()) SetOption(QStringLiteral(SANE_NAME_SCAN_SOURCE), o.Source);
    if (o.Resolution > 0) SetOption(QStringLiteral(SANE_NAME_SCAN_RESOLUTION), o.Resolution);
    if (o.HasArea) {
        // Checked before any edge is sent, so a reversed area doesn't leave the device with half
        // of it set.
        if (o.Right <= o.Left || o.Bottom <= o.Top) RaiseStatus(SANE_STATUS_INVAL);
        SetOption(QStringLiteral(SANE_NAME_SCAN_TL_X), o.Left);
        SetOption(QStringLiteral(SANE_NAME_SCAN_TL_Y), o.Top);
        SetOption(QStringLiteral(SANE_NAME_SCAN_BR_X), o.Right);
        SetOption(QStringLiteral(SANE_NAME_SCAN_BR_Y), o.Bottom);
    }
}

// Reads one page after a successful sane_start. Failures are returned as a SANE status, and the
// image is assigned only on success.
int TScannerSession::readFrame(QImage& image, const std::function<bool()>& cancelled) {
    SANE_Parameters p{};
    SANE_Status st = sane_get_parameters(H(m_handle), &p);
    if (st != SANE_STATUS_GOOD) return st;
    const bool gray = p.format == SANE_FRAME_GRAY, rgb = p.format == SANE_FRAME_RGB;
    const int channels = rgb ? 3 : 1;
    // Accepts only pages that come as a single frame; scanners sending red, green and blue
    // separately are refused. A line must hold all its samples: 2480 RGB pixels at 8 bits need at
    // least 7440 bytes. Padding beyond that is allowed.
    if ((!gray && !rgb) || !p.last_frame || (p.depth != 1 && p.depth != 8 && p.depth != 16) ||
        p.pixels_per_line <= 0 || p.bytes_per_line <= 0 ||
        qint64(p.bytes_per_line) * 8 < qint64(p.pixels_per_line) * channels * p.depth)
        return SANE_STATUS_UNSUPPORTED;
    // The line count may be unknown in advance (not positive); then only the check in the read
    // loop limits the size.
    if (p.lines > 0 && qint64(p.lines) * p.bytes_per_line > kMaxScanBytes) return SANE_STATUS_NO_MEM;

    QByteArray data;
    if (p.lines > 0) data.reserve(qsizetype(qint64(p.lines) * p.bytes_per_line));
    QByteArray chunk(kReadChunk, '\0');
    for (;;) {
        if (cancelled && cancelled()) {
            sane_cancel(H(m_handle));
            return SANE_STATUS_CANCELLED;
        }
        SANE_Int len = 0;
        st = sane_read(H(m_handle), reinterpret_cast<SANE_Byte*>(chunk.data()), kReadChunk, &len);
        // The end of the data is the normal way out of this loop, not an error.
        if (st == SANE_STATUS_EOF) break;
        if (st != SANE_STATUS_GOOD) return st;
        if (len < 0 || len > kReadChunk) return SANE_STATUS_IO_ERROR;
        if (data.size() + len > kMaxScanBytes) return SANE_STATUS_NO_MEM;
        data.append(chunk.constData(), len);
    }
    // Counts complete lines only, so a partial last line is dropped. With 7440 bytes per line,
    // 7440100 bytes give 1000 lines even if more were announced; the picture is then shorter.
    const qint64 lines = p.lines > 0 ? std::min<qint64>(p.lines, data.size() / p.bytes_per_line)
                                     : data.size() / p.bytes_per_line;
    if (lines <= 0) return SANE_STATUS_IO_ERROR;

    const int w = p.pixels_per_line;
    QImage out(w, int(lines), rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (out.isNull()) return SANE_STATUS_NO_MEM;
    for (int y = 0; y < int(lines); ++y) {
        // Rows are converted one by one because the scanner's line length and QImage's differ:
        // QImage pads each row to a multiple of 4 bytes.
        const auto* src = reinterpret_cast<const uchar*>(data.constData()) + qint64(y) * p.bytes_per_line;
        uchar* dst = out.scanLine(y);
        // Counts samples, not pixels: at 8 or 16 bits an RGB pixel takes three in a row, in the
        // same order as in the image.
        for (int s = 0; s < w * channels; ++s) {
            uchar v;
            if (p.depth == 8) {
                v = src[s];
            } else if (p.depth == 16) {
                uint16_t word;
                std::memcpy(&word, src + 2 * s, 2);  // host byte order
                // Keeps the upper 8 bits: 0x12F0 becomes 0x12.
                v = uchar(word >> 8);
            } else {
                // Line art: a set bit is black.
                const bool set = src[s / 8] & (0x80 >> (s % 8));
                // The leftmost pixel is the top bit of its byte, so pixel 10 is bit 0x20 of byte
                // 1.
                v = set ? 0 : 255;
            }
            dst[s] = v;
        }
    }
    image = out;
    return SANE_STATUS_GOOD;
}

// Scans one page, or with a feeder page after page until it is empty, cancelled or failing. The
// caller gets the last good page along with the page count.
TAcquisition TScannerSession::Acquire(const std::function<bool()>& cancelled,
                                      const std::function<void(int)>& betweenPages) {
    TAcquisition a;
    if (!m_handle) throw EScannerException(QStringLiteral(u"アクティブではありません"));
    const bool feeder = IsFeeder(Option(QStringLiteral(SANE_NAME_SCAN_SOURCE)).toString());
    // Read back from the device, so the result carries the value in use even if the device
    // adjusted the requested one.
    a.Resolution = int(std::lrint(Option(QStringLiteral(SANE_NAME_SCAN_RESOLUTION)).toDouble()));
    SANE_Status end = SANE_STATUS_GOOD;
    for (;;) {
        SANE_Status st = sane_start(H(m_handle));
        // With no page yet, the same status falls through and becomes the failure "no documents".
        if (st == SANE_STATUS_NO_DOCS && a.Pages > 0) break;  // the feeder is empty
        if (st == SANE_STATUS_GOOD) {
            QImage page;
            st = SANE_Status(readFrame(page, cancelled));
            if (st == SANE_STATUS_GOOD) {
                a.Image = page;  // each further page replaces the one before
                ++a.Pages;
                if (!feeder) break;
                if (betweenPages) betweenPages(a.Pages);
                // The next sane_start follows without a sane_cancel, as a cancel between pages
                // would end the feeder's batch.
                continue;
            }
        }
        end = st;
        break;
    }
    // SANE needs this after the last page too, to finish the scan and accept new settings.
    sane_cancel(H(m_handle));
    if (end != SANE_STATUS_GOOD && end != SANE_STATUS_CANCELLED) a.Error = ScanStatusMessage(end);
    // Pages count before the way the loop ended: cancelling on page 3 still answers page 2 as an
    // image without an error, and a jam there answers page 2 with the error text. Only without a
    // page is the result cancelled or failed.
    if (a.Pages > 0)
        a.Result = TScanResult::Image;
    else
        a.Result = end == SANE_STATUS_CANCELLED ? TScanResult::Cancelled : TScanResult::Failed;
    return a;
}
