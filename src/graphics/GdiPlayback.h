#pragma once
// The device-context state of a metafile being played (pens, brushes, fonts, mapping, world
// transform, current position, path and clip) and the drawing of each GDI operation onto a
// QPainter. Geometry arrives in logical units; every shape becomes a path in logical units,
// is mapped to the destination by the current transformation and drawn untransformed, so
// that clipping, paths and the world transform compose as they do in GDI.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

struct TGdiPen {
    uint32_t Style = 0;  // PS_* with end cap, join and type bits
    double Width = 0;    // logical units; 0 is one device pixel
    QColor Color = Qt::black;
};

struct TGdiBrush {
    uint32_t Style = 0;  // BS_SOLID, BS_NULL, BS_HATCHED, pattern kinds
    QColor Color = Qt::white;
    uint32_t Hatch = 0;
    QImage Pattern;
};

struct TGdiFont {
    double Height = 0;  // logical units; negative: character height, positive: cell height
    double Width = 0;
    int Escapement = 0;  // tenths of a degree, counter-clockwise
    int Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    int CharSet = 1;
    QString Face;
};

struct TGdiObject {
    enum class Kind { None, Pen, Brush, Font, Placeholder } Type = Kind::None;
    TGdiPen Pen;
    TGdiBrush Brush;
    TGdiFont Font;

    static TGdiObject MakePen(const TGdiPen& p) {
        TGdiObject o;
        o.Type = Kind::Pen;
        o.Pen = p;
        return o;
    }
    static TGdiObject MakeBrush(const TGdiBrush& b) {
        TGdiObject o;
        o.Type = Kind::Brush;
        o.Brush = b;
        return o;
    }
    static TGdiObject MakeFont(const TGdiFont& f) {
        TGdiObject o;
        o.Type = Kind::Font;
        o.Font = f;
        return o;
    }
    static TGdiObject MakePlaceholder() {
        TGdiObject o;
        o.Type = Kind::Placeholder;
        return o;
    }
};

struct TGdiState {
    TGdiPen Pen;
    TGdiBrush Brush;
    TGdiFont Font;
    QColor TextColor = Qt::black;
    QColor BkColor = Qt::white;
    int BkMode = 2;        // OPAQUE
    int PolyFillMode = 1;  // ALTERNATE
    uint32_t TextAlign = 0;
    int ArcDirection = 1;  // counter-clockwise
    int Rop2 = 13;         // R2_COPYPEN
    double MiterLimit = 10;
    int MapMode = 1;  // MM_TEXT
    QPointF WindowOrg, WindowExt{1, 1}, ViewportOrg, ViewportExt{1, 1};
    QTransform World;
    QPointF Position;                  // current position, logical
    std::optional<QPainterPath> Clip;  // destination coordinates; none: unclipped
};

enum class TGdiArcKind { Arc, ArcTo, Chord, Pie };

class TGdiPlayback {
public:
    enum class Mode { Emf, Wmf };

    // dest: the destination rectangle (drawing is clipped to it). toDest maps reference
    // device pixels to the destination (EMF); for WMF the window maps onto dest.
    TGdiPlayback(QPainter& painter, const QRectF& dest, const QTransform& toDest, Mode mode, double pxPerMmX,
                 double pxPerMmY);
    ~TGdiPlayback();

    TGdiState& State() { return m_state; }

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF p);
    void SetWindowExt(QPointF p);
    void SetViewportOrg(QPointF p);
    void SetViewportExt(QPointF p);
    void OffsetWindowOrg(QPointF d);
    void ScaleExt(bool window, int xNum, int xDenom, int yNum, int yDenom);
    // mode: 1 identity, 2 left multiply, 3 right multiply, 4 set.
    void ModifyWorldTransform(const QTransform& x, int mode);

    // Objects.
    void SetObjectTableSize(int n);
    int FirstFreeObjectSlot() const;
    void CreateObject(uint32_t index, TGdiObject object);
    void SelectObject(uint32_t index);
    void DeleteObject(uint32_t index);

    // DC stack.
    void SaveDC();
    void RestoreDC(int which);

    // Drawing.
    void MoveTo(QPointF p);
    void LineTo(QPointF p);
    void SetPixel(QPointF p, const QColor& c);
    void Polyline(const QPolygonF& pts);
    void PolylineTo(const QPolygonF& pts);
    void PolyBezier(const QPolygonF& pts, bool fromCurrent);
    void Polygon(const QPolygonF& pts);
    void PolyPolygon(const std::vector<QPolygonF>& polys);
    void Rectangle(const QRectF& r);
    void RoundRect(const QRectF& r, QSizeF corner);
    void Ellipse(const QRectF& r);
    void Arc(TGdiArcKind kind, const QRectF& box, QPointF start, QPointF end);
    void AngleArc(QPointF centre, double radius, double startDeg, double sweepDeg);
    void TextOut(QPointF ref, const QString& text, const std::vector<double>* dx, uint32_t options, const QRectF* rect);
    void DrawBitmap(const QRectF& dest, const QImage& image, const QRectF& src, uint32_t rop, bool alpha = false);
    void PatBlt(const QRectF& dest, uint32_t rop);
    void FillDeviceRegion(const QPainterPath& refDevicePath, std::optional<uint32_t> brush);

    // Paths.
    void BeginPath();
    void EndPath();
    void CloseFigure();
    void AbortPath();
    void DrawPath(bool fill, bool stroke);
    void SelectClipPath(int mode);

    // Clipping.
    void IntersectClipRect(const QRectF& r);
    void ExcludeClipRect(const QRectF& r);
    void OffsetClip(QPointF d);
    // A region in reference device units (EMF), or none with RGN_COPY to clear the clip.
    void SelectDeviceClip(const std::optional<QPainterPath>& refDevicePath, int mode);

    // Text bytes of the current font's character set as Unicode.
    QString DecodeAnsi(QByteArrayView bytes) const;
    int AnsiByteCount(QChar c) const;

private:
    QTransform PageTransform() const;
    QTransform Full() const;
    void Draw(const QPainterPath& logical, bool fill, bool stroke);
    void DrawDevice(const QPainterPath& device, bool fill, bool stroke);
    QPen DevicePen() const;
    QBrush DeviceBrush(bool* none) const;
    void ApplyClip();
    void CombineClip(const QPainterPath& device, int mode);
    QPainterPath ArcPath(TGdiArcKind kind, const QRectF& box, QPointF start, QPointF end) const;
    void StockObject(uint32_t index);

    QPainter& m_painter;
    QRectF m_dest;
    QTransform m_toDest;
    Mode m_mode;
    double m_pxPerMmX, m_pxPerMmY;
    QPainterPath m_base;  // the destination rectangle within the painter's own clip
    TGdiState m_state;
    std::vector<TGdiState> m_saved;
    std::unordered_map<uint32_t, TGdiObject> m_objects;
    int m_objectTableSize = 0;
    bool m_inPath = false;
    QPainterPath m_path;  // destination coordinates
    bool m_rasterDevice = false;
};
