/*
 * Reads EMF and placeable WMF data record by record and turns the records into calls on a
 * TGdiPlayback, which holds the drawing state and paints. The first four bytes decide the format,
 * and the header gives the frame that is mapped onto the destination. One walker per format serves
 * two purposes: without a playback it checks that the record chain reaches its end record, with
 * one it also draws. Records that cannot be played are counted and passed over, while a broken
 * record size ends the walk. The code also wraps bare WMF bits in a placeable header so that they
 * can take the same path.
 */
#include "graphics/MetafilePlayer.h"

#include "foundation/Codec.h"
#include "graphics/BmpCodec.h"
#include "graphics/GdiPlayback.h"
#include "graphics/ImageBytes.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>
}

using namespace imagebytes;

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
// Key 4 bytes, handle 2, box 8, units per inch 2, reserved 4 and checksum 2 make 22. The standard
// WMF header follows directly after it.
constexpr int kPlaceableSize = 22;
constexpr int kWmfHeaderSize = 18;

// ---------------------------------------------------------------------------------------
// EMF

template <typename T>
bool Fetch(QByteArrayView rec, T& out) {
    // A record shorter than the structure is refused, since the copy would run past its end.
    // Copying also avoids reading the structure through a pointer that may not be aligned for it.
    if (rec.size() < static_cast<qsizetype>(sizeof(T))) return false;
    std::memcpy(&out, rec.data(), sizeof(T));
    return true;
}

QPointF PointL(QByteArrayView rec, int64_t off) { return QPointF(I32(rec, off), I32(rec, off + 4)); }
QPointF Point16(QByteArrayView rec, int64_t off) { return QPointF(I16(rec, off), I16(rec, off + 2)); }
// The corners are taken as stored, so width and height can be negative. Code that needs an ordered
// rectangle has to normalize it.
QRectF RectL(QByteArrayView rec, int64_t off) {
    return QRectF(QPointF(I32(rec, off), I32(rec, off + 4)), QPointF(I32(rec, off + 8), I32(rec, off + 12)));
}
QColor Color(const U_COLORREF& c) { return QColor(c.Red, c.Green, c.Blue); }
QColor ColorAt(QByteArrayView rec, int64_t off) { return QColor(U8(rec, off), U8(rec, off + 1), U8(rec, off + 2)); }

// Points of a poly record: count at countOff, points at pointsOff (16 or 32 bits each).
bool ReadPoints(QByteArrayView rec, int64_t countOff, int64_t pointsOff, bool small, QPolygonF& out) {
    // The count comes from the data, so it is tested against the record before memory is reserved.
    // The product is formed in 64 bits and cannot wrap. With 3 small points at offset 28 the
    // record needs 28 + 12 = 40 bytes.
    const uint32_t n = U32(rec, countOff);
    const int64_t size = small ? 4 : 8;
    if (pointsOff + size * static_cast<int64_t>(n) > rec.size()) return false;
    out.resize(static_cast<qsizetype>(n));
    for (uint32_t i = 0; i < n; ++i)
        out[i] = small ? Point16(rec, pointsOff + 4LL * i) : PointL(rec, pointsOff + 8LL * i);
    return true;
}

// A DIB stored inside a record (header and bits at their offsets) as an image.
QImage RecordDib(QByteArrayView rec, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
    // Builds a BMP file in memory so that the ordinary BMP reader can decode the bitmap. Header
    // and bits may lie apart in the record but are joined here: a 40-byte header with 1000 bytes
    // of bits gives a file of 1054 bytes whose bits start at 54. A null image tells the caller
    // that the bitmap is unusable.
    if (cbBmi < 12 || static_cast<int64_t>(offBmi) + cbBmi > rec.size() || static_cast<int64_t>(offBits) + cbBits > rec.size())
        return QImage();
    QByteArray file;
    file.reserve(static_cast<qsizetype>(14 + cbBmi + cbBits));
    file.append("BM", 2);
    PutU32(file, 14 + cbBmi + cbBits);
    PutU32(file, 0);
    PutU32(file, 14 + cbBmi);
    file.append(rec.data() + offBmi, cbBmi);
    file.append(rec.data() + offBits, cbBits);
    try {
        // The exception ends here, so one unreadable bitmap costs a single record and not the rest
        // of the drawing.
        return ReadBmp(file);
    } catch (const Exception&) {
        return QImage();
    }
}

// Region data (RGNDATA) as a path in reference device units.
QPainterPath RegionPath(QByteArrayView rec, int64_t off, uint32_t cb) {
    QPainterPath path;
    // The data starts with a 32-byte header, with the rectangle count at offset 8, followed by 16
    // bytes per rectangle. Two rectangles therefore need 64 bytes. Data too short for its count
    // gives an empty path.
    if (cb < 32 || off + cb > rec.size()) return path;
    const uint32_t count = U32(rec, off + 8);
    if (32 + 16LL * count > cb) return path;
    for (uint32_t i = 0; i < count; ++i) path.addRect(RectL(rec, off + 32 + 16LL * i));
    // Merges overlapping rectangles. Under the path's default odd-even rule, an area covered twice
    // would otherwise count as outside.
    return path.simplified();
}

class TEmfWalker {
public:
    // Keeps a view and a plain pointer, so both the bytes and the playback must outlive the
    // walker. A null playback means check only.
    TEmfWalker(QByteArrayView data, TGdiPlayback* gdi) : m_data(data), m_gdi(gdi) {}

    // Succeeds only on reaching the end record; data that simply runs out is a failure. When
    // drawing, whatever was played before a failure has already been painted.
    bool Walk(TMetafilePlayStats& stats) {
        int64_t pos = 0;
        while (pos + 8 <= m_data.size()) {
            const uint32_t type = U32(m_data, pos);
            const uint32_t size = U32(m_data, pos + 4);
            // The size covers the 8 bytes of type and size, so a smaller value is impossible, and
            // 0 would keep the loop at the same position for ever. Sizes are also multiples of 4
            // in this format.
            if (size < 8 || size % 4 != 0 || pos + size > m_data.size()) return false;
            QByteArrayView rec = m_data.sliced(pos, size);
            ++stats.Records;
            // libuemf checks the records it knows; the others are skipped unread.
            if (type < U_EMR_MIN || type > U_EMR_MAX || !U_emf_record_safe(rec.data())) {
                ++stats.Skipped;
            } else if (m_gdi && !Play(type, rec)) {
                // In a check-only walk Play is not called, so Skipped then counts just the records
                // refused by the test above. A drawing walk adds those that Play could not handle,
                // and may report more for the same data.
                ++stats.Skipped;
            }
            // Bytes after the end record are ignored.
            if (type == U_EMR_EOF) return true;
            pos += size;
        }
        return false;
    }

private:
    // These return false for a record that is unsupported or malformed, which Walk counts as
    // skipped. A record ignored on purpose returns true.
    bool Play(uint32_t type, QByteArrayView rec);
    bool PlayText(QByteArrayView rec, bool wide);
    bool PlayPoly(uint32_t type, QByteArrayView rec);
    bool PlayBlt(uint32_t type, QByteArrayView rec);

    QByteArrayView m_data;
    TGdiPlayback* m_gdi;
};

bool TEmfWalker::PlayPoly(uint32_t type, QByteArrayView rec) {
    // The 16-bit variants have consecutive type numbers, so a range test tells the width of the
    // coordinates.
    const bool small = type >= U_EMR_POLYBEZIER16 && type <= U_EMR_POLYPOLYGON16;
    switch (type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16: {
        QPolygonF pts;
        // Type and size take 8 bytes and the bounds 16, so the count is at 24 and the points start
        // at 28.
        if (!ReadPoints(rec, 24, 28, small, pts)) return false;
        switch (type) {
        case U_EMR_POLYBEZIER:
        case U_EMR_POLYBEZIER16: m_gdi->PolyBezier(pts, false); break;
        case U_EMR_POLYBEZIERTO:
        case U_EMR_POLYBEZIERTO16: m_gdi->PolyBezier(pts, true); break;
        case U_EMR_POLYGON:
        case U_EMR_POLYGON16: m_gdi->Polygon(pts); break;
        case U_EMR_POLYLINE:
        case U_EMR_POLYLINE16: m_gdi->Polyline(pts); break;
        // Of the types let in by the outer case, just the two PolylineTo forms are left here.
        default: m_gdi->PolylineTo(pts); break;
        }
        return true;
    }
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16: {
        // The array of counts lies between the totals and the points. With 2 polygons and 7 small
        // points, the counts fill 32 to 39, the points start at 40 and the record needs 40 + 28 =
        // 68 bytes.
        const uint32_t nPolys = U32(rec, 24), total = U32(rec, 28);
        const int64_t countsOff = 32, pointsOff = countsOff + 4LL * nPolys;
        const int64_t size = small ? 4 : 8;
        // This also limits nPolys, because the points start behind its count array.
        if (pointsOff + size * static_cast<int64_t>(total) > rec.size()) return false;
        std::vector<QPolygonF> polys;
        int64_t at = 0;
        for (uint32_t i = 0; i < nPolys; ++i) {
            const uint32_t n = U32(rec, countsOff + 4LL * i);
            // The running index goes on from one polygon to the next, and the check keeps it
            // within the points already verified. With a total of 7 and counts 4 and 4, the second
            // polygon fails. Nothing has been drawn by then, since drawing waits until the whole
            // record is read.
            if (at + n > total) return false;
            QPolygonF poly(static_cast<qsizetype>(n));
            for (uint32_t k = 0; k < n; ++k, ++at)
                poly[k] = small ? Point16(rec, pointsOff + 4 * at) : PointL(rec, pointsOff + 8 * at);
            polys.push_back(std::move(poly));
        }
        // Polygons go over in one call because the fill mode decides how they combine, for
        // instance whether an inner one is a hole. Polylines have no such tie and are drawn
        // singly.
        if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
            m_gdi->PolyPolygon(polys);
        else
            for (const QPolygonF& p : polys) m_gdi->Polyline(p);
        return true;
    }
    default: return false;
    }
}

bool TEmfWalker::PlayText(QByteArrayView rec, bool wide) {
    // emr, rclBounds, iGraphicsMode, exScale, eyScale, then EMRTEXT at 36.
    constexpr int64_t t = 36;
    // The fixed part of the text block is 20 bytes: reference point 8, character count 4, string
    // offset 4 and options 4. What follows depends on the options.
    if (rec.size() < t + 20) return false;
    const QPointF ref = PointL(rec, t);
    const uint32_t nChars = U32(rec, t + 8), offString = U32(rec, t + 12), options = U32(rec, t + 16);
    int64_t next = t + 20;
    QRectF rect;
    bool hasRect = false;
    // Without the rectangle the next field moves up by 16 bytes: the offset of the advances is at
    // 72 with a rectangle and at 56 without one. A wrong choice here would read a coordinate as an
    // offset.
    if (!(options & U_ETO_NO_RECT)) {
        rect = RectL(rec, next);
        hasRect = true;
        next += 16;
    }
    const uint32_t offDx = U32(rec, next);
    const int64_t charBytes = wide ? 2 : 1;
    // String offsets count from the start of the record. The cap on the character count also
    // bounds the memory used for the text and its advances.
    if (nChars > 1'000'000 || static_cast<int64_t>(offString) + charBytes * nChars > rec.size()) return false;
    QString text;
    if (wide) {
        text.resize(static_cast<qsizetype>(nChars));
        for (uint32_t i = 0; i < nChars; ++i) text[i] = QChar(U16(rec, offString + 2LL * i));
    } else {
        text = m_gdi->DecodeAnsi(QByteArrayView(rec.data() + offString, nChars));
    }
    std::vector<double> dx;
    // With U_ETO_PDY the advances are stored as x and y pairs. The stride of 8 steps over the y
    // values, and only the x values are used.
    const int64_t dxStride = (options & U_ETO_PDY) ? 8 : 4;
    // Missing or cut-off advances do not fail the record; the text is then drawn without them.
    if (offDx != 0 && static_cast<int64_t>(offDx) + dxStride * nChars <= rec.size()) {
        // One advance per stored character; for ANSI text a double-byte character has two.
        std::vector<double> perUnit;
        for (uint32_t i = 0; i < nChars; ++i) perUnit.push_back(I32(rec, offDx + dxStride * i));
        if (wide) {
            dx = std::move(perUnit);
        } else {
            size_t at = 0;
            for (QChar ch : text) {
                double sum = 0;
                // Advances 6, 6 and 7 for one double-byte and one single-byte character become 12
                // and 7. The index test stops the sum when the list runs out.
                for (int k = 0; k < m_gdi->AnsiByteCount(ch) && at < perUnit.size(); ++k) sum += perUnit[at++];
                dx.push_back(sum);
            }
        }
        // The list must match the text one to one. If decoding gave another number of characters,
        // the advances are dropped, since they would be applied to the wrong ones.
        if (dx.size() != static_cast<size_t>(text.size())) dx.clear();
    }
    m_gdi->TextOut(ref, text, dx.empty() ? nullptr : &dx, options, hasRect ? &rect : nullptr);
    return true;
}

bool TEmfWalker::PlayBlt(uint32_t type, QByteArrayView rec) {
    switch (type) {
    case U_EMR_STRETCHDIBITS: {
        U_EMRSTRETCHDIBITS r;
        if (!Fetch(rec, r)) return false;
        QImage img = RecordDib(rec, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc);
        QRectF dest(QPointF(r.Dest.x, r.Dest.y), QSizeF(r.cDest.x, r.cDest.y));
        if (img.isNull()) return false;
        m_gdi->DrawBitmap(dest, img, QRectF(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y), r.dwRop);
        return true;
    }
    case U_EMR_SETDIBITSTODEVICE: {
        U_EMRSETDIBITSTODEVICE r;
        if (!Fetch(rec, r)) return false;
        QImage img = RecordDib(rec, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc);
        if (img.isNull()) return false;
        // This record has no destination size, so the source size is used for both and the bitmap
        // keeps its scale in logical units. It has no raster operation either, so a fixed one is
        // passed.
        QRectF dest(QPointF(r.Dest.x, r.Dest.y), QSizeF(r.cSrc.x, r.cSrc.y));
        m_gdi->DrawBitmap(dest, img, QRectF(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y), 0x00CC0020);
        return true;
    }
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_ALPHABLEND: {
        // The three record types begin with the same fields, so the shorter structure reads the
        // common part of each.
        U_EMRBITBLT r;
        if (!Fetch(rec, r)) return false;
        QRectF dest(QPointF(r.Dest.x, r.Dest.y), QSizeF(r.cDest.x, r.cDest.y));
        // A plain BitBlt does not scale, so its source is as large as its destination. The other
        // two types carry their own source size behind the common part, which is why they are
        // fetched a second time.
        QSizeF srcSize(r.cDest.x, r.cDest.y);
        if (type != U_EMR_BITBLT) {
            U_EMRSTRETCHBLT s;
            if (!Fetch(rec, s)) return false;
            srcSize = QSizeF(s.cSrc.x, s.cSrc.y);
        }
        if (r.cbBmiSrc == 0) {
            // No source: a pattern or a constant fill.
            m_gdi->PatBlt(dest, type == U_EMR_ALPHABLEND ? 0x00F00021 : r.dwRop);
            return true;
        }
        QImage img = RecordDib(rec, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc);
        if (img.isNull()) return false;
        m_gdi->DrawBitmap(dest, img, QRectF(QPointF(r.Src.x, r.Src.y), srcSize),
                          type == U_EMR_ALPHABLEND ? 0x00CC0020 : r.dwRop, type == U_EMR_ALPHABLEND);
        return true;
    }
    default: return false;
    }
}

// Record fields start at offset 8, after type and size. The single-value cases read through the
// bounded accessors, so a short record yields zeros, while the cases that copy a structure check
// the length themselves.
bool TEmfWalker::Play(uint32_t type, QByteArrayView rec) {
    TGdiPlayback& g = *m_gdi;
    switch (type) {
    // The header was evaluated before the walk and comments draw nothing. They return true so that
    // they do not count as skipped.
    case U_EMR_HEADER:
    case U_EMR_EOF:
    case U_EMR_COMMENT: return true;
    case U_EMR_SETMAPMODE: g.SetMapMode(static_cast<int>(U32(rec, 8))); return true;
    case U_EMR_SETWINDOWEXTEX: g.SetWindowExt(PointL(rec, 8)); return true;
    case U_EMR_SETWINDOWORGEX: g.SetWindowOrg(PointL(rec, 8)); return true;
    case U_EMR_SETVIEWPORTEXTEX: g.SetViewportExt(PointL(rec, 8)); return true;
    case U_EMR_SETVIEWPORTORGEX: g.SetViewportOrg(PointL(rec, 8)); return true;
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: {
        // Both scale records have the same layout, so one structure serves for them and the type
        // tells which extent is scaled.
        U_EMRSCALEVIEWPORTEXTEX r;
        if (!Fetch(rec, r)) return false;
        g.ScaleExt(type == U_EMR_SCALEWINDOWEXTEX, r.xNum, r.xDenom, r.yNum, r.yDenom);
        return true;
    }
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
        // The set record is the modify record without its mode: 8 bytes of head and six 4-byte
        // floats make 32. Zeroing the structure gives iMode a defined value when the record does
        // not contain it.
        U_EMRMODIFYWORLDTRANSFORM r{};
        if (rec.size() < 32) return false;
        std::memcpy(&r, rec.data(), type == U_EMR_SETWORLDTRANSFORM ? 32 : std::min<size_t>(sizeof r, rec.size()));
        QTransform x(r.xform.eM11, r.xform.eM12, r.xform.eM21, r.xform.eM22, r.xform.eDx, r.xform.eDy);
        // The set form has no mode to read, so 4 is passed in its place.
        g.ModifyWorldTransform(x, type == U_EMR_SETWORLDTRANSFORM ? 4 : static_cast<int>(r.iMode));
        return true;
    }
    // These values are stored as they come, without a range check, so code that reads the state
    // must cope with unknown ones.
    case U_EMR_SETBKMODE: g.State().BkMode = static_cast<int>(U32(rec, 8)); return true;
    case U_EMR_SETPOLYFILLMODE: g.State().PolyFillMode = static_cast<int>(U32(rec, 8)); return true;
    case U_EMR_SETTEXTALIGN: g.State().TextAlign = U32(rec, 8); return true;
    case U_EMR_SETTEXTCOLOR: g.State().TextColor = ColorAt(rec, 8); return true;
    case U_EMR_SETBKCOLOR: g.State().BkColor = ColorAt(rec, 8); return true;
    case U_EMR_SETARCDIRECTION: g.State().ArcDirection = static_cast<int>(U32(rec, 8)); return true;
    case U_EMR_SETMITERLIMIT: g.State().MiterLimit = U32(rec, 8); return true;
    case U_EMR_SETROP2: g.State().Rop2 = static_cast<int>(U32(rec, 8)); return true;
    case U_EMR_MOVETOEX: g.MoveTo(PointL(rec, 8)); return true;
    case U_EMR_LINETO: g.LineTo(PointL(rec, 8)); return true;
    case U_EMR_SETPIXELV: g.SetPixel(PointL(rec, 8), ColorAt(rec, 16)); return true;
    case U_EMR_RECTANGLE: g.Rectangle(RectL(rec, 8)); return true;
    case U_EMR_ELLIPSE: g.Ellipse(RectL(rec, 8)); return true;
    case U_EMR_ROUNDRECT: g.RoundRect(RectL(rec, 8), QSizeF(I32(rec, 24), I32(rec, 28))); return true;
    case U_EMR_ARC:
    case U_EMR_ARCTO:
    case U_EMR_CHORD:
    case U_EMR_PIE: {
        TGdiArcKind kind = type == U_EMR_ARC     ? TGdiArcKind::Arc
                           : type == U_EMR_ARCTO ? TGdiArcKind::ArcTo
                           : type == U_EMR_CHORD ? TGdiArcKind::Chord
                                                 : TGdiArcKind::Pie;
        // The bounding box fills 8 to 23, followed by the start point at 24 and the end point at
        // 32.
        g.Arc(kind, RectL(rec, 8), PointL(rec, 24), PointL(rec, 32));
        return true;
    }
    case U_EMR_ANGLEARC: {
        U_EMRANGLEARC r;
        if (!Fetch(rec, r)) return false;
        g.AngleArc(QPointF(r.ptlCenter.x, r.ptlCenter.y), r.nRadius, r.eStartAngle, r.eSweepAngle);
        return true;
    }
    case U_EMR_SAVEDC: g.SaveDC(); return true;
    // The value is signed: in GDI a negative number counts back from the latest saved state, so -1
    // restores the last one.
    case U_EMR_RESTOREDC: g.RestoreDC(I32(rec, 8)); return true;
    case U_EMR_CREATEPEN: {
        U_EMRCREATEPEN r;
        if (!Fetch(rec, r)) return false;
        TGdiPen pen;
        pen.Style = r.lopn.lopnStyle;
        // The width is stored as a point, of which GDI uses only x.
        pen.Width = r.lopn.lopnWidth.x;
        pen.Color = Color(r.lopn.lopnColor);
        // EMF records name the handle they fill, whereas the WMF walker has to look for a free
        // slot.
        g.CreateObject(r.ihPen, TGdiObject::MakePen(pen));
        return true;
    }
    case U_EMR_EXTCREATEPEN: {
        U_EMREXTCREATEPEN r;
        // The fixed part ends at 52: 28 bytes up to the bitmap offsets and 24 of pen fields. Dash
        // entries may follow or be absent, so the copy takes the smaller of structure and record.
        // The fields used below all lie within the first 52 bytes.
        if (rec.size() < 52) return false;
        std::memcpy(&r, rec.data(), std::min<size_t>(sizeof r, rec.size()));
        TGdiPen pen;
        pen.Style = r.elp.elpPenStyle;
        pen.Width = r.elp.elpWidth;
        pen.Color = Color(r.elp.elpColor);
        // A pen whose brush is null paints nothing, which the pen style has to express because
        // TGdiPen is given no brush style here.
        if (r.elp.elpBrushStyle == U_BS_NULL) pen.Style = U_PS_NULL;
        g.CreateObject(r.ihPen, TGdiObject::MakePen(pen));
        return true;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
        U_EMRCREATEBRUSHINDIRECT r;
        if (!Fetch(rec, r)) return false;
        TGdiBrush brush;
        brush.Style = r.lb.lbStyle;
        brush.Color = Color(r.lb.lbColor);
        brush.Hatch = r.lb.lbHatch;
        g.CreateObject(r.ihBrush, TGdiObject::MakeBrush(brush));
        return true;
    }
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_CREATEMONOBRUSH: {
        U_EMRCREATEDIBPATTERNBRUSHPT r;
        if (!Fetch(rec, r)) return false;
        TGdiBrush brush;
        brush.Style = U_BS_DIBPATTERN;
        brush.Pattern = RecordDib(rec, r.offBmi, r.cbBmi, r.offBits, r.cbBits);
        // An unreadable pattern becomes a solid grey brush. The handle is then still filled, and a
        // later select finds a brush instead of an empty slot.
        if (brush.Pattern.isNull()) brush.Style = U_BS_SOLID, brush.Color = Qt::gray;
        g.CreateObject(r.ihBrush, TGdiObject::MakeBrush(brush));
        return true;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        // ihFont, then LOGFONTW at 12 (92 bytes: 28 bytes of fields, 32 WCHARs of face name).
        if (rec.size() < 12 + 92) return false;
        TGdiFont font;
        // The field at 24, the orientation of single characters, is passed over; rotation comes
        // from the escapement at 20.
        font.Height = I32(rec, 12);
        font.Width = I32(rec, 16);
        font.Escapement = I32(rec, 20);
        font.Weight = I32(rec, 28);
        font.Italic = U8(rec, 32) != 0;
        font.Underline = U8(rec, 33) != 0;
        font.StrikeOut = U8(rec, 34) != 0;
        font.CharSet = U8(rec, 35);
        QString face;
        // The name ends at the first zero or after 32 units when it has no terminator. The last
        // unit ends at 40 + 64 = 104, exactly the length checked above.
        for (int i = 0; i < 32; ++i) {
            uint16_t c = U16(rec, 40 + 2 * i);
            if (c == 0) break;
            face.append(QChar(c));
        }
        font.Face = face;
        g.CreateObject(U32(rec, 8), TGdiObject::MakeFont(font));
        return true;
    }
    // Palettes are not used for drawing; the empty object just occupies the handle.
    case U_EMR_CREATEPALETTE: g.CreateObject(U32(rec, 8), TGdiObject()); return true;
    // The handle is passed as stored, including the high bit with which EMF marks stock objects.
    case U_EMR_SELECTOBJECT: g.SelectObject(U32(rec, 8)); return true;
    case U_EMR_DELETEOBJECT: g.DeleteObject(U32(rec, 8)); return true;
    case U_EMR_BEGINPATH: g.BeginPath(); return true;
    case U_EMR_ENDPATH: g.EndPath(); return true;
    case U_EMR_CLOSEFIGURE: g.CloseFigure(); return true;
    case U_EMR_ABORTPATH: g.AbortPath(); return true;
    // In the three path calls the first argument asks for filling and the second for the outline.
    case U_EMR_FILLPATH: g.DrawPath(true, false); return true;
    case U_EMR_STROKEPATH: g.DrawPath(false, true); return true;
    case U_EMR_STROKEANDFILLPATH: g.DrawPath(true, true); return true;
    case U_EMR_SELECTCLIPPATH: g.SelectClipPath(static_cast<int>(U32(rec, 8))); return true;
    case U_EMR_INTERSECTCLIPRECT: g.IntersectClipRect(RectL(rec, 8)); return true;
    case U_EMR_EXCLUDECLIPRECT: g.ExcludeClipRect(RectL(rec, 8)); return true;
    case U_EMR_OFFSETCLIPRGN: g.OffsetClip(PointL(rec, 8)); return true;
    // Accepted without effect, so it is not reported as skipped.
    case U_EMR_SETMETARGN: return true;
    case U_EMR_EXTSELECTCLIPRGN: {
        const uint32_t cb = U32(rec, 8), mode = U32(rec, 12);
        // A record without region data resets the clip, which is passed as no value. That differs
        // from a region that is present but empty.
        if (cb == 0)
            g.SelectDeviceClip(std::nullopt, static_cast<int>(mode));
        else
            g.SelectDeviceClip(RegionPath(rec, 16, cb), static_cast<int>(mode));
        return true;
    }
    case U_EMR_FILLRGN:
    case U_EMR_PAINTRGN: {
        // FILLRGN: bounds, cbRgnData, ihBrush, data; PAINTRGN: bounds, cbRgnData, data.
        const bool fill = type == U_EMR_FILLRGN;
        const uint32_t cb = U32(rec, 24);
        QPainterPath path = RegionPath(rec, fill ? 32 : 28, cb);
        // The brush handle exists only in the fill record, where it pushes the region data from 28
        // to 32. The paint record passes no handle.
        g.FillDeviceRegion(path, fill ? std::optional<uint32_t>(U32(rec, 28)) : std::nullopt);
        return true;
    }
    case U_EMR_EXTTEXTOUTW: return PlayText(rec, true);
    case U_EMR_EXTTEXTOUTA: return PlayText(rec, false);
    case U_EMR_STRETCHDIBITS:
    case U_EMR_SETDIBITSTODEVICE:
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_ALPHABLEND: return PlayBlt(type, rec);
    default:
        // Poly records are recognized by their two number ranges, one per coordinate width. Types
        // not named above and outside these ranges are reported as skipped.
        if ((type >= U_EMR_POLYBEZIER && type <= U_EMR_POLYPOLYGON) ||
            (type >= U_EMR_POLYBEZIER16 && type <= U_EMR_POLYPOLYGON16))
            return PlayPoly(type, rec);
        return false;
    }
}

bool ReadEmfHeader(QByteArrayView d, TMetafileHeader& h) {
    // 88 bytes is the shortest header with all fields read here; the longer, later forms only add
    // to its end. The type number alone is a weak sign, so the signature at 40 is required as
    // well.
    if (d.size() < 88 || U32(d, 0) != U_EMR_HEADER) return false;
    const uint32_t size = U32(d, 4);
    if (size < 88 || size > d.size() || size % 4 != 0 || U32(d, 40) != kEmfSignature) return false;
    h.Kind = TImageType::Emf;
    QRectF frame = RectL(d, 24).normalized();
    QSize devPx(I32(d, 72), I32(d, 76)), devMm(I32(d, 80), I32(d, 84));
    // The device size is a divisor here and in Play, so values that are not positive are replaced
    // as a set. The substitute gives 1024 / 320 = 3.2 pixels per millimetre in both directions.
    if (devPx.width() <= 0 || devPx.height() <= 0 || devMm.width() <= 0 || devMm.height() <= 0) {
        devPx = QSize(1024, 768);
        devMm = QSize(320, 240);
    }
    if (frame.width() <= 0 || frame.height() <= 0) {
        // No frame: take the bounds (device pixels) at the reference resolution.
        QRectF bounds = RectL(d, 8).normalized();
        // Converts pixels to hundredths of a millimetre. The bounds include their last pixel,
        // hence the + 1: on the substitute device, bounds from 0 to 319 give 320 × 320 × 100 /
        // 1024 = 10000, which is 100 mm.
        frame = QRectF(bounds.left() * devMm.width() * 100.0 / devPx.width(), bounds.top() * devMm.height() * 100.0 / devPx.height(),
                       (bounds.width() + 1) * devMm.width() * 100.0 / devPx.width(),
                       (bounds.height() + 1) * devMm.height() * 100.0 / devPx.height());
    }
    // The upper limit is 100 metres a side. It keeps the pixel size computed from the frame small
    // enough for an int: 1e7 gives about 378,000 pixels at 96 per inch.
    if (frame.width() <= 0 || frame.height() <= 0 || frame.width() > 1e7 || frame.height() > 1e7) return false;
    h.FrameHmm = frame;
    h.DevicePixels = devPx;
    h.DeviceMillimeters = devMm;
    h.ObjectCount = U16(d, 52);
    return true;
}

// ---------------------------------------------------------------------------------------
// WMF

QPointF P16(const U_POINT16& p) { return QPointF(p.x, p.y); }
QRectF R16(const U_RECT16& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

// Does no bounds check. The caller must have made sure that 4 × n bytes are present at data.
QPolygonF Points16(const char* data, int n) {
    QPolygonF poly(n);
    for (int i = 0; i < n; ++i) {
        U_POINT16 p;
        std::memcpy(&p, data + 4 * i, 4);
        poly[i] = P16(p);
    }
    return poly;
}

// A DIB at dib inside the record rec (whose end is recEnd) as an image.
QImage WmfDib(const char* dib, const char* recEnd) {
    // No length is passed for the bitmap, so the reader gets everything from its start to the true
    // end of the record and finds the extent from the bitmap's own header.
    if (!dib || dib >= recEnd) return QImage();
    try {
        return LoadDIB(QByteArrayView(dib, recEnd - dib));
    } catch (const Exception&) {
        return QImage();
    }
}

class TWmfWalker {
public:
    TWmfWalker(QByteArrayView data, TGdiPlayback* gdi) : m_data(data), m_gdi(gdi) {}

    bool Walk(TMetafilePlayStats& stats) {
        const char* base = m_data.data();
        const char* limit = base + m_data.size();
        U_WMRPLACEABLE placeable;
        U_WMRHEADER header;
        // Reads the placeable and the standard header in one go and returns their joint length,
        // which is where the first record starts.
        const int headerSize = wmfheader_get(base, limit, &placeable, &header);
        if (headerSize <= 0) return false;
        int64_t pos = headerSize;
        // The header is counted as a record, as happens in the EMF walk, where it is an ordinary
        // one.
        stats.Records += 1;
        while (pos + 6 <= m_data.size()) {
            const char* rec = base + pos;
            const size_t size = U_WMRRECSAFE_get(rec, limit);
            // A record has at least 6 bytes: a 4-byte size and a 2-byte function number. Smaller
            // results mean that no usable record was found, and they would also keep the loop from
            // moving on.
            if (size < 6 || pos + static_cast<int64_t>(size) > m_data.size()) return false;
            // The low byte of the function number identifies the record. The high byte is left out
            // of the comparison.
            const int type = static_cast<uint8_t>(rec[4]);
            ++stats.Records;
            if (m_gdi) {
                // libuemf's readers trust the counts inside a record (a string length, the
                // position of a field after it): each record is read from a copy followed
                // by more zero bytes than any such count can reach.
                constexpr size_t kPad = 65536 * 4 + 64;
                // A 16-bit count reaches 65535, which at 4 bytes a point is 262140 bytes and fits
                // in the padding. The buffer only grows, so most records reuse it without a new
                // allocation.
                if (m_scratch.size() < size + kPad) m_scratch.assign(size + kPad, '\0');
                std::memcpy(m_scratch.data(), rec, size);
                // The end passed on is that of the record, not of the padding. Play can therefore
                // tell real data from the zeros behind it.
                if (!Play(type, m_scratch.data(), m_scratch.data() + size)) ++stats.Skipped;
                // Clears what was just copied, so that the bytes behind the next, perhaps shorter,
                // record are zero again.
                std::memset(m_scratch.data(), 0, size);
            }
            if (type == U_WMR_EOF) return true;
            pos += static_cast<int64_t>(size);
        }
        return false;
    }

private:
    bool Play(int type, const char* rec, const char* end);
    int FreeSlot() const;

    QByteArrayView m_data;
    TGdiPlayback* m_gdi;
    std::vector<char> m_scratch;
};

// The readers fill the shared variables declared here and return 0 on failure, so a value may be
// used only after its reader succeeded. The padding keeps the readers within memory but not within
// the record, so the cases with variable-length data compare the returned pointers with end.
bool TWmfWalker::Play(int type, const char* rec, const char* end) {
    TGdiPlayback& g = *m_gdi;
    U_POINT16 a, b, c;
    U_RECT16 r;
    uint16_t w16 = 0, count = 0;
    int16_t i16a = 0, i16b = 0;
    U_COLORREF color;
    const char* data = nullptr;
    switch (type) {
    case U_WMR_EOF: return true;
    case U_WMR_SETBKCOLOR:
        if (!U_WMRSETBKCOLOR_get(rec, &color)) return false;
        g.State().BkColor = Color(color);
        return true;
    case U_WMR_SETTEXTCOLOR:
        if (!U_WMRSETTEXTCOLOR_get(rec, &color)) return false;
        g.State().TextColor = Color(color);
        return true;
    case U_WMR_SETBKMODE:
        if (!U_WMRSETBKMODE_get(rec, &w16)) return false;
        g.State().BkMode = w16;
        return true;
    case U_WMR_SETPOLYFILLMODE:
        if (!U_WMRSETPOLYFILLMODE_get(rec, &w16)) return false;
        g.State().PolyFillMode = w16;
        return true;
    case U_WMR_SETTEXTALIGN:
        if (!U_WMRSETTEXTALIGN_get(rec, &w16)) return false;
        g.State().TextAlign = w16;
        return true;
    case U_WMR_SETROP2:
        if (!U_WMRSETROP2_get(rec, &w16)) return false;
        g.State().Rop2 = w16;
        return true;
    case U_WMR_SETMAPMODE:
        if (!U_WMRSETMAPMODE_get(rec, &w16)) return false;
        return true;  // the window maps onto the picture frame whatever the mode
    case U_WMR_SETWINDOWORG:
        if (!U_WMRSETWINDOWORG_get(rec, &a)) return false;
        g.SetWindowOrg(P16(a));
        return true;
    case U_WMR_SETWINDOWEXT:
        if (!U_WMRSETWINDOWEXT_get(rec, &a)) return false;
        g.SetWindowExt(P16(a));
        return true;
    case U_WMR_OFFSETWINDOWORG:
        if (!U_WMROFFSETWINDOWORG_get(rec, &a)) return false;
        g.OffsetWindowOrg(P16(a));
        return true;
    case U_WMR_SCALEWINDOWEXT:
        if (!U_WMRSCALEWINDOWEXT_get(rec, &a, &b)) return false;
        // The second point holds the numerators and the first the denominators, so they are
        // swapped into the order that ScaleExt takes in the EMF walker.
        g.ScaleExt(true, b.x, a.x, b.y, a.y);
        return true;
    // These records are accepted without effect. Viewport changes belong here because the window
    // is mapped straight onto the picture frame.
    case U_WMR_SETVIEWPORTORG:
    case U_WMR_SETVIEWPORTEXT:
    case U_WMR_OFFSETVIEWPORTORG:
    case U_WMR_SCALEVIEWPORTEXT:
    case U_WMR_SETSTRETCHBLTMODE:
    case U_WMR_SETMAPPERFLAGS:
    case U_WMR_SETRELABS:
    case U_WMR_SETTEXTCHAREXTRA:
    case U_WMR_SETTEXTJUSTIFICATION:
    case U_WMR_REALIZEPALETTE:
    case U_WMR_SELECTPALETTE:
    case U_WMR_ESCAPE: return true;
    case U_WMR_MOVETO:
        if (!U_WMRMOVETO_get(rec, &a)) return false;
        g.MoveTo(P16(a));
        return true;
    case U_WMR_LINETO:
        if (!U_WMRLINETO_get(rec, &a)) return false;
        g.LineTo(P16(a));
        return true;
    case U_WMR_SETPIXEL:
        if (!U_WMRSETPIXEL_get(rec, &color, &a)) return false;
        g.SetPixel(P16(a), Color(color));
        return true;
    case U_WMR_RECTANGLE:
        if (!U_WMRRECTANGLE_get(rec, &r)) return false;
        g.Rectangle(R16(r));
        return true;
    case U_WMR_ELLIPSE:
        if (!U_WMRELLIPSE_get(rec, &r)) return false;
        g.Ellipse(R16(r));
        return true;
    case U_WMR_ROUNDRECT:
        if (!U_WMRROUNDRECT_get(rec, &i16a, &i16b, &r)) return false;
        g.RoundRect(R16(r), QSizeF(i16a, i16b));
        return true;
    case U_WMR_ARC:
    case U_WMR_PIE:
    case U_WMR_CHORD: {
        int ok = type == U_WMR_ARC   ? U_WMRARC_get(rec, &a, &b, &r)
                 : type == U_WMR_PIE ? U_WMRPIE_get(rec, &a, &b, &r)
                                     : U_WMRCHORD_get(rec, &a, &b, &r);
        if (!ok) return false;
        g.Arc(type == U_WMR_ARC ? TGdiArcKind::Arc : type == U_WMR_PIE ? TGdiArcKind::Pie : TGdiArcKind::Chord, R16(r), P16(a),
              P16(b));
        return true;
    }
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        int ok = type == U_WMR_POLYGON ? U_WMRPOLYGON_get(rec, &count, &data) : U_WMRPOLYLINE_get(rec, &count, &data);
        // The count is the record's own claim: 100 points need 400 bytes before end. Without the
        // test, the padding would be drawn as points at (0, 0).
        if (!ok || !data || data + 4LL * count > end) return false;
        QPolygonF poly = Points16(data, count);
        if (type == U_WMR_POLYGON)
            g.Polygon(poly);
        else
            g.Polyline(poly);
        return true;
    }
    case U_WMR_POLYPOLYGON: {
        const uint16_t* counts = nullptr;
        if (!U_WMRPOLYPOLYGON_get(rec, &count, &counts, &data) || !counts || !data ||
            reinterpret_cast<const char*>(counts) + 2LL * count > end)
            return false;
        std::vector<QPolygonF> polys;
        const char* p = data;
        for (int i = 0; i < count; ++i) {
            uint16_t n;
            std::memcpy(&n, reinterpret_cast<const char*>(counts) + 2 * i, 2);
            // The count array was checked above, and here each polygon's points are checked before
            // they are read. The pointer then moves on to the next polygon. A failure drops the
            // record as a whole, since drawing starts after the loop.
            if (p + 4LL * n > end) return false;
            polys.push_back(Points16(p, n));
            p += 4LL * n;
        }
        g.PolyPolygon(polys);
        return true;
    }
    case U_WMR_SAVEDC: g.SaveDC(); return true;
    case U_WMR_RESTOREDC:
        if (!U_WMRRESTOREDC_get(rec, &i16a)) return false;
        g.RestoreDC(i16a);
        return true;
    case U_WMR_INTERSECTCLIPRECT:
        if (!U_WMRINTERSECTCLIPRECT_get(rec, &r)) return false;
        g.IntersectClipRect(R16(r));
        return true;
    case U_WMR_EXCLUDECLIPRECT:
        if (!U_WMREXCLUDECLIPRECT_get(rec, &r)) return false;
        g.ExcludeClipRect(R16(r));
        return true;
    case U_WMR_OFFSETCLIPRGN:
        if (!U_WMROFFSETCLIPRGN_get(rec, &a)) return false;
        g.OffsetClip(P16(a));
        return true;
    case U_WMR_SELECTCLIPREGION:
        // Regions are not kept; selecting one (the usual use resets the clip) clears it.
        g.SelectDeviceClip(std::nullopt, 5);
        return true;
    case U_WMR_TEXTOUT: {
        // Length (signed) comes before the string and the position after it.
        const int16_t stored = I16(QByteArrayView(rec, end - rec), 6);
        // Tested before the reader runs, because the reader finds the position by way of this
        // length. The string is padded to an even size: length 5 takes 6 bytes, so the record
        // needs 8 + 6 + 4 = 18.
        if (stored < 0 || 8 + ((stored + 1) & ~1) + 4 > end - rec) return false;
        int16_t length = 0;
        const char* s = nullptr;
        if (!U_WMRTEXTOUT_get(rec, &a, &length, &s) || !s || length < 0 || s + length > end) return false;
        g.TextOut(P16(a), g.DecodeAnsi(QByteArrayView(s, length)), nullptr, 0, nullptr);
        return true;
    }
    case U_WMR_EXTTEXTOUT: {
        const int16_t stored = I16(QByteArrayView(rec, end - rec), 10);
        // The string starts at 14 at the earliest; a rectangle in front of it moves it further
        // back. This is therefore a minimum, and the pointer returned by the reader is checked
        // again below.
        if (stored < 0 || 14 + stored > end - rec) return false;
        int16_t length = 0;
        uint16_t opts = 0;
        const char* s = nullptr;
        const int16_t* dx = nullptr;
        U_RECT16 rect{};
        if (!U_WMREXTTEXTOUT_get(rec, &a, &length, &opts, &s, &dx, &rect) || !s || length < 0 || s + length > end)
            return false;
        QString text = g.DecodeAnsi(QByteArrayView(s, length));
        std::vector<double> advances;
        // Advances are optional. They are used only if the whole array lies within the record, as
        // the zeros behind it would put characters on top of each other.
        if (dx && reinterpret_cast<const char*>(dx) + 2LL * length <= end) {
            // One advance per byte; double-byte characters carry two, which are summed.
            std::vector<double> perByte;
            for (int i = 0; i < length; ++i) {
                int16_t v;
                std::memcpy(&v, reinterpret_cast<const char*>(dx) + 2 * i, 2);
                perByte.push_back(v);
            }
            int byteIndex = 0;
            for (int i = 0; i < text.size() && byteIndex < length; ++i) {
                int bytes = g.AnsiByteCount(text.at(i));
                double sum = 0;
                // Bytes with advances 8, 8 and 5, holding one double-byte and one single-byte
                // character, give 16 and 5.
                for (int k = 0; k < bytes && byteIndex < length; ++k) sum += perByte[byteIndex++];
                advances.push_back(sum);
            }
            // A list that does not match the decoded text is dropped, and the text is drawn
            // without given advances.
            if (static_cast<int>(advances.size()) != text.size()) advances.clear();
        }
        QRectF rf = R16(rect);
        // The rectangle is stored only when one of these two options is set. Otherwise the
        // variable still holds zeros and must not be passed as a real rectangle.
        const bool hasRect = opts & (U_ETO_OPAQUE | U_ETO_CLIPPED);
        g.TextOut(P16(a), text, advances.empty() ? nullptr : &advances, opts, hasRect ? &rf : nullptr);
        return true;
    }
    case U_WMR_CREATEPENINDIRECT: {
        U_PEN pen;
        if (!U_WMRCREATEPENINDIRECT_get(rec, &pen)) return false;
        TGdiPen p;
        p.Style = pen.Style;
        p.Width = pen.Widthw[0];
        p.Color = Color(pen.Color);
        // WMF create records do not name a slot: a new object takes the first free one, and later
        // records select it by that index. The order of creating and deleting therefore has to be
        // followed exactly.
        g.CreateObject(static_cast<uint32_t>(FreeSlot()), TGdiObject::MakePen(p));
        return true;
    }
    case U_WMR_CREATEBRUSHINDIRECT: {
        const char* brush = nullptr;
        // The logical brush is 8 bytes: style 2, colour 4 and hatch 2.
        if (!U_WMRCREATEBRUSHINDIRECT_get(rec, &brush) || !brush || brush + 8 > end) return false;
        U_WLOGBRUSH lb;
        std::memcpy(&lb, brush, sizeof lb);
        TGdiBrush b2;
        b2.Style = lb.Style;
        b2.Color = Color(lb.Color);
        b2.Hatch = lb.Hatch;
        g.CreateObject(static_cast<uint32_t>(FreeSlot()), TGdiObject::MakeBrush(b2));
        return true;
    }
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        uint16_t style = 0, usage = 0;
        const char* bm16 = nullptr;
        const char* dib = nullptr;
        TGdiBrush brush;
        if (U_WMRDIBCREATEPATTERNBRUSH_get(rec, &style, &usage, &bm16, &dib) && dib) brush.Pattern = WmfDib(dib, end);
        // Without a readable pattern the brush becomes solid grey. It still takes its slot, so the
        // indexes of later objects stay right.
        brush.Style = brush.Pattern.isNull() ? U_BS_SOLID : U_BS_DIBPATTERN;
        if (brush.Pattern.isNull()) brush.Color = Qt::gray;
        g.CreateObject(static_cast<uint32_t>(FreeSlot()), TGdiObject::MakeBrush(brush));
        return true;
    }
    case U_WMR_CREATEFONTINDIRECT: {
        const char* f = nullptr;
        // Five 16-bit numbers and eight single bytes make the 18 bytes in front of the face name.
        // The number at offset 6, the orientation, is not used.
        if (!U_WMRCREATEFONTINDIRECT_get(rec, &f) || !f || f + 18 > end) return false;
        QByteArrayView fv(f, end - f);
        TGdiFont font;
        font.Height = I16(fv, 0);
        font.Width = I16(fv, 2);
        font.Escapement = I16(fv, 4);
        font.Weight = I16(fv, 8);
        font.Italic = U8(fv, 10) != 0;
        font.Underline = U8(fv, 11) != 0;
        font.StrikeOut = U8(fv, 12) != 0;
        font.CharSet = U8(fv, 13);
        // The name ends at a zero byte, after 32 bytes or at the end of the record, whichever
        // comes first, because a record may be cut right after the name.
        int64_t n = 0;
        while (18 + n < fv.size() && n < 32 && fv[18 + n] != '\0') ++n;
        QByteArrayView faceBytes = fv.sliced(18, n);
        // The name is stored in the font's own character set. Decoding a Japanese one as Latin-1
        // would give a name that matches no installed font.
        font.Face = font.CharSet == 128 ? cp932::Decode(faceBytes) : QString::fromLatin1(faceBytes);
        g.CreateObject(static_cast<uint32_t>(FreeSlot()), TGdiObject::MakeFont(font));
        return true;
    }
    case U_WMR_CREATEPALETTE:
    case U_WMR_CREATEPATTERNBRUSH:
    case U_WMR_CREATEREGION:
        // Objects kept only to hold their slot in the object table.
        g.CreateObject(static_cast<uint32_t>(FreeSlot()), TGdiObject::MakePlaceholder());
        // A palette does not matter to the drawing and counts as played. A pattern brush or a
        // region is lost and counts as skipped, although its slot is taken in both cases.
        return type == U_WMR_CREATEPALETTE;
    case U_WMR_SELECTOBJECT:
        if (!U_WMRSELECTOBJECT_get(rec, &w16)) return false;
        g.SelectObject(w16);
        return true;
    case U_WMR_DELETEOBJECT:
        if (!U_WMRDELETEOBJECT_get(rec, &w16)) return false;
        g.DeleteObject(w16);
        return true;
    case U_WMR_PATBLT: {
        uint32_t rop = 0;
        if (!U_WMRPATBLT_get(rec, &a, &b, &rop)) return false;
        g.PatBlt(QRectF(P16(a), QSizeF(b.x, b.y)), rop);
        return true;
    }
    case U_WMR_DIBBITBLT:
    case U_WMR_DIBSTRETCHBLT:
    case U_WMR_STRETCHDIB:
    case U_WMR_SETDIBTODEV: {
        // Stays in force for SETDIBTODEV, whose record has no raster operation; the other three
        // types overwrite it.
        uint32_t rop = 0x00CC0020;
        const char* dib = nullptr;
        QRectF dest, src;
        if (type == U_WMR_DIBBITBLT) {
            if (!U_WMRDIBBITBLT_get(rec, &a, &b, &c, &rop, &dib)) return false;
            dest = QRectF(P16(a), QSizeF(b.x, b.y));
            // An unscaled copy stores one size, which serves for source and destination. The two
            // stretching types store a second one.
            src = QRectF(P16(c), QSizeF(b.x, b.y));
        } else if (type == U_WMR_DIBSTRETCHBLT) {
            U_POINT16 d;
            if (!U_WMRDIBSTRETCHBLT_get(rec, &a, &b, &c, &d, &rop, &dib)) return false;
            dest = QRectF(P16(a), QSizeF(b.x, b.y));
            src = QRectF(P16(c), QSizeF(d.x, d.y));
        } else if (type == U_WMR_STRETCHDIB) {
            U_POINT16 d;
            uint16_t usage = 0;
            if (!U_WMRSTRETCHDIB_get(rec, &a, &b, &c, &d, &usage, &rop, &dib)) return false;
            dest = QRectF(P16(a), QSizeF(b.x, b.y));
            src = QRectF(P16(c), QSizeF(d.x, d.y));
        } else {
            uint16_t usage = 0, scans = 0, start = 0;
            if (!U_WMRSETDIBTODEV_get(rec, &a, &b, &c, &usage, &scans, &start, &dib)) return false;
            dest = QRectF(P16(a), QSizeF(b.x, b.y));
            src = QRectF(P16(c), QSizeF(b.x, b.y));
        }
        // A missing bitmap is a valid form of these records: the raster operation then works on
        // the destination and the current brush alone. A bitmap that is present but unreadable is
        // skipped instead.
        if (!dib) {
            g.PatBlt(dest, rop);
            return true;
        }
        QImage img = WmfDib(dib, end);
        if (img.isNull()) return false;
        g.DrawBitmap(dest, img, src, rop);
        return true;
    }
    default: return false;
    }
}

int TWmfWalker::FreeSlot() const { return m_gdi->FirstFreeObjectSlot(); }

bool ReadWmfHeader(QByteArrayView d, TMetafileHeader& h) {
    if (d.size() < kPlaceableSize + kWmfHeaderSize || U32(d, 0) != kPlaceableKey) return false;
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    // The walker reads the header with this same function, so a header accepted here does not fail
    // there.
    if (wmfheader_get(d.data(), d.data() + d.size(), &placeable, &header) <= 0) return false;
    const int left = I16(d, 6), top = I16(d, 8), right = I16(d, 10), bottom = I16(d, 12);
    const int inch = U16(d, 14);
    // The corners may be stored in either order. QRect counts its right and bottom edges as
    // inside, so 1 is taken off: edges 0 and 1000 give a width of 1000.
    QRect box(QPoint(std::min(left, right), std::min(top, bottom)), QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    // The units per inch are a divisor two steps below.
    if (inch == 0 || box.width() <= 0 || box.height() <= 0) return false;
    h.Kind = TImageType::PlaceableWmf;
    h.WmfBox = box;
    h.WmfUnitsPerInch = inch;
    // An inch is 2540 hundredths of a millimetre, so a box 1440 units wide at 1440 units per inch
    // gives a frame of 2540. The frame starts at 0 and carries just the size; the box keeps the
    // position.
    h.FrameHmm = QRectF(0, 0, box.width() * 2540.0 / inch, box.height() * 2540.0 / inch);
    h.ObjectCount = U16(d, kPlaceableSize + 10);
    return true;
}

}  // namespace

bool TMetafilePlayer::ReadHeader(QByteArrayView data, TMetafileHeader& header) {
    // Clears what an earlier call left behind. A failed call may already have filled in some
    // fields, so the header may be used only when the result is true.
    header = TMetafileHeader();
    if (data.size() >= 4 && U32(data, 0) == kPlaceableKey) return ReadWmfHeader(data, header);
    if (data.size() >= 4 && U32(data, 0) == U_EMR_HEADER) return ReadEmfHeader(data, header);
    // Bare WMF data without the placeable header ends here, since it does not say how large the
    // picture is.
    return false;
}

bool TMetafilePlayer::CheckRecords(QByteArrayView data) {
    TMetafileHeader h;
    if (!ReadHeader(data, h)) return false;
    TMetafilePlayStats stats;
    // The null playback makes this a structural check: no painter is needed and nothing is drawn.
    if (h.Kind == TImageType::Emf) return TEmfWalker(data, nullptr).Walk(stats);
    return TWmfWalker(data, nullptr).Walk(stats);
}

// The result of the walk is not passed on: if it stops at a broken record, the part drawn so far
// stays. Zero records in the statistics mean that the header was refused or the destination was
// empty.
TMetafilePlayStats TMetafilePlayer::Play(QPainter& painter, QByteArrayView data, const QRectF& dest) {
    TMetafilePlayStats stats;
    TMetafileHeader h;
    if (!ReadHeader(data, h) || dest.width() <= 0 || dest.height() <= 0) return stats;
    // Playback changes the painter. In both branches the playback object lives in its own block
    // and is gone before restore is called.
    painter.save();
    if (h.Kind == TImageType::Emf) {
        // Reference device pixels → destination: the frame (0.01 mm) in reference pixels.
        const double pxPerMmX = static_cast<double>(h.DevicePixels.width()) / h.DeviceMillimeters.width();
        const double pxPerMmY = static_cast<double>(h.DevicePixels.height()) / h.DeviceMillimeters.height();
        // A frame of 10000 is 100 mm, which at 3.2 pixels per millimetre makes 320 reference
        // pixels. Drawn 640 wide, the picture is then scaled by 2.
        const QRectF frameRef(h.FrameHmm.left() / 100.0 * pxPerMmX, h.FrameHmm.top() / 100.0 * pxPerMmY,
                              h.FrameHmm.width() / 100.0 * pxPerMmX, h.FrameHmm.height() / 100.0 * pxPerMmY);
        // QTransform products apply from left to right: the frame's corner moves to the origin,
        // the frame is scaled, and the result moves to the destination. In another order the
        // offsets would be scaled too.
        QTransform toDest = QTransform::fromTranslate(-frameRef.left(), -frameRef.top()) *
                            QTransform::fromScale(dest.width() / frameRef.width(), dest.height() / frameRef.height()) *
                            QTransform::fromTranslate(dest.left(), dest.top());
        TGdiPlayback gdi(painter, dest, toDest, TGdiPlayback::Mode::Emf, pxPerMmX, pxPerMmY);
        TEmfWalker(data, &gdi).Walk(stats);
    } else {
        TGdiPlayback gdi(painter, dest, QTransform(), TGdiPlayback::Mode::Wmf, 0, 0);
        // The box from the header is the starting window, for files whose records set none. Window
        // records met in the walk replace it. The object table also gets its size before the walk,
        // because create records look for free slots in it.
        gdi.SetWindowOrg(h.WmfBox.topLeft());
        gdi.SetWindowExt(QPointF(h.WmfBox.width(), h.WmfBox.height()));
        gdi.SetObjectTableSize(h.ObjectCount);
        TWmfWalker(data, &gdi).Walk(stats);
    }
    painter.restore();
    return stats;
}

// A frame of 2540, one inch, gives 96 pixels. A very small frame rounds to 0, for example 10 gives
// 0.38, so callers that need an image must allow for that.
QSize MetafilePixelSize(const TMetafileHeader& header) {
    return QSize(static_cast<int>(std::lrint(header.FrameHmm.width() * 96.0 / 2540.0)),
                 static_cast<int>(std::lrint(header.FrameHmm.height() * 96.0 / 2540.0)));
}

QByteArray MakePlaceableWmf(QByteArrayView bits, int mapMode, int xExt, int yExt) {
    // The window the records set, if any.
    bool haveOrg = false, haveExt = false;
    QPoint org, ext;
    // The bits have no placeable header, so the records start right after the standard one.
    int64_t pos = kWmfHeaderSize;
    if (bits.size() >= kWmfHeaderSize) {
        while (pos + 6 <= bits.size()) {
            const size_t size = U_WMRRECSAFE_get(bits.data() + pos, bits.data() + bits.size());
            // A broken record ends the search without an error, and the window found up to there
            // is used.
            if (size < 6) break;
            const int type = U8(bits, pos + 4);
            if (type == U_WMR_SETWINDOWORG) {
                // Window records store y before x, so x is at 8 and y at 6. If there are several,
                // the last one before the end counts.
                org = QPoint(I16(bits, pos + 8), I16(bits, pos + 6));
                haveOrg = true;
            } else if (type == U_WMR_SETWINDOWEXT) {
                ext = QPoint(I16(bits, pos + 8), I16(bits, pos + 6));
                haveExt = true;
            } else if (type == U_WMR_EOF) {
                break;
            }
            pos += static_cast<int64_t>(size);
        }
    }
    int inch = 2540;
    QRect box;
    if (haveExt && ext.x() != 0 && ext.y() != 0) {
        box = QRect(haveOrg ? org : QPoint(0, 0), QSize(std::abs(ext.x()), std::abs(ext.y())));
        // In these two modes xExt is taken as the width in hundredths of a millimetre: a window of
        // 1000 units over 2540 gives 1000 units per inch. The result is kept from 1 to 65535
        // because the field has 16 unsigned bits and ReadWmfHeader refuses 0.
        if ((mapMode == 7 || mapMode == 8) && xExt > 0)
            inch = std::clamp(static_cast<int>(std::lrint(std::abs(ext.x()) * 2540.0 / xExt)), 1, 65535);
        else
            inch = 1440;
    } else if (xExt > 0 && yExt > 0) {
        // Here the extents become the box itself. With 2540 units per inch, one unit is a
        // hundredth of a millimetre. The cap keeps the edges within the signed 16 bits in which
        // they are stored.
        box = QRect(0, 0, std::min(xExt, 32767), std::min(yExt, 32767));
    } else {
        // With neither window nor extents, a square of 1000 units at 1440 per inch is assumed,
        // about 17.6 mm a side.
        box = QRect(0, 0, 1000, 1000);
        inch = 1440;
    }
    QByteArray out;
    PutU32(out, kPlaceableKey);
    PutU16(out, 0);
    PutU16(out, static_cast<uint16_t>(box.left()));
    PutU16(out, static_cast<uint16_t>(box.top()));
    // Stores the edge just outside the box, the counterpart of the 1 taken off in ReadWmfHeader.
    // QRect::right() would make the picture one unit narrower.
    PutU16(out, static_cast<uint16_t>(box.left() + box.width()));
    PutU16(out, static_cast<uint16_t>(box.top() + box.height()));
    PutU16(out, static_cast<uint16_t>(inch));
    PutU32(out, 0);
    uint16_t checksum = 0;
    // The checksum is the exclusive or of the ten words before it, so it can be formed only once
    // those 20 bytes are complete.
    for (int i = 0; i < 10; ++i) checksum ^= U16(out, 2 * i);
    PutU16(out, checksum);
    out.append(bits.data(), bits.size());
    return out;
}
