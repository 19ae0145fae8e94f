#pragma once
// Graphics elements, outputs and contexts. Draw objects turn their data into graphics
// elements with millimetre geometry and hand them to an IGraphicsOutput: a TCanvasWrapper
// draws each at once, a TGraphicsRecorder records them for playback at any scale, offset and
// clip. Elements draw on an IGraphicsContext, which maps millimetres to device pixels for one
// canvas and keeps a stack of clip regions.

#include "foundation/Exceptions.h"
#include "foundation/Geometry.h"
#include "graphics/Canvas.h"

#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

MB_DECLARE_EXCEPTION(EGraphicsOpeException, Exception)

// Device pixels per inch on each axis.
struct TDeviceScale {
    float X = 96, Y = 96;
    bool operator==(const TDeviceScale&) const = default;
};

class IGraphicsContext;

// One self-contained figure in millimetres.
class TGraphicsElement {
public:
    virtual ~TGraphicsElement() = default;
    // Paints the element. The base throws EGraphicsOpeException("<class> drawOn").
    virtual void drawOn(IGraphicsContext& context);
    // The millimetre rectangle the element covers. The base throws "<class> getDrawingBox".
    virtual void getDrawingBox(TFloatRect& box) const;
    // True when drawOn touches nothing that other elements or threads share (only its own
    // fields and the calling thread's font caches), so that a recording holding only such
    // elements can be played on another thread while other recordings play elsewhere (one
    // recording on one thread at a time). Pictures (shared decoded images) answer false, as
    // does every element that does not say otherwise.
    virtual bool PlaysOnAnyThread() const { return false; }
};

// An element defined by one millimetre rectangle.
class TRectGraphicsElement : public TGraphicsElement {
public:
    explicit TRectGraphicsElement(const TFloatRect& box) : box(box) {}
    void getDrawingBox(TFloatRect& out) const override { out = box; }

    TFloatRect box;
};

// What an image offers for drawing into a device rectangle. clip is the context's current
// clip region (none when the context has no clip area); visible is the part of dest that
// needs painting; option is passed through from the element (1: draw the transparent colour
// as transparent; illustrations pass their TransparentBack, backgrounds 0).
class IDrawableImage {
public:
    virtual ~IDrawableImage() = default;
    virtual void DrawImage(TCanvas& canvas, const TRect& dest, const std::optional<QRegion>& clip, uint8_t option,
                           const TRect& visible) = 0;
};

// An image (counted reference) drawn into the element's box.
class TRefGraphicElement : public TRectGraphicsElement {
public:
    TRefGraphicElement(const TFloatRect& box, std::shared_ptr<IDrawableImage> image, uint8_t option)
        : TRectGraphicsElement(box), image(std::move(image)), option(option) {}
    void drawOn(IGraphicsContext& context) override;

    std::shared_ptr<IDrawableImage> image;
    uint8_t option;
};

// The context through which elements see a canvas.
class IGraphicsContext {
public:
    virtual ~IGraphicsContext() = default;
    virtual TDeviceScale getScale() const = 0;
    virtual TRect toDeviceRect(const TFloatRect& r) const = 0;
    virtual int32_t toDeviceX(float x) const = 0;
    virtual int32_t toDeviceY(float y) const = 0;
    virtual int32_t toDeviceWidth(float w) const = 0;
    virtual int32_t toDeviceHeight(float h) const = 0;
    virtual TCanvas& getCanvas() const = 0;
    // True and the device clip rectangle (the visible area) when the context has one.
    virtual bool getClipRect(TRect& rect) const = 0;
    // The region on top of the clip stack, or none when the stack is empty.
    virtual std::optional<QRegion> getClipRgn() const = 0;
    // Pushes r ∩ the current top and clips the canvas to it.
    virtual void pushClipRgn(const QRegion& r) = 0;
    // Pops the top region; throws "ClipStack empty" on an empty stack.
    virtual void popClipRgn() = 0;
};

// The shared part of both contexts: canvas, scale and the clip stack. The canvas's clip at
// creation is the base: pushed regions clip within it, and popping the last region (or
// destroying the context, or an exception during playback) puts it back.
class TAbstractGraphicsContext : public IGraphicsContext {
public:
    TAbstractGraphicsContext(TCanvas& canvas, TDeviceScale scale);
    // Restores the canvas's clip when regions are left; never throws (see CheckClipStackEmpty).
    ~TAbstractGraphicsContext() override;
    TAbstractGraphicsContext(const TAbstractGraphicsContext&) = delete;
    TAbstractGraphicsContext& operator=(const TAbstractGraphicsContext&) = delete;

    TDeviceScale getScale() const override { return scale; }
    TRect toDeviceRect(const TFloatRect& r) const override;
    TCanvas& getCanvas() const override { return canvas; }
    std::optional<QRegion> getClipRgn() const override;
    void pushClipRgn(const QRegion& r) override;
    void popClipRgn() override;

    int ClipDepth() const { return static_cast<int>(clipStack.size()); }
    // Throws EGraphicsOpeException("ClipStack not Empty") when regions are left, after putting
    // the canvas's clip back. Call before the context goes away.
    void CheckClipStackEmpty();

protected:
    TCanvas& canvas;
    TDeviceScale scale;
    std::vector<QRegion> clipStack;
    std::optional<QRegion> baseClip;  // the canvas's clip at creation
};

// Context of a canvas wrapper: device = round(mm × dpi ÷ 25.3999) + origin.
class TCanvasWrapperGraphicsContext : public TAbstractGraphicsContext {
public:
    // origin = originRect's Left/Top; clipRect (not owned, may be null) is the visible area.
    TCanvasWrapperGraphicsContext(TCanvas& canvas, const TRect& originRect, TDeviceScale scale, const TRect* clipRect);

    int32_t toDeviceX(float x) const override;
    int32_t toDeviceY(float y) const override;
    int32_t toDeviceWidth(float w) const override;
    int32_t toDeviceHeight(float h) const override;
    bool getClipRect(TRect& rect) const override;

private:
    const TRect* clipRect;
    QPoint origin;
};

// Context of a playback: device = round((mm + offset) × dpi ÷ 25.3999).
class TRecorderContext : public TAbstractGraphicsContext {
public:
    TRecorderContext(TCanvas& canvas, const TRect* clipRect, TFloatPoint offset, TDeviceScale scale);

    int32_t toDeviceX(float x) const override;
    int32_t toDeviceY(float y) const override;
    int32_t toDeviceWidth(float w) const override;
    int32_t toDeviceHeight(float h) const override;
    bool getClipRect(TRect& rect) const override;

private:
    const TRect* clipRect;
    TFloatPoint offset;
};

// Where draw objects hand their elements.
class IGraphicsOutput {
public:
    virtual ~IGraphicsOutput() = default;
    virtual bool isPrinting() const = 0;
    // The output takes ownership of the element.
    virtual void addElement(std::unique_ptr<TGraphicsElement> element) = 0;
    // Clips what follows to the millimetre rectangle (within any clip area already pushed).
    virtual void pushClipArea(const TFloatRect& area) = 0;
    virtual void popClipArea() = 0;
};

// Draws every element at once on a canvas (the screen, property previews, clipboard pictures).
class TCanvasWrapper : public IGraphicsOutput {
public:
    TCanvasWrapper(TCanvas& canvas, const TRect& originRect, TDeviceScale scale, const TRect* clipRect);

    bool isPrinting() const override { return false; }
    void addElement(std::unique_ptr<TGraphicsElement> element) override;
    void pushClipArea(const TFloatRect& area) override;
    void popClipArea() override;

    TCanvasWrapperGraphicsContext& Context() { return context; }
    // Throws "ClipStack not Empty" when clip areas were left pushed (the canvas clip is put
    // back first). The destructor puts it back silently.
    void Finish() { context.CheckClipStackEmpty(); }

private:
    TCanvasWrapperGraphicsContext context;
};

// Plays a recording back.
class IGraphicsPlayback {
public:
    virtual ~IGraphicsPlayback() = default;
    // clipRect (may be null): the device area to paint; elements wholly outside it are skipped.
    virtual void playBack(TCanvas& canvas, TDeviceScale scale, const TRect* clipRect, TFloatPoint offset) = 0;
    // Whether the playback may run on a thread other than the one that recorded it, while
    // other recordings play elsewhere (see TGraphicsElement::PlaysOnAnyThread).
    virtual bool PlaysOnAnyThread() const { return false; }
};

// One record of a recording.
class TRecorderElement {
public:
    virtual ~TRecorderElement() = default;
    virtual void play(TRecorderContext& context) = 0;
};

class TGraphicsRecord : public TRecorderElement {
public:
    explicit TGraphicsRecord(std::unique_ptr<TGraphicsElement> element) : element(std::move(element)) {}
    void play(TRecorderContext& context) override;

    std::unique_ptr<TGraphicsElement> element;
};

class TPushClipRecord : public TRecorderElement {
public:
    explicit TPushClipRecord(const TFloatRect& area) : area(area) {}
    void play(TRecorderContext& context) override;

    TFloatRect area;
};

class TPopClipRecord : public TRecorderElement {
public:
    void play(TRecorderContext& context) override;
};

// Records elements and clip areas once (a printed sheet) and plays them back any number of
// times on any canvas, scale, offset and clip.
class TGraphicsRecorder : public IGraphicsOutput, public IGraphicsPlayback {
public:
    bool isPrinting() const override { return true; }
    void addElement(std::unique_ptr<TGraphicsElement> element) override;
    void pushClipArea(const TFloatRect& area) override;
    void popClipArea() override;

    // An empty recording returns at once. An unbalanced one throws "ClipStack not Empty" (or
    // "ClipStack empty") after the canvas's clip was put back.
    void playBack(TCanvas& canvas, TDeviceScale scale, const TRect* clipRect, TFloatPoint offset) override;

    bool PlaysOnAnyThread() const override { return anyThread; }

    bool IsEmpty() const { return records.empty(); }
    size_t RecordCount() const { return records.size(); }

private:
    std::vector<std::unique_ptr<TRecorderElement>> records;
    bool anyThread = true;
};

// Whether a device box (a figure's extent, possibly of zero width or height) meets a clip
// rectangle. The box counts as covering at least the pixels on its edges.
bool DeviceBoxMeetsClip(const TRect& box, const TRect& clip);
