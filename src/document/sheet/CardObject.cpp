/*
 * Carries out a card's editing, painting, printing and change notices. An edit is wrapped in an
 * operation and handed to the card's history, which performs it so that it can be undone. On the
 * screen, the background and grid are painted first and the objects over them, in device pixels;
 * printing sends elements measured in millimetres to an output. Both go through the object list
 * from the last index down, so that index 0 ends up on top. The geometry comes from the owning
 * sheet, and observers are told through one helper that tolerates changes to their list.
 */
#include "document/sheet/CardObject.h"

#include "document/operations/CardOperations.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawingContext.h"
#include "document/sheet/SheetObject.h"
#include "foundation/Coordinate.h"
#include "foundation/UserPrompt.h"
#include "graphics/Canvas.h"
#include "graphics/Illust.h"

#include <algorithm>
#include <cmath>

namespace {

// Hundredths of a millimetre become millimetres, so 1234 gives 12.34. The 64-bit parameter lets
// callers add positions and sizes without overflowing 32 bits.
float toMm(int64_t hundredths) { return static_cast<float>(static_cast<long double>(hundredths) / 100.0L); }

// The drawing area shown in the bleed, outside the label itself.
constexpr TColor kBleedAreaColor = RGBColor(255, 255, 220);
constexpr TColor kGridLineColor = RGBColor(128, 128, 128);
constexpr TColor kPrintAreaColor = RGBColor(0, 255, 255);
// Grid steps closer than this many pixels are not drawn: they would only fill the view.
constexpr int64_t kMinGridStepPixels = 2;

// floor(a / b) for b > 0.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCardObjList

TCardObject& TCardObjList::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return *m_items[static_cast<size_t>(index)];
}

// Compares addresses, not contents; -1 means the card is not in this list.
int TCardObjList::IndexOf(const TCardObject* card) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == card) return static_cast<int>(i);
    return -1;
}

// The reference stays good when the vector grows, because the card itself lives on the heap and
// only its pointer moves. It ends when the card is deleted from the list.
TCardObject& TCardObjList::Add(std::unique_ptr<TCardObject> card) {
    m_items.push_back(std::move(card));
    return *m_items.back();
}

void TCardObjList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError();
    m_items.erase(m_items.begin() + index);
}

// Erases from the front one by one because vector::clear leaves the order of destruction open.
void TCardObjList::Clear() {
    while (!m_items.empty()) m_items.erase(m_items.begin());
}

// ---------------------------------------------------------------------------------------------
// Elements

void TColorElement::drawOn(IGraphicsContext& context) {
    TCanvas& canvas = context.getCanvas();
    TCanvasStateSaver saved(canvas);
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = color;
    // Without a pen the box is pure fill, so no border line shows around the colour.
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Pen.Mode = TPenMode::Copy;
    canvas.Rectangle(context.toDeviceRect(box));
}

void TCardFrameGraphicsElement::drawOn(IGraphicsContext& context) {
    TCanvas& canvas = context.getCanvas();
    TCanvasStateSaver saved(canvas);
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Pen = TCanvasPen{clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
    canvas.Rectangle(context.toDeviceRect(box));
}

// ---------------------------------------------------------------------------------------------
// TCardObject

TCardObject::TCardObject(TSheetObject* sheet) : m_sheet(sheet) {}

// Cleared in the body, while the card's members and its object list are still whole.
TCardObject::~TCardObject() {
    // Operations still in the history own objects that refer to this card; they go first.
    m_history.Clear();
}

// A card without a sheet throws here, and so do GetDrawingSize and DrawBackground, which get their
// sizes through this method.
void TCardObject::GetGeometry(TLabelGeometry& g) const {
    if (!m_sheet) throw ESheetObjectException(QStringLiteral("TSheetObject.GetCardObjectGeometry"));
    m_sheet->GetCardGeometry(*this, g);
}

void TCardObject::ObjectChanged(TDrawObject& object) { NotifyObjectChanged(object); }

void TCardObject::GetDrawingSize(int32_t& width, int32_t& height) const {
    TLabelGeometry g;
    GetGeometry(g);
    width = g.Width;
    height = g.Height;
}

// LoadContent reaches this through the virtual hook, which is how objects read from a stream learn
// their card.
void TCardObject::AttachObject(TDrawObject& object) { object.SetCard(this); }

// Editing entry points ------------------------------------------------------------------------

void TCardObject::AddObject(std::unique_ptr<TDrawObject> object) {
    // Filled with push_back because an initializer list would have to copy the unique_ptr.
    std::vector<std::unique_ptr<TDrawObject>> objects;
    objects.push_back(std::move(object));
    AddObjects(std::move(objects));
}

void TCardObject::AddObjects(std::vector<std::unique_ptr<TDrawObject>> objects) {
    // Null entries go before the emptiness test, so adding a null object, or a list of nothing but
    // nulls, records no step.
    std::erase(objects, nullptr);
    if (objects.empty()) return;
    m_history.Perform(NewAddOperation(std::move(objects)));
}

// CopyFacesFrom builds its TAddOperation directly, so overriding this method does not change how a
// pasted face is added.
std::unique_ptr<TObjOperation> TCardObject::NewAddOperation(std::vector<std::unique_ptr<TDrawObject>> objects) {
    return std::make_unique<TAddOperation>(*this, std::move(objects));
}

void TCardObject::DeleteObjects(const TDrawObjList& objects) {
    if (objects.IsEmpty()) return;
    m_history.Perform(std::make_unique<TDeleteOperation>(*this, objects));
}

// The operation gets its own copy, so the caller keeps its background and may change it later. A
// null pointer is passed on and clears the card. Unlike the list methods, this one records a step
// on each call, even when the background is the same.
void TCardObject::SetBackImage(const TCardBackImage* background) {
    m_history.Perform(std::make_unique<TSetBackImage>(*this, background ? background->Copy() : nullptr));
}

// An empty list records no step: there is nothing to undo.
void TCardObject::MoveObjects(const TDrawObjList& objects, int32_t dx, int32_t dy, bool extend) {
    if (objects.IsEmpty()) return;
    // A move is merged only when it directly follows the one it extends. If steps are waiting to
    // be redone, they were made after that move, and altering it would change the positions they
    // build on. Any other kind of last step makes the cast give null and leads to a new move. Two
    // merged nudges of dx 5 undo as one move of 10.
    if (extend && m_history.CanUndo() && !m_history.CanRedo()) {
        auto* last = dynamic_cast<TMoveOperation*>(m_history.LastDone());
        if (last && &last->Card() == this && last->Extendable() && last->Objects() == objects) {
            last->ExtendMove(dx, dy);
            return;
        }
    }
    // The extend flag is stored with the new move, so that the next nudge can find it extendable.
    m_history.Perform(std::make_unique<TMoveOperation>(*this, objects, dx, dy, extend));
}

void TCardObject::BringToFront(const TDrawObjList& objects) {
    if (objects.IsEmpty()) return;
    m_history.Perform(std::make_unique<TUpOperation>(*this, objects));
}

void TCardObject::SendToBack(const TDrawObjList& objects) {
    if (objects.IsEmpty()) return;
    m_history.Perform(std::make_unique<TDownOperation>(*this, objects));
}

void TCardObject::GroupObjects(const TDrawObjList& objects) {
    if (objects.IsEmpty()) return;
    m_history.Perform(std::make_unique<TGroupOperation>(*this, objects));
}

void TCardObject::UngroupObject(TDrawGroup& group) { m_history.Perform(std::make_unique<TUnGroupOperation>(*this, group)); }

void TCardObject::LockObjects(const TDrawObjList& objects) {
    // The other fields of flags keep their initial values and do not reach the objects, because
    // Locked is the one field named.
    TFlagProperty flags;
    flags.Locked = true;
    ChangeOneProperty(objects, flags, {QStringLiteral("Locked")});
}

void TCardObject::UnlockObjects(const TDrawObjList& objects) {
    TFlagProperty flags;
    flags.Locked = false;
    ChangeOneProperty(objects, flags, {QStringLiteral("Locked")});
}

void TCardObject::ArrangeObjects(const TDrawObjList& objects, int mode) {
    if (objects.IsEmpty()) return;
    m_history.Perform(std::make_unique<TArrangeObjects>(*this, mode, objects));
}

void TCardObject::ChangeColor(const TDrawObjList& objects, TColor color, int part) {
    if (objects.IsEmpty()) return;
    m_history.Perform(std::make_unique<TChangeColor>(*this, color, part, objects));
}

void TCardObject::ChangeProperties(TDrawObject& object, const TObjProperty& property) {
    m_history.Perform(std::make_unique<TChangeProperties>(*this, property, object));
}

void TCardObject::ChangeProperties(TDrawObject& object, const std::vector<const TObjProperty*>& properties) {
    if (properties.empty()) return;
    m_history.Perform(std::make_unique<TChangeProperties>(*this, properties, object));
}

void TCardObject::ChangeOneProperty(const TDrawObjList& objects, const TObjProperty& property, const QStringList& fieldNames) {
    if (objects.IsEmpty()) return;
    m_history.Perform(std::make_unique<TChangeOneProperty>(*this, fieldNames, property, objects));
}

// The question is settled first, then the steps are gathered in a sequence. The card's content is
// not touched until the sequence is performed at the end, which makes the whole paste one step of
// the history.
void TCardObject::CopyFacesFrom(const TCardData& source, const TLabelGeometry* sourceGeometry) {
    bool clearFirst = false;
    if (!Objects().IsEmpty() || HasBackground()) {
        const QString label = QStringLiteral(u"ラベル");
        const QString question = label + QStringLiteral(u"面を複写します") + QLatin1Char('\r') + QStringLiteral(u"複写先の") +
                                 label + QStringLiteral(u"をクリアしてから複写しますか？");
        const TPromptAnswer answer = UserPrompt().YesNoCancel(question, TPromptAnswer::Cancel);
        // Yes clears the card first and No adds to what is there; any other answer leaves without
        // a step.
        if (answer != TPromptAnswer::Yes && answer != TPromptAnswer::No) return;
        clearFirst = answer == TPromptAnswer::Yes;
    }

    // Objects keep their place on the label when the two cards have different bleeds.
    int32_t dx = 0, dy = 0;
    if (sourceGeometry && (sourceGeometry->InnerX != 0 || sourceGeometry->InnerY != 0)) {
        TLabelGeometry g;
        GetGeometry(g);
        // With a source InnerX of 300 and 500 here, dx is 200: an object at 400, which is 100
        // inside the source label, lands at 600, again 100 inside.
        dx = g.InnerX - sourceGeometry->InnerX;
        dy = g.InnerY - sourceGeometry->InnerY;
    }

    auto sequence = std::make_unique<TOpeSequence>();
    AddCopyFacesPrefix(*sequence);
    if (clearFirst) {
        if (HasBackground()) sequence->Add(std::make_unique<TSetBackImage>(*this, nullptr));
        // Stands ahead of the add step, so that the old objects are removed before the copies join
        // the list.
        if (!Objects().IsEmpty()) sequence->Add(std::make_unique<TDeleteOperation>(*this, Objects().View()));
    }
    std::vector<std::unique_ptr<TDrawObject>> copies;
    for (const TDrawObject* object : source.Objects()) {
        // The clone is moved and adjusted before it joins the card, so these changes need no steps
        // of their own and the source stays as it was.
        std::unique_ptr<TDrawObject> copy = CloneObject(*object);
        copy->MoveBy(dx, dy);
        copy->AdjustInCard(*this);
        copies.push_back(std::move(copy));
    }
    if (!copies.empty()) sequence->Add(std::make_unique<TAddOperation>(*this, std::move(copies)));
    // A source without a background adds no step here, so this card keeps its own unless it was
    // cleared above.
    if (source.HasBackground()) sequence->Add(std::make_unique<TSetBackImage>(*this, source.BackImage().Copy()));
    // Steps from AddCopyFacesPrefix count too, so a prefix alone is still performed. An empty
    // source with nothing to clear and no prefix records nothing.
    if (sequence->Count() == 0) return;
    m_history.Perform(std::move(sequence));
}

// Painting ------------------------------------------------------------------------------------

void TCardObject::DrawBackground(const TCoordSystem& system, TCanvas& canvas, bool printingPreview, const TRect& offsets,
                                 const TRect& deviceRect) {
    TLabelGeometry g;
    GetGeometry(g);
    // The whole drawing area on the device; deviceRect is the part of it the view shows.
    const TRect area{deviceRect.Left + offsets.Left, deviceRect.Top + offsets.Top, deviceRect.Right + offsets.Right,
                     deviceRect.Bottom + offsets.Bottom};
    // Shifts the mapped point by the corner of the whole area, not of the visible part. With
    // deviceRect.Left 0 and offsets.Left -50 the shift is -50, which keeps the drawing in step
    // with the scrolled view.
    auto device = [&](int32_t x, int32_t y) { return system.LogicalToDevice(QPoint(x, y)) + QPoint(area.Left, area.Top); };
    auto deviceRectOf = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        const QPoint tl = device(left, top), br = device(right, bottom);
        return TRect{tl.x(), tl.y(), br.x(), br.y()};
    };

    TCanvasStateSaver saved(canvas);
    if (HasBackground() || printingPreview || (g.InnerX == 0 && g.InnerY == 0)) {
        // An image is stretched over the whole area so that it keeps its scale and place while the
        // view scrolls. A plain colour looks the same everywhere, so filling the visible part is
        // enough.
        BackImage().Paint(canvas, BackImage().Kind() == TCardBackImage::kImage ? area : deviceRect);
    } else {
        canvas.Brush.Style = TBrushStyle::Solid;
        canvas.Brush.Color = kBleedAreaColor;
        canvas.FillRect(deviceRect);
        canvas.Brush.Color = clWhite;
        // The label is the area cut in by the inner offset on both sides: Width 9700 with InnerX
        // 300 runs from 300 to 9400. It is filled after the bleed colour and covers it there.
        canvas.FillRect(deviceRectOf(g.InnerX, g.InnerY, g.Width - g.InnerX, g.Height - g.InnerY));
    }

    const TSheetObject* sheet = m_sheet;
    // The tests for a positive logical size also guard the two divisions below against zero.
    if (!printingPreview && sheet->ShowGrid && sheet->GridPitch.Value > 0 && system.LogicalWidth > 0 &&
        system.LogicalHeight > 0) {
        const int64_t pitch = sheet->GridPitch.Value;
        // The distance between grid lines in whole pixels: pitch 500 with 400 pixels for 10000
        // units gives 20. With 100 pixels for 50000 units it gives 1, and the grid is left out.
        const int64_t stepX = pitch * system.DeviceWidth / system.LogicalWidth;
        const int64_t stepY = pitch * system.DeviceHeight / system.LogicalHeight;
        if (stepX >= kMinGridStepPixels && stepY >= kMinGridStepPixels) {
            // Multiples of the pitch from the label's inner corner, from the first one at or
            // before the visible edge.
            const QPoint visibleStart = system.DeviceToLogical(QPoint(deviceRect.Left - area.Left, deviceRect.Top - area.Top));
            // Rounding down matters when the view starts left of the label. With InnerX 1300,
            // pitch 500 and a visible start of 100, the difference is -1200, floorDiv gives -3 and
            // x0 is -200; the next line, at 300, is the first one in view.
            const int64_t x0 = g.InnerX + floorDiv(visibleStart.x() - g.InnerX, pitch) * pitch;
            const int64_t y0 = g.InnerY + floorDiv(visibleStart.y() - g.InnerY, pitch) * pitch;
            std::vector<int> xs, ys;
            for (int64_t x = x0;; x += pitch) {
                // Each position is mapped from its logical value. Adding stepX instead would pile
                // up its rounding error from line to line.
                const int dx = device(static_cast<int32_t>(x), 0).x();
                // The right edge is exclusive, as is the bottom edge in the loop for y.
                if (dx >= deviceRect.Right) break;
                xs.push_back(dx);
            }
            for (int64_t y = y0;; y += pitch) {
                const int dy = device(0, static_cast<int32_t>(y)).y();
                if (dy >= deviceRect.Bottom) break;
                ys.push_back(dy);
            }
            if (sheet->GridLines) {
                // Xor combines the grey with what is already painted, so the lines show on light
                // and dark grounds alike: a white 255 becomes 127 and a black 0 becomes 128.
                canvas.Pen = TCanvasPen{kGridLineColor, 1, TPenStyle::Dot, TPenMode::Xor};
                for (int x : xs) {
                    canvas.MoveTo(x, deviceRect.Top);
                    canvas.LineTo(x, deviceRect.Bottom);
                }
                for (int y : ys) {
                    canvas.MoveTo(deviceRect.Left, y);
                    canvas.LineTo(deviceRect.Right, y);
                }
            } else {
                // In this style a single pixel marks each crossing, so 30 columns and 20 rows make
                // 600 dots.
                for (int y : ys)
                    for (int x : xs) canvas.SetPixel(x, y, clBlack);
            }
        }
    }

    // A clear brush keeps the outlines below from filling over the background and the grid. They
    // are drawn in the printing preview too, unlike the grid.
    canvas.Brush.Style = TBrushStyle::Clear;
    if (const auto* single = dynamic_cast<const TOnePaperType*>(sheet->PaperType())) {
        // RotateRect works on a copy, so the paper type's own print area stays as defined.
        TCoordRect printArea = single->PrintArea;
        single->RotateRect(printArea, sheet->Orientation(), sheet->IsBackCard(*this));
        canvas.Pen = TCanvasPen{kPrintAreaColor, 1, TPenStyle::Solid, TPenMode::Copy};
        canvas.Rectangle(deviceRectOf(printArea.Left().Value, printArea.Top().Value, printArea.Right().Value,
                                      printArea.Bottom().Value));
    } else if (sheet->Bleed() != 0) {
        canvas.Pen = TCanvasPen{clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
        canvas.Rectangle(deviceRectOf(g.InnerX, g.InnerY, g.Width - g.InnerX, g.Height - g.InnerY));
    }
}

void TCardObject::DrawObjects(const TCoordSystem& system, TCanvas& canvas, const TDrawingContext& context,
                              const TRect* clipRect, const TRect& origin) {
    float dpiX = 0, dpiY = 0;
    system.GetResolution(dpiX, dpiY);
    // The wrapper places the drawing area's corner at the origin, so objects draw at offset 0.
    TCanvasWrapper wrapper(canvas, origin, TDeviceScale{dpiX, dpiY}, clipRect);
    // Runs from the last index down to 0, so objects nearer the front paint over those behind.
    for (int i = Objects().Count(); i-- > 0;) {
        TDrawObject* object = Objects().Items(i);
        if (clipRect) {
            TRect box;
            object->GetPaintBox(system, box);
            // The paint box is relative to the drawing area, while the clip is in device
            // coordinates, so all four edges are shifted by origin's top-left. A box from 10 to 60
            // with origin.Left 100 becomes 110 to 160, and a clip that starts at 200 skips the
            // object.
            box = {box.Left + origin.Left, box.Top + origin.Top, box.Right + origin.Left, box.Bottom + origin.Top};
            if (!DeviceBoxMeetsClip(box, *clipRect)) continue;
        }
        // Objects draw through the same method on screen and on paper; here the wrapper takes the
        // place of the printing output.
        object->PrintOn(wrapper, TFloatPoint{0, 0}, context);
    }
}

void TCardObject::PrintOn(IGraphicsOutput& output, const TLabelGeometry& g, const TDrawingContext& context, bool printFrames) {
    // With X 1000, Width 9000 and trims of 100 on both sides, the clip runs from 11 to 99 mm. It
    // holds for the background and the objects until popClipArea.
    output.pushClipArea(TFloatRect{toMm(int64_t(g.X) + g.TrimLeft), toMm(int64_t(g.Y) + g.TrimTop),
                                   toMm(int64_t(g.X) + g.Width - g.TrimRight), toMm(int64_t(g.Y) + g.Height - g.TrimBottom)});
    // The trims are left out on purpose of scale: the background covers the full area, 10 to 100
    // mm in the example above, and the clip cuts its edges instead of the image being squeezed.
    const TFloatRect box{toMm(g.X), toMm(g.Y), toMm(int64_t(g.X) + g.Width), toMm(int64_t(g.Y) + g.Height)};
    const TCardBackImage& background = BackImage();
    if (background.PrintBackground) {
        // Kind 0 adds no element, so the paper shows through where the screen paints white. An
        // image kind that holds no image adds nothing either.
        if (background.Kind() == TCardBackImage::kColor)
            output.addElement(std::make_unique<TColorElement>(box, background.Color()));
        else if (background.Kind() == TCardBackImage::kImage && background.Image())
            output.addElement(std::make_unique<TRefGraphicElement>(box, background.Image(), 0));
    }
    const TFloatPoint offset{toMm(g.X), toMm(g.Y)};
    for (int i = Objects().Count(); i-- > 0;) {
        TDrawObject* object = Objects().Items(i);
        // NoPrint is tested here and not in DrawObjects, so such objects stay visible while
        // editing.
        if (!object->FlagProperty().NoPrint) object->PrintOn(output, offset, context);
    }
    // Must match the push above. The frame is added after it, so the trims cannot cut the outline.
    output.popClipArea();
    if (printFrames)
        output.addElement(std::make_unique<TCardFrameGraphicsElement>(
            TFloatRect{toMm(int64_t(g.X) + g.InnerX), toMm(int64_t(g.Y) + g.InnerY), toMm(int64_t(g.X) + g.Width - g.InnerX),
                       toMm(int64_t(g.Y) + g.Height - g.InnerY)}));
}

// Stream ---------------------------------------------------------------------------------------

void TCardObject::LoadFromStream(BinaryReader& r, TSharedImageList& shared) { LoadContent(r, shared, false); }

void TCardObject::SaveToStream(BinaryWriter& w, TSharedImageList& shared) const { SaveContent(w, shared); }

// Extensions and observers ---------------------------------------------------------------------

void TCardObject::AddExtension(std::unique_ptr<TCardExtension> extension) {
    // Set before the move, because the local pointer is empty once the list has taken the
    // extension.
    extension->card = this;
    m_extensions.addExtension(std::move(extension));
}

void TCardObject::AddObserver(ICardObserver* observer) {
    // A null observer is ignored, and a second registration of the same one has no effect, so it
    // is told once per change and one removal is enough.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

// Removing an observer that is not registered does nothing.
void TCardObject::RemoveObserver(ICardObserver* observer) { std::erase(m_observers, observer); }

template <class F>
void TCardObject::notify(F f) {
    // An observer may remove itself (or another) while it is told.
    const std::vector<ICardObserver*> observers = m_observers;
    // The loop runs over the copy, and each entry is looked up in the live list just before its
    // call. The lookup compares addresses only, so an observer that removed itself and was
    // destroyed during the round is never dereferenced. One added during the round is first told
    // at the next notice.
    for (ICardObserver* o : observers)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) f(*o);
}

// The six notices differ only in the callback they hand to notify, so the rules for observers that
// come or go during a round hold for each.
void TCardObject::NotifyCardChanged() {
    notify([](ICardObserver& o) { o.CardChanged(); });
}
void TCardObject::NotifyObjectChanged(TDrawObject& object) {
    // Capturing by reference is enough, as notify makes its calls before it returns and does not
    // keep the callback.
    notify([&](ICardObserver& o) { o.ObjectChanged(object); });
}
void TCardObject::NotifyObjectListChanging() {
    notify([](ICardObserver& o) { o.ObjectListChanging(); });
}
void TCardObject::NotifyObjectInserted(TDrawObject& object) {
    notify([&](ICardObserver& o) { o.ObjectInserted(object); });
}
void TCardObject::NotifyGeometryChanged() {
    notify([](ICardObserver& o) { o.GeometryChanged(); });
}
void TCardObject::NotifyContentChanged() {
    notify([](ICardObserver& o) { o.ContentChanged(); });
}
