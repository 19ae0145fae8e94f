/*
 * Implements the merge-aware sheet and card on top of the general document classes. The sheet owns
 * the merge extension, which supplies records to printing, drawing and the document file; each
 * card holds a link tag in its own extension. When printing in link mode, PrintSheet saves the
 * tags and the merge position, BeforePrintCard sets each card's tag from its record, and PrintOn
 * decides by that tag what to output. The operations change tags silently and notify afterwards.
 * InstallEditionClasses makes the managers create these classes.
 */
#include "edition/TVSheetObject.h"

#include "document/objects/DrawingContext.h"
#include "document/sheet/CardManager.h"
#include "document/sheet/SheetManager.h"
#include "foundation/DataPaths.h"
#include "foundation/FileUtils.h"
#include "foundation/Stream.h"
#include "foundation/UserPrompt.h"
#include "graphics/Canvas.h"
#include "graphics/Color.h"
#include "graphics/HyperMetafile.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Shared by all sheets of the process. While it is empty, LoadGuideImages falls back to
// ProgramDataFolder().
QString& guideImageFolder() {
    static QString folder;
    return folder;
}

std::function<void()>& commandRefresher() {
    static std::function<void()> refresher;
    return refresher;
}

// An empty std::function throws when called, so the refresher is tested first.
void refreshCommands() {
    if (commandRefresher()) commandRefresher()();
}

// Takes 64 bits so that callers can add a position and a size without 32-bit overflow; 12345
// becomes 123.45.
float toMm(int64_t hundredths) { return static_cast<float>(static_cast<long double>(hundredths) / 100.0L); }

// A guide image file as a metafile picture; none when the file is missing or does not load.
std::shared_ptr<TIllust> loadGuideImage(const QString& path) {
    if (path.isEmpty()) return nullptr;
    QFile file;
    if (OpenRegularFile(path, file) != 0) return nullptr;
    try {
        return std::make_shared<TIllust>(THyperMetafile::LoadFromBytes(file.readAll()));
    } catch (const std::exception&) {
        return nullptr;  // an unreadable guide image is simply not shown
    }
}

// The link key of the current record: the first field's text.
QString firstFieldValue(TPutinInfo& info) {
    if (!info.sql || info.sql->GetFieldList().Count() == 0) return QString();
    QStringList lines;
    if (!info.GetFieldText(info.sql->GetFieldList().Name(0), lines)) return QString();
    // value(0) gives an empty string when the field has no lines, where plain indexing would be
    // out of range.
    return lines.value(0);
}

// The link tag a card stands for while it shows record `record` in link mode: the first field of
// that record, or none when the record does not exist. Moves the merge information only to a
// record inside its selection.
QString linkTagOfRecord(TPutinInfo* info, int64_t record) {
    // With 5 records, 0 to 4 are accepted; -1 and 5 give an empty tag and leave the position
    // alone. An accepted record stays current afterwards, which is why PrintSheet restores the
    // position itself.
    if (!info || record < 0 || record >= info->RecordCount()) return QString();
    info->SetDataIndex(record);
    return firstFieldValue(*info);
}

constexpr uint16_t kLinkedCardWord = 1;
constexpr uint16_t kMergeInfoWord = 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTVSheetObject

TTVSheetObject::TTVSheetObject() {
    auto ext = std::make_unique<TSheetPutinExt>();
    // The plain pointer is taken before ownership moves into AddExtension; m_putinExt does not own
    // the extension.
    m_putinExt = ext.get();
    AddExtension(std::move(ext));
}

TTVSheetObject::~TTVSheetObject() = default;

// On an active sheet the old data is closed while it is still attached, and the new data is opened
// only once it is in place. Reversing these steps would send the close to the new information.
void TTVSheetObject::SetPutinInfo(std::unique_ptr<TPutinInfo> info) {
    if (Active()) m_putinExt->SetActive(false);
    m_putinExt->SetInfo(std::move(info));
    if (Active()) m_putinExt->SetActive(true);
    Modified = true;
}

// The early return keeps a repeated call from opening or closing the merge data again.
void TTVSheetObject::SetActive(bool active) {
    if (active == Active()) return;
    TSheetObject::SetActive(active);
    m_putinExt->SetActive(active);
}

// Calls the base SetActive explicitly, because this class's override would open the data through
// the extension and the message would be lost. Open is called directly instead, and either fills
// the message or throws an Exception whose text becomes the answer. The sheet stays active after
// such a failure.
QString TTVSheetObject::ActivateReporting() {
    if (Active()) return QString();
    TSheetObject::SetActive(true);
    if (!PutinInfo()) return QString();
    QString message;
    try {
        TBusyScope busy;
        PutinInfo()->Open(message);
    } catch (const Exception& e) {
        message = e.Message();
    }
    return message;
}

int32_t TTVSheetObject::MergeItemCount(int32_t first) const {
    if (!PutinInfo()) return 0;
    // A negative first counts as 0. With 10 records, first 3 gives 7, and first 12 gives -2, which
    // is clamped to 0.
    const int64_t count = PutinInfo()->RecordCount() - std::max<int64_t>(first, 0);
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max()));
}

void TTVSheetObject::ReadOldFormat(const QString&) { throw Exception(QStringLiteral("NO OLD FILE")); }

// Only changes where later loads look; images already held stay until LoadGuideImages runs again.
QString TTVSheetObject::SetGuideImageFolder(const QString& folder) { return std::exchange(guideImageFolder(), folder); }

// Starts from an empty list, so a paper change cannot leave images of the previous paper behind.
// Free paper gets one slot per label, even an empty one, because GetGuideImage uses the label
// index as the position in the list.
void TTVSheetObject::LoadGuideImages() {
    m_guideImages.clear();
    m_firstGuideImage = -1;
    const TPaperType* paper = PaperType();
    if (!paper) return;
    const QString folder = guideImageFolder().isEmpty() ? ProgramDataFolder() : guideImageFolder();
    if (dynamic_cast<const TFreePaperType*>(paper)) {
        // Keyed by label: a label whose file is missing has no image, the others keep theirs.
        const int labels = paper->LabelCount();
        // A negative count cast to size_t would become a huge reservation, hence the lower limit
        // of 0.
        m_guideImages.reserve(static_cast<size_t>(std::max(labels, 0)));
        for (int i = 0; i < labels; ++i) {
            m_guideImages.push_back(loadGuideImage(FindGuideImage(*paper, Orientation(), i, folder)));
            if (m_guideImages.back() && m_firstGuideImage < 0) m_firstGuideImage = i;
        }
        return;
    }
    if (auto image = loadGuideImage(FindGuideImage(*paper, Orientation(), 0, folder))) {
        m_guideImages.push_back(std::move(image));
        m_firstGuideImage = 0;
    }
}

std::shared_ptr<TIllust> TTVSheetObject::GetGuideImage(const TCardObject& card) const {
    if (!PaperType()) return nullptr;
    if (dynamic_cast<const TFreePaperType*>(PaperType())) {
        // Front and back cards are searched in turn, so both sides of a label resolve to the same
        // index and share its image. A card in neither list has no image.
        int index = FrontCards().IndexOf(&card);
        if (index < 0) index = BackCards().IndexOf(&card);
        if (index < 0 || index >= static_cast<int>(m_guideImages.size())) return nullptr;
        return m_guideImages[static_cast<size_t>(index)];
    }
    return m_guideImages.size() == 1 ? m_guideImages.front() : nullptr;
}

uint32_t TTVSheetObject::ExtraSheetFlags() const {
    return (LinkMode() ? sheet_flags::LinkMode : 0u) | (PutinInfo() ? sheet_flags::MergeInfo : 0u);
}

// Needs merge information to be present, since PutinInfo() is dereferenced unchecked.
// ExtraSheetFlags sets the MergeInfo flag under the same condition, and LoadExtraField reads the
// record only when that flag is set.
void TTVSheetObject::SaveExtraField(BinaryWriter& w) const {
    w.WriteWord(kMergeInfoWord);
    PutinInfo()->SaveToStream(w);
}

void TTVSheetObject::LoadExtraField(uint32_t flags, BinaryReader& r) {
    m_putinExt->linkMode = flags & sheet_flags::LinkMode;
    std::unique_ptr<TPutinInfo> info;
    if (flags & sheet_flags::MergeInfo) {
        TReadPlace place(r, QStringLiteral(u"差し込み情報"));
        // Skips the word SaveExtraField writes before the record; its value is not checked.
        r.ReadWord();
        info = std::make_unique<TPutinInfo>();
        info->LoadFromStream(r);
    }
    // Reached only after the record has loaded completely, so an exception leaves the earlier
    // information attached. Without the flag, info is null and any earlier information is removed.
    m_putinExt->SetInfo(std::move(info));
}

void TTVSheetObject::PrintSheet(IGraphicsOutput& output, bool printFrames, int k, bool backSide) {
    TPutinInfo* info = PutinInfo();
    TDrawingContext context;
    context.AddExtension(std::make_unique<TPutinContext>(info));

    // Link mode sets the tags per record; they and the merge position are put back afterwards.
    std::vector<std::pair<TTVCardObject*, QString>> tags;
    for (const auto& card : backSide ? BackCards() : FrontCards())
        if (auto* tv = dynamic_cast<TTVCardObject*>(card.get())) tags.emplace_back(tv, tv->LinkTag());
    const int64_t position = info ? info->DataIndex() : -1;
    // Runs on every exit, including an exception from PrintFaces. The tags are restored silently,
    // as they were set, so the views are not told of a change. The position is put back only if it
    // is still a valid record; -1 marks a print without merge information.
    const auto restore = qScopeGuard([&] {
        for (auto& [card, tag] : tags) card->setLinkTagSilently(tag);
        if (info && position >= 0 && position < info->RecordCount()) info->SetDataIndex(position);
    });
    PrintFaces(output, printFrames, k, backSide, context);
}

// Replaces the card's own tag for the record about to be printed. If the record does not exist or
// its first field is empty, the tag becomes empty and PrintOn treats the card as an ordinary one.
void TTVSheetObject::BeforePrintCard(TCardObject& card, TDrawingContext& context) {
    if (!LinkMode()) return;
    if (auto* tv = dynamic_cast<TTVCardObject*>(&card)) tv->setLinkTagSilently(linkTagOfRecord(PutinInfo(), context.RecordNumber));
}

// ---------------------------------------------------------------------------------------------
// TTVCardObject

TTVCardObject::TTVCardObject(TSheetObject* sheet) : TCardObject(sheet) {
    auto ext = std::make_unique<TCardPutinExt>();
    m_putinExt = ext.get();
    AddExtension(std::move(ext));
}

// Gives null when the card has no sheet or the sheet is of another class, so callers test the
// result before using it.
TTVSheetObject* TTVCardObject::TVSheet() const { return dynamic_cast<TTVSheetObject*>(Sheet()); }

void TTVCardObject::SetLinkTag(const QString& tag) {
    if (tag == LinkTag()) return;
    setLinkTagSilently(tag);
    NotifyCardChanged();
}

void TTVCardObject::CopyFacesFrom(const TCardData& source, const TLabelGeometry* sourceGeometry) {
    // Checked before the base class does anything, so a refused copy leaves the card untouched.
    if (const TTVSheetObject* sheet = TVSheet(); sheet && sheet->LinkMode())
        throw Exception(QStringLiteral("TCardObject.CopyObjectsFrom"));
    TCardObject::CopyFacesFrom(source, sourceGeometry);
}

// Puts the link removal into the same sequence as the copy, so it can be undone with it. An
// unlinked card adds no step.
void TTVCardObject::AddCopyFacesPrefix(TOpeSequence& sequence) {
    if (!LinkTag().isEmpty()) sequence.Add(std::make_unique<TRemoveLibraryLink>(*this));
}

std::unique_ptr<TObjOperation> TTVCardObject::NewAddOperation(std::vector<std::unique_ptr<TDrawObject>> objects) {
    return std::make_unique<TTVAddOperation>(*this, std::move(objects));
}

void TTVCardObject::DrawBackground(const TCoordSystem& system, TCanvas& canvas, bool printingPreview, const TRect& offsets,
                                   const TRect& deviceRect) {
    if (LinkTag().isEmpty()) {
        TCardObject::DrawBackground(system, canvas, printingPreview, offsets, deviceRect);
        return;
    }
    // The linked entry's background would be drawn here; there is no entry, so the label is blank.
    TCanvasStateSaver saved(canvas);
    // The state saver above gives the canvas its previous brush back when the function returns.
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = clWhite;
    canvas.FillRect(deviceRect);
}

// Only the label's size is converted; the position comes from the left and top of origin, which
// are already device coordinates. The right and bottom of origin are ignored.
TRect TTVCardObject::drawingAreaOnDevice(const TCoordSystem& system, const TRect& origin) const {
    TLabelGeometry g;
    GetGeometry(g);
    const QPoint size = system.LogicalToDevice(QPoint(g.Width, g.Height));
    return TRect{origin.Left, origin.Top, origin.Left + size.x(), origin.Top + size.y()};
}

void TTVCardObject::drawRedCross(const TCoordSystem& system, TCanvas& canvas, const TRect& origin) const {
    const TRect area = drawingAreaOnDevice(system, origin);
    TCanvasStateSaver saved(canvas);
    canvas.Pen = TCanvasPen{RGBColor(255, 0, 0), 1, TPenStyle::Solid, TPenMode::Copy};
    canvas.MoveTo(area.Left, area.Top);
    canvas.LineTo(area.Right, area.Bottom);
    canvas.MoveTo(area.Right, area.Top);
    canvas.LineTo(area.Left, area.Bottom);
}

void TTVCardObject::DrawObjects(const TCoordSystem& system, TCanvas& canvas, const TDrawingContext& context,
                                const TRect* clipRect, const TRect& origin) {
    TTVSheetObject* sheet = TVSheet();
    std::unique_ptr<TDrawingContext> own;
    const TDrawingContext* drawing = &context;
    // The caller's context is const, so a missing merge context is added to a copy. The variable
    // own keeps that copy alive until drawing ends; a context that already has one is used as it
    // is.
    if (sheet && !context.FindExtension<TPutinContext>()) {
        own = context.Copy();
        own->AddExtension(std::make_unique<TPutinContext>(sheet->PutinInfo()));
        drawing = own.get();
    }
    const bool linkMode = sheet && sheet->LinkMode();
    // In link mode the record decides which entry the label shows, as when it is printed.
    const QString tag = linkMode ? linkTagOfRecord(sheet->PutinInfo(), drawing->RecordNumber) : LinkTag();
    if (!tag.isEmpty()) {
        // The entry is never available: the label shows the red cross.
        drawRedCross(system, canvas, origin);
        // In link mode a crossed label ends here without its guide image. A card linked by its own
        // tag outside link mode goes on and gets the guide image over the cross.
        if (linkMode) return;
    } else {
        TCardObject::DrawObjects(system, canvas, *drawing, clipRect, origin);
    }
    if (!sheet) return;
    if (const std::shared_ptr<TIllust> guide = sheet->GetGuideImage(*this); guide && !guide->IsEmpty()) {
        const TRect area = drawingAreaOnDevice(system, origin);
        // Without a clip rectangle, the label's own area limits the drawing.
        guide->Draw(canvas.Painter(), area, nullptr, true, clipRect ? *clipRect : area, CanvasKindOf(canvas));
    }
}

void TTVCardObject::PrintOn(IGraphicsOutput& output, const TLabelGeometry& g, const TDrawingContext& context, bool printFrames) {
    // A linked card's entry is not available: nothing of the card is printed.
    if (LinkTag().isEmpty()) TCardObject::PrintOn(output, g, context, false);
    if (!printFrames) return;
    if (const TTVSheetObject* sheet = TVSheet())
        if (const std::shared_ptr<TIllust> guide = sheet->GetGuideImage(*this); guide && !guide->IsEmpty())
            output.addElement(std::make_unique<TRefGraphicElement>(
                TFloatRect{toMm(g.X), toMm(g.Y), toMm(int64_t(g.X) + g.Width), toMm(int64_t(g.Y) + g.Height)}, guide, 1));
    // The frame is inset by InnerX and InnerY on each side. With X 1000, Width 5000 and InnerX 200
    // it runs from 12.00 mm to 58.00 mm.
    output.addElement(std::make_unique<TCardFrameGraphicsElement>(
        TFloatRect{toMm(int64_t(g.X) + g.InnerX), toMm(int64_t(g.Y) + g.InnerY), toMm(int64_t(g.X) + g.Width - g.InnerX),
                   toMm(int64_t(g.Y) + g.Height - g.InnerY)}));
}

void TTVCardObject::LoadFromStream(BinaryReader& r, TSharedImageList& shared) {
    const int64_t start = r.Pos();
    if (r.ReadWord() & kLinkedCardWord) {
        setLinkTagSilently(r.ReadString());
        return;
    }
    // The Word just read belongs to the ordinary card record, so the reader goes back for the base
    // class to read it from the start.
    r.Seek(start);
    TCardObject::LoadFromStream(r, shared);
}

void TTVCardObject::SaveToStream(BinaryWriter& w, TSharedImageList& shared) const {
    // For a linked card only the tag is written; objects the card may still hold are not stored.
    if (LinkTag().isEmpty()) {
        TCardObject::SaveToStream(w, shared);
        return;
    }
    w.WriteWord(kLinkedCardWord);
    w.WriteString(LinkTag());
}

// ---------------------------------------------------------------------------------------------
// Operations

TTVAddOperation::TTVAddOperation(TTVCardObject& card, std::vector<std::unique_ptr<TDrawObject>> objects)
    : TAddOperation(card, std::move(objects)), m_card(card) {}

// Reads the tag on each run, so a redo saves the current one. The tag is cleared before the
// objects are added and put back if adding throws, so a failed add does not cost the card its
// link. The extra notification is sent only when a tag was really removed.
void TTVAddOperation::Do(bool notify) {
    savedTag = m_card.LinkTag();
    m_card.setLinkTagSilently(QString());
    try {
        TAddOperation::Do(notify);
    } catch (...) {
        m_card.setLinkTagSilently(savedTag);
        throw;
    }
    if (!savedTag.isEmpty()) m_card.NotifyCardChanged();
}

// Reverses Do: the added objects go first, then the tag returns.
void TTVAddOperation::Undo(bool notify) {
    TAddOperation::Undo(notify);
    m_card.setLinkTagSilently(savedTag);
    if (!savedTag.isEmpty()) m_card.NotifyCardChanged();
}

TRemoveLibraryLink::TRemoveLibraryLink(TTVCardObject& card) : TCardObjOperation(card), m_card(card) {}

// Keeps the tag for Undo before clearing it. The silent setter tells nobody, so the observers are
// notified here, and the commands are refreshed once the new state is in place.
void TRemoveLibraryLink::Do(bool notify) {
    TCardObjOperation::Do(notify);
    savedTag = m_card.LinkTag();
    m_card.setLinkTagSilently(QString());
    m_card.NotifyCardChanged();
    refreshCommands();
}

void TRemoveLibraryLink::Undo(bool notify) {
    TCardObjOperation::Undo(notify);
    m_card.setLinkTagSilently(savedTag);
    m_card.NotifyCardChanged();
    refreshCommands();
}

// Handing back the previous function lets a caller reinstall it later; an empty one switches
// refreshing off.
std::function<void()> SetEditionCommandRefresher(std::function<void()> refresher) {
    return std::exchange(commandRefresher(), std::move(refresher));
}

// ---------------------------------------------------------------------------------------------
// Installation

namespace {

std::unique_ptr<TSheetObject> makeTVSheet() { return std::make_unique<TTVSheetObject>(); }
std::unique_ptr<TCardObject> makeTVCard(TSheetObject* sheet) { return std::make_unique<TTVCardObject>(sheet); }

// The managers keep the addresses of these two descriptors, so they are static objects that live
// as long as the program.
const TSheetClass kTVSheetClass{"TTVSheetObject", &makeTVSheet};
const TCardClass kTVCardClass{"TTVCardObject", &makeTVCard};

}  // namespace

void InstallEditionClasses() {
    SheetManager().SheetClass = &kTVSheetClass;
    CardManager().CardClass = &kTVCardClass;
}
