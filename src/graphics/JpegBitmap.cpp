#include "graphics/JpegBitmap.h"

#include <csetjmp>
#include <cstring>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    bool DataEnded = false;  // the data ended before an end marker
};

void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    std::longjmp(err->Jump, 1);
}

// Warnings are silent, except for data that ends before the picture does. A file that lacks
// only its end marker is read as viewers read it: the end of the data counts as the marker (the
// decoder reads a few bytes ahead, so the warning comes while the last row is decoded). But when
// the decoder then still needs bits it does not have, the scan was cut off: such a truncated
// file is refused rather than shown half grey.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) err->DataEnded = true;
    if (cinfo->err->msg_code == JWRN_HIT_MARKER && err->DataEnded) ErrorExit(cinfo);
}

void OutputMessage(j_common_ptr) {}

struct TJpegTarget {
    QImage Image;
    bool Cmyk = false;
    bool Inverted = false;
};

// Allocates the target once the header is known; false when the picture is too large.
bool Allocate(TJpegTarget& target, int width, int height, bool cmyk) {
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > ImagePixelLimit()) return false;
    target.Image = QImage(width, height, QImage::Format_RGB32);
    target.Cmyk = cmyk;
    return !target.Image.isNull();
}

// The setjmp frame holds no object with a destructor: libjpeg's error exit jumps back here.
// Returns 0 on success, 1 for a libjpeg error, 2 for a refused size.
int Decode(jpeg_decompress_struct* cinfo, TJpegError* err, const unsigned char* data, unsigned long size,
           TJpegTarget* target, bool headerOnly, int* width, int* height) {
    cinfo->err = jpeg_std_error(&err->Manager);
    err->Manager.error_exit = ErrorExit;
    err->Manager.emit_message = EmitMessage;
    err->Manager.output_message = OutputMessage;
    if (setjmp(err->Jump)) {
        jpeg_destroy_decompress(cinfo);
        return 1;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, size);
    jpeg_save_markers(cinfo, JPEG_APP0 + 14, 16);
    jpeg_read_header(cinfo, TRUE);
    *width = static_cast<int>(cinfo->image_width);
    *height = static_cast<int>(cinfo->image_height);
    if (headerOnly) {
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    if (!Allocate(*target, *width, *height, cmyk)) {
        jpeg_destroy_decompress(cinfo);
        return 2;
    }
    // Adobe writes CMYK inverted; its APP14 marker says so.
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 14 && m->data_length >= 5 && std::memcmp(m->data, "Adobe", 5) == 0)
            target->Inverted = true;
    jpeg_start_decompress(cinfo);
    if (static_cast<int>(cinfo->output_width) != *width || static_cast<int>(cinfo->output_height) != *height ||
        cinfo->output_components != 4) {
        jpeg_destroy_decompress(cinfo);
        return 1;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = target->Image.scanLine(static_cast<int>(cinfo->output_scanline));
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return 0;
}

void CmykToRgb(QImage& image, bool inverted) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        auto* out = reinterpret_cast<QRgb*>(p);
        for (int x = 0; x < image.width(); ++x) {
            int c = p[4 * x], m = p[4 * x + 1], ye = p[4 * x + 2], k = p[4 * x + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            out[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
        }
    }
}

}  // namespace

TDecodedImage TJpegBitmap::Load(QByteArrayView data) {
    jpeg_decompress_struct cinfo{};
    TJpegError err{};
    TJpegTarget target;
    int w = 0, h = 0;
    int rc = Decode(&cinfo, &err, reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<unsigned long>(data.size()), &target, false, &w, &h);
    if (rc != 0) throw EHyperGraphicException(UndecodableImageMessage());
    if (target.Cmyk) CmykToRgb(target.Image, target.Inverted);
    TDecodedImage result;
    result.Bitmap = std::move(target.Image);
    return result;
}

bool TJpegBitmap::ReadSize(QByteArrayView data, int& width, int& height) {
    jpeg_decompress_struct cinfo{};
    TJpegError err{};
    TJpegTarget target;
    return Decode(&cinfo, &err, reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<unsigned long>(data.size()), &target, true, &width, &height) == 0;
}
