/*
 * Turns the bytes of a TIFF picture into an opaque RGB32 image. Load wraps the bytes in a cursor
 * on its stack, and libtiff reads and seeks through the client procedures, which get that cursor
 * back as their handle. The size is checked before the raster is allocated, then the pixels are
 * reordered in place and, if some are transparent, painted on white. Refusals leave through one
 * exception, while the detail stays in a per-thread string that Load clears at its start.
 */
#include "graphics/TiffBitmap.h"

#include <QPainter>

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

thread_local QString t_lastMessage;

// The memory the client procedures read from: exactly the stored bytes.
struct TMemoryFile {
    const char* Data;
    toff_t Size;
    toff_t Pos;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<TMemoryFile*>(h);
    // A read at or past the end gives 0, and one that crosses the end is cut short to the bytes
    // left.
    if (n <= 0 || f->Pos >= f->Size) return 0;
    toff_t count = std::min<toff_t>(static_cast<toff_t>(n), f->Size - f->Pos);
    std::memcpy(buf, f->Data + f->Pos, count);
    f->Pos += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<TMemoryFile*>(h);
    int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(f->Pos) : whence == SEEK_END ? static_cast<int64_t>(f->Size) : 0;
    // The offset type is unsigned, so a backward seek arrives as a huge number; the signed cast
    // makes it negative again. A target before the start fails and leaves Pos alone, while one
    // past the end is accepted.
    int64_t target = base + static_cast<int64_t>(off);
    if (target < 0) return static_cast<toff_t>(-1);
    f->Pos = static_cast<toff_t>(target);
    return f->Pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<TMemoryFile*>(h)->Size; }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void*, const char* module, const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    t_lastMessage = QString::fromUtf8(module ? module : "") + QStringLiteral(": ") + QString::fromUtf8(text);
    // A nonzero result tells libtiff the message is dealt with, so its global handler is not
    // called as well.
    return 1;
}

int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

[[noreturn]] void Undecodable() { throw EHyperGraphicException(UndecodableImageMessage()); }

}  // namespace

QString TTiffBitmap::LastLibraryMessage() { return t_lastMessage; }

TDecodedImage TTiffBitmap::Load(QByteArrayView data) {
    t_lastMessage.clear();
    TMemoryFile file{data.data(), static_cast<toff_t>(data.size()), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, nullptr);
    // Bound every single allocation libtiff makes for strips and tables.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(ImagePixelLimit() * 4 + 1024 * 1024));
    // "m": no memory mapping; everything goes through the procedures above.
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                  UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tif) Undecodable();
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // Once the file is open, a refusal has to close it before throwing, since nothing else
    // releases the handle.
    if (w == 0 || h == 0 || w > 65535 || h > 65535 || static_cast<int64_t>(w) * h > ImagePixelLimit()) {
        TIFFClose(tif);
        Undecodable();
    }
    char why[1024] = {0};
    if (!TIFFRGBAImageOK(tif, why)) {
        // The reason comes back in the buffer, so it is copied to the message here.
        t_lastMessage = QString::fromUtf8(why);
        TIFFClose(tif);
        Undecodable();
    }
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        TIFFClose(tif);
        Undecodable();
    }
    // The raster is ABGR in native order: R in the low byte.
    int ok = TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(image.bits()), ORIENTATION_TOPLEFT, 1);
    TIFFClose(tif);
    // The last argument of the read makes libtiff stop at the first error, so a damaged picture is
    // refused and not shown in part.
    if (!ok) Undecodable();
    bool hasAlpha = false;
    for (uint32_t y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<uint32_t*>(image.scanLine(static_cast<int>(y)));
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t abgr = p[x];
            uint32_t a = TIFFGetA(abgr);
            if (a != 255) hasAlpha = true;
            // Opaque red arrives as 0xFF0000FF and is stored as 0xFFFF0000, the order QImage
            // expects.
            p[x] = qRgba(TIFFGetR(abgr), TIFFGetG(abgr), TIFFGetB(abgr), a);
        }
    }
    TDecodedImage result;
    if (hasAlpha) {
        // libtiff delivers alpha premultiplied (it associates unassociated alpha). The picture
        // is shown on white, as a bitmap without a transparent colour.
        QImage white(image.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QPainter p(&white);
        p.drawImage(0, 0, image);
        p.end();
        result.Bitmap = white;
    } else {
        result.Bitmap = image.convertToFormat(QImage::Format_RGB32);
    }
    return result;
}
