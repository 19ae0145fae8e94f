#pragma once
// Device regions with copy-on-write sharing, and a stack of saved clip regions for a canvas.

#include "foundation/Exceptions.h"
#include "foundation/Geometry.h"

#include <QPoint>
#include <QRegion>

#include <memory>
#include <vector>

class TCanvas;

MB_DECLARE_EXCEPTION(ERegionException, Exception)

// Region combination modes (the GDI numbers).
enum TRegionMode : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// Region kinds: empty, one rectangle, more than one rectangle.
enum TRegionKind : int { NULLREGION_KIND = 0, SIMPLEREGION_KIND = 1, COMPLEXREGION_KIND = 2 };

// One owned region; its kind is recomputed lazily after a change.
class TRgnData {
public:
    explicit TRgnData(QRegion region) : handle(std::move(region)) {}

    const QRegion& getHandle() const { return handle; }
    std::shared_ptr<TRgnData> clone() const;
    int getKind() const;
    // handle = handle <mode> other (RGN_COPY: handle = other). Throws "リージョン操作エラー"
    // for an unknown mode. Returns the new kind.
    int combine(const QRegion& other, int mode);
    int offset(QPoint p);
    int getBox(TRect& box) const;

private:
    QRegion handle;
    mutable int kind = NULLREGION_KIND;
    mutable bool kindStale = true;
};

// A region value, or no region. Copies share their data until one of them changes.
class TRegion {
public:
    TRegion() = default;  // no region
    static TRegion CreateRect(const TRect& r);
    // Ellipse and round rectangle: the pixels whose centres lie inside the shape. limit, when
    // given, restricts the rows that are built (a huge shape clipped to a small canvas).
    static TRegion CreateEllipse(const TRect& r, const TRect* limit = nullptr);
    static TRegion CreateRoundRect(const TRect& r, QPoint corner, const TRect* limit = nullptr);
    // The canvas's current clip region (no region when the canvas is not clipped), shifted by
    // minus controlOrigin.
    static TRegion CreateFromCanvas(const TCanvas& canvas, QPoint controlOrigin = QPoint());
    static TRegion FromQRegion(const QRegion& r);

    TRegion(const TRegion& other) { Assign(other); }
    TRegion& operator=(const TRegion& other) {
        if (this != &other) Assign(other);
        return *this;
    }
    TRegion(TRegion&&) noexcept = default;
    TRegion& operator=(TRegion&&) noexcept = default;

    // Shares the other region's data; when there is data both are marked shared.
    void Assign(const TRegion& other);
    // Replaces shared data by a private clone.
    void MakeUnique();
    bool HasData() const { return data != nullptr; }
    bool IsShared() const { return shared; }
    // The region, or nullptr when there is none.
    const QRegion* GetHandle() const { return data ? &data->getHandle() : nullptr; }
    const TRgnData* Data() const { return data.get(); }
    int GetKind() const { return data ? data->getKind() : NULLREGION_KIND; }
    // Throws "TRegion.getBounds" without data.
    void getBounds(TRect& bounds) const;
    void Offset(QPoint p);
    // this = this <mode> other; a region without data takes other's region for RGN_COPY/OR.
    void Combine(const TRegion& other, int mode);

private:
    std::shared_ptr<TRgnData> data;
    mutable bool shared = false;
    // Assign marks both sides; the flag of the source must change too.
    void MarkShared() const { shared = true; }
};

// Saves the canvas's clip region before each push and restores it on pop; destruction puts
// back the clip region from before the first push.
class TCanvasClipper {
public:
    explicit TCanvasClipper(TCanvas& canvas, QPoint controlOrigin = QPoint());
    ~TCanvasClipper();
    TCanvasClipper(const TCanvasClipper&) = delete;
    TCanvasClipper& operator=(const TCanvasClipper&) = delete;

    // Combines the canvas clip with region (null or without data: no region) by mode and
    // returns the kind of the resulting clip (0 empty, 1 simple, 2 complex).
    int pushClipRgn(const TRegion* region, int mode = RGN_AND);
    int pushClipRgn(const TRegion& region, int mode = RGN_AND) { return pushClipRgn(&region, mode); }
    // restore: put back the clip saved by the matching push (returns its kind), else leave the
    // canvas (returns 255). Throws "popClipRgnエラー" when nothing is saved.
    int popClipRgn(bool restore = true);
    int SavedCount() const { return static_cast<int>(saved.size()); }

private:
    TCanvas& canvas;
    QPoint controlOrigin;
    std::vector<TRegion> saved;
};
