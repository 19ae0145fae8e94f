/*
 * Keeps a document's paper, cards, guides and flags together, and saves, loads and prints them. A
 * sheet needs a paper, from SetPaper or loadRecord, before it can be saved or printed. Save and
 * SaveAs go through SaveToFile and SaveToBytes to saveRecord; LoadFromFile goes through
 * ReadDocument to loadRecord, which must read the fields in the order saveRecord writes them. With
 * separate faces a card's index in its list is its label number, and SetPaper, GetCardGeometry and
 * loading all depend on that.
 */
#include "document/sheet/SheetObject.h"

#include "document/sheet/CardManager.h"
#include "document/objects/DrawingContext.h"
#include "document/objects/SharedImageList.h"
#include "document/sheet/SheetManager.h"
#include "foundation/FileUtils.h"
#include "foundation/Stream.h"
#include "foundation/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Bytes of the smallest card record (version, background word, object count).
constexpr int64_t kMinCardRecord = 6;
// Bytes of one stored guide (Word 0 and a TCoordValue).
constexpr int64_t kGuideRecord = 8;

// A document newer than this program: shown on its own, without the file name.
MB_DECLARE_EXCEPTION(ENewerDocumentVersion, ESheetObjectException)

QString corruptMessage() { return QStringLiteral(u"データが壊れています"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGuideLineList

const TCoordValue& TGuideLineList::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return m_items[static_cast<size_t>(index)];
}

// The reference is good only until the list next changes, because the vector may move its items
// when it grows.
TCoordValue& TGuideLineList::Add(int32_t value) { return m_items.emplace_back(value); }

void TGuideLineList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError();
    m_items.erase(m_items.begin() + index);
}

void TGuideLineList::LoadFromStream(BinaryReader& r) {
    Clear();
    ReadVersion(r);
    const uint16_t n = r.ReadWord();
    // The count comes from the file, so the bytes it claims (3 guides, 24 bytes) are checked
    // before memory is reserved for them.
    r.CheckAvailable(n * kGuideRecord);
    m_items.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        ReadVersion(r);
        m_items.emplace_back().LoadFromStream(r);
    }
}

void TGuideLineList::SaveToStream(BinaryWriter& w) const {
    // The count is stored in 16 bits: 65536 guides would be written as 0 and the reader would take
    // the guide data for the next field.
    if (Count() > 0xFFFF) throw EWriteError();
    w.WriteVersion();
    w.WriteWord(static_cast<uint16_t>(Count()));
    for (const TCoordValue& v : m_items) {
        w.WriteVersion();
        v.SaveToStream(w);
    }
}

// ---------------------------------------------------------------------------------------------
// TSheetObject

TSheetObject::TSheetObject() = default;

TSheetObject::~TSheetObject() {
    // The cards go before the paper they are laid out on.
    m_backCards.Clear();
    m_frontCards.Clear();
}

void TSheetObject::SetPaper(std::unique_ptr<TPaperType> paper, bool separateFaces, bool landscape, bool backSide) {
    if (!paper || (paper->PerLabelDesign && !separateFaces) || (separateFaces && paper->LabelCount() < 1))
        throw ESheetObjectException(QStringLiteral("TSheetObject.NewType"));
    m_paperType = std::move(paper);
    SeparateFaces = separateFaces;
    Landscape = landscape;
    BackSide = backSide;
    // A paper of 10 labels gets 10 cards a side with separate faces, otherwise one. Both lists are
    // fitted to the same count because the file stores only the front one.
    const int count = SeparateFaces ? m_paperType->LabelCount() : 1;
    fitCardList(m_frontCards, count);
    fitCardList(m_backCards, BackSide ? count : 0);
    // Last, so that an override finds the new paper, flags and card lists in place.
    LoadGuideImages();
}

void TSheetObject::fitCardList(TCardObjList& list, int count) {
    while (list.Count() > count) list.Delete(list.Count() - 1);
    while (list.Count() < count) list.Add(CardManager().NewCard(this));
}

void TSheetObject::GetCardGeometry(const TCardObject& card, TLabelGeometry& g) const {
    // The list the card is found in decides the mirroring, and its index picks the label. A shared
    // card is always at index 0, so this answers for the first label only; PrintFaces asks the
    // paper itself for the others.
    int index = m_frontCards.IndexOf(&card);
    bool mirrored = false;
    if (index < 0) {
        index = m_backCards.IndexOf(&card);
        mirrored = true;
    }
    if (index < 0 || !m_paperType) throw ESheetObjectException(QStringLiteral("TSheetObject.GetCardObjectGeometry"));
    m_paperType->GetLabelGeometry(index, Orientation(), g, m_bleed.Value, mirrored);
}

// Visits the back cards whatever BackSide says, unlike IsModified, which skips them when it is
// off.
template <class F>
void TSheetObject::forEachCard(F f) const {
    for (const auto& card : m_frontCards) f(*card);
    for (const auto& card : m_backCards) f(*card);
}

void TSheetObject::SetBleed(int32_t value) {
    // Taken before the old value is overwritten: going from 200 to 300 moves every object by 100
    // on both axes, and going back moves it by -100.
    const int32_t delta = value - m_bleed.Value;
    m_bleed.Value = value;
    if (delta == 0) return;
    forEachCard([delta](TCardObject& card) {
        for (TDrawObject* object : card.Objects()) object->MoveBy(delta, delta);
    });
}

bool TSheetObject::IsModified() const {
    if (Modified) return true;
    for (const auto& card : m_frontCards)
        if (card->History().HasChanges()) return true;
    if (BackSide)
        for (const auto& card : m_backCards)
            if (card->History().HasChanges()) return true;
    return false;
}

void TSheetObject::ClearModified() {
    Modified = false;
    forEachCard([](TCardObject& card) { card.History().Clear(); });
    // Told last, so that an observer asking IsModified already gets the new answer.
    NotifySheetStateChanged();
}

// ---------------------------------------------------------------------------------------------
// Saving

void TSheetObject::saveRecord(BinaryWriter& w) const {
    if (!m_paperType) throw ESheetObjectException(QStringLiteral("TSheetObject.Save"));
    m_paperType->SaveToStream(w);
    // The mask lets a derived class set only its own two bits; the others come from the fields
    // below.
    uint32_t flags = ExtraSheetFlags() & (sheet_flags::LinkMode | sheet_flags::MergeInfo);
    if (Landscape) flags |= sheet_flags::Landscape;
    if (SeparateFaces) flags |= sheet_flags::SeparateFaces;
    if (BackSide) flags |= sheet_flags::BackSide;
    if (ShowGrid) flags |= sheet_flags::ShowGrid;
    if (SnapToGrid) flags |= sheet_flags::SnapToGrid;
    if (SnapToGuides) flags |= sheet_flags::SnapToGuides;
    if (GridLines) flags |= sheet_flags::GridLines;
    w.WriteInteger(static_cast<int32_t>(flags));
    GridPitch.SaveToStream(w);
    HorizontalGuides.SaveToStream(w);
    VerticalGuides.SaveToStream(w);
    // The field is written exactly when its bit is set, since that bit is all the reader has to
    // tell that something stands between the guides and the card count.
    if (flags & sheet_flags::MergeInfo) SaveExtraField(w);
    w.WriteWord(static_cast<uint16_t>(m_frontCards.Count()));  // at most the paper's labels
    // One list runs through all cards, front before back. loadRecord passes its own list through
    // the cards in the same order, so the two must change together.
    TSharedImageList shared;
    for (const auto& card : m_frontCards) card->SaveToStream(w, shared);
    // No count precedes the back cards: the reader expects as many as on the front, so both lists
    // must be equally long.
    if (BackSide)
        for (const auto& card : m_backCards) card->SaveToStream(w, shared);
}

QByteArray TSheetObject::SaveToBytes() const {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    // Six characters only; the array's closing zero is not part of the file.
    w.WriteBytes(kDocumentSignature, 6);
    w.WriteWord(kDocumentVersion);
    saveRecord(w);
    return bytes;
}

bool TSheetObject::SaveToFile(const QString& fileName) {
    const QString failed = QStringLiteral(u"セーブできませんでした") + QLatin1Char('\r');
    // The whole document is encoded first: a text that cannot be stored, or any other fault,
    // stops the save before the file is touched.
    QByteArray bytes;
    try {
        bytes = SaveToBytes();
    } catch (const Exception& e) {
        UserPrompt().Error(failed + e.Message());
        return false;
    }
    // Never replaces a folder, device or FIFO; the old file stays intact on any failure.
    TSafeSaveFile file(fileName);
    if (!file.Open()) {
        UserPrompt().Error(QStringLiteral(u"ファイル %1 を作成できません").arg(QDir::toNativeSeparators(fileName)) +
                           QLatin1Char('\r') + file.Reason());
        return false;
    }
    if (!file.Write(bytes) || !file.Commit()) {
        UserPrompt().Error(failed + file.Reason());
        return false;
    }
    // Reached only after the commit, so a failed save keeps the old name and flags. Clearing the
    // old-format bit stops Save from asking again, while the add-in bit stays. Modified and the
    // histories are left to the callers.
    FileName = fileName;
    FileFlags &= static_cast<uint8_t>(~kFileFromOldFormat);
    return true;
}

bool TSheetObject::Save() {
    if (FileName.isEmpty()) throw ESheetObjectException(QStringLiteral("TSheetObject.Save"));
    if (FileFlags & kFileFromOldFormat) {
        const QString question = FileName + QStringLiteral(u" は旧形式のデータファイルです") + QLatin1Char('\r') +
                                 QStringLiteral(u"新形式で上書きして良いのですね？");
        if (UserPrompt().YesNo(question, TPromptAnswer::No) != TPromptAnswer::Yes) return false;
    }
    // The histories are cleared only after a successful write; a failed save leaves the sheet
    // modified.
    if (!SaveToFile(FileName)) return false;
    ClearModified();
    return true;
}

// Asks nothing about the old format, unlike Save. On failure the previous FileName and the undo
// histories remain.
bool TSheetObject::SaveAs(const QString& fileName) {
    if (!SaveToFile(fileName)) return false;
    FileName = fileName;
    ClearModified();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading

void TSheetObject::loadRecord(BinaryReader& r) {
    {
        // The block ends the place name with the paper record, so that it does not cover the
        // fields after it.
        TReadPlace place(r, QStringLiteral(u"用紙情報"));
        m_paperType = TPaperType::ReadPaperType(r);
    }
    // The flags come before all that depends on them: SeparateFaces sets the card count allowed,
    // BackSide the number of card sets. Bits tested nowhere, such as bit 1, are ignored without an
    // error.
    const uint32_t flags = static_cast<uint32_t>(r.ReadInteger());
    Landscape = flags & sheet_flags::Landscape;
    SeparateFaces = flags & sheet_flags::SeparateFaces;
    BackSide = flags & sheet_flags::BackSide;
    ShowGrid = flags & sheet_flags::ShowGrid;
    SnapToGrid = flags & sheet_flags::SnapToGrid;
    SnapToGuides = flags & sheet_flags::SnapToGuides;
    GridLines = flags & sheet_flags::GridLines;
    GridPitch.LoadFromStream(r);
    HorizontalGuides.LoadFromStream(r);
    VerticalGuides.LoadFromStream(r);
    LoadExtraField(flags & (sheet_flags::LinkMode | sheet_flags::MergeInfo), r);

    // The same rule as SetPaper: one card for a shared face, one per label otherwise, and a
    // paper designed label by label is never shared.
    const int n = r.ReadWord();
    const int labels = m_paperType->LabelCount();
    if (SeparateFaces ? (n != labels || n == 0) : (n != 1 || m_paperType->PerLabelDesign))
        throw ESheetObjectException(corruptMessage());
    // Ten labels with a back side need at least 10 × 2 × 6 = 120 bytes, checked before any card is
    // made.
    r.CheckAvailable(n * (BackSide ? 2 : 1) * kMinCardRecord);

    TSharedImageList shared;
    for (int i = 0; i < n; ++i) {
        TReadPlace place(r, QStringLiteral(u"表面 ラベル %1").arg(i + 1));
        // Cards are appended and the lists are not cleared first, so loadRecord needs a fresh
        // sheet, as ReadDocument gives it. The card is in its list before its record is read, so
        // GetCardGeometry can already find it.
        m_frontCards.Add(CardManager().NewCard(this)).LoadFromStream(r, shared);
    }
    if (BackSide)
        for (int i = 0; i < n; ++i) {
            TReadPlace place(r, QStringLiteral(u"裏面 ラベル %1").arg(i + 1));
            m_backCards.Add(CardManager().NewCard(this)).LoadFromStream(r, shared);
        }
    // Taken after the last card, so that the notes of the whole record are included.
    m_readNotes = r.Notes();
    LoadGuideImages();
}

// Bit 8 alone passes, as no field is announced by it.
void TSheetObject::LoadExtraField(uint32_t flags, BinaryReader&) {
    // Merge information follows that only a sheet class with merge printing can read.
    if (flags & sheet_flags::MergeInfo) throw EDataFileException();
}

void TSheetObject::ReadOldFormat(const QString&) { throw Exception(QStringLiteral(u"不正なデータファイルです")); }

bool TSheetObject::IsOldFormatFile(const QString&) const { return false; }

std::unique_ptr<TSheetObject> TSheetObject::ReadDocument(QIODevice& device, const QString& fileName) {
    BinaryReader r(&device);
    // A file shorter than the signature is no document of this form either.
    const QByteArray signature = r.ReadBytes(std::min<int64_t>(6, r.Remaining()));
    if (signature != QByteArray(kDocumentSignature, 6)) {
        std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
        // The reader gets the name, not the device, whose first bytes are already consumed. If it
        // throws, as the base does, no sheet is returned.
        sheet->ReadOldFormat(fileName);
        sheet->FileFlags |= kFileFromOldFormat;
        return sheet;
    }
    // Only a higher number is refused; a lower one is read with the same layout as the current
    // version.
    if (r.ReadWord() > kDocumentVersion) throw ENewerDocumentVersion(QStringLiteral(u"データのバージョンが違います"));
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->FileName = fileName;
    sheet->loadRecord(r);
    return sheet;
}

std::unique_ptr<TSheetObject> TSheetObject::LoadFromFile(const QString& fileName) {
    try {
        // A FIFO or device is refused at once instead of waiting in open() or reading forever.
        QFile file;
        if (const int err = OpenRegularFile(fileName, file))
            throw EFOpenError(QStringLiteral(u"ファイルを開けません") + QLatin1Char('\r') + FileErrorReason(err));
        std::unique_ptr<TSheetObject> sheet = ReadDocument(file, fileName);
        // The document is open; what was kept unread is told once.
        if (!sheet->ReadNotes().IsEmpty()) UserPrompt().Warning(sheet->ReadNotesMessage());
        return sheet;
    } catch (const ENewerDocumentVersion& e) {
        // This handler must stand before the general one: the exception derives from Exception,
        // which would otherwise catch it and add the file name.
        UserPrompt().Error(e.Message());
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message() + QLatin1Char('\r') + fileName + QStringLiteral(u"を読み出せません"));
    } catch (const std::bad_alloc&) {
        UserPrompt().Error(QStringLiteral(u"メモリが足りません") + QLatin1Char('\r') + fileName + QStringLiteral(u"を読み出せません"));
    }
    return nullptr;
}

bool TSheetObject::IsDocumentFile(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    // "a.vmd" becomes ".VMD" and passes; a name without a suffix becomes "." and fails before the
    // file is opened.
    if (QLatin1Char('.') + suffix.toUpper() != QLatin1String(kDocumentExtension)) return false;
    QFile file;
    if (OpenRegularFile(fileName, file) != 0) return false;
    const QByteArray head = file.read(8);
    if (head.size() == 8 && head.left(6) == QByteArray(kDocumentSignature, 6)) {
        // Low byte first: 100 is stored as 0x64, 0x00. The casts to unsigned keep a byte of 0x80
        // or more from becoming negative where char is signed.
        const uint16_t version = static_cast<uint8_t>(head[6]) | (static_cast<uint8_t>(head[7]) << 8);
        if (version <= kDocumentVersion) return true;
    }
    file.close();
    // Files that are too short, unsigned or of a newer version all end here. The sheet is made
    // only to reach the virtual test of the installed class.
    return SheetManager().NewSheet()->IsOldFormatFile(fileName);
}

QString TSheetObject::ReadNotesMessage() const {
    return m_readNotes.Message(QStringLiteral(u"ファイル「%1」").arg(QFileInfo(FileName).fileName()));
}

QString TSheetObject::GetTitle() const {
    QString title;
    if (!FileName.isEmpty()) {
        // Only the last suffix goes: "a.b.vmd" gives "a.b".
        title = QFileInfo(FileName).completeBaseName();
    } else {
        title = QStringLiteral(u"無題");
        if (!CopiedFrom.isEmpty()) title += QLatin1Char('(') + CopiedFrom + QStringLiteral(u"の複製)");
    }
    if (FileFlags & kFileForAddinPrinting) title += QStringLiteral(u"(アドイン印刷用)");
    return title;
}

// ---------------------------------------------------------------------------------------------
// Printing

void TSheetObject::PrintSheet(IGraphicsOutput& output, bool printFrames, int k, bool backSide) {
    // The base prints with a fresh context; a derived class can call PrintFaces with one it has
    // prepared.
    TDrawingContext context;
    PrintFaces(output, printFrames, k, backSide, context);
}

void TSheetObject::PrintFaces(IGraphicsOutput& output, bool printFrames, int k, bool backSide, TDrawingContext& context) {
    const TPrintingInfo& info = PrintingInfo;
    // Every item fills at least one label; a page number is never negative.
    if (info.repeatCount < 1 || k < 0 || !m_paperType) throw ESheetObjectException(QStringLiteral("TSheetObject.PrintSheet"));
    const TCardObjList& cards = backSide ? m_backCards : m_frontCards;
    // A side without cards prints nothing and is no error.
    if (cards.IsEmpty()) return;
    // Widened before multiplying, so that two large 32-bit settings cannot overflow.
    const int64_t labelsToPrint = int64_t(info.itemCount) * info.repeatCount;
    context.FirstRecordNumber = info.firstRecord;

    if (!SeparateFaces) {
        const int labels = m_paperType->LabelCount();
        const auto* repeated = dynamic_cast<const TFixedPaperType*>(m_paperType.get());
        const int64_t base = int64_t(k) * labels;
        TCardObject& card = cards.Items(0);
        for (int i = 0; i < labels; ++i) {
            // On other papers d stays 0, so all labels of a page show the same record and print
            // together or not at all.
            const int64_t d = repeated ? repeated->RotatedIndex(i, Landscape) : 0;
            // Skips instead of stopping, because on a turned paper a later i may have a smaller d
            // that is still due.
            if (base + d >= labelsToPrint) continue;
            TLabelGeometry g;
            m_paperType->GetLabelGeometry(i, Orientation(), g, m_bleed.Value, backSide);
            // With 10 labels, page 1, d 3, repeatCount 2 and firstRecord 1: item 13 gives 13 / 2 +
            // 1 = record 7.
            context.RecordNumber = static_cast<int32_t>((base + d) / info.repeatCount + info.firstRecord);
            BeforePrintCard(card, context);
            card.PrintOn(output, g, context, printFrames);
        }
        return;
    }
    // Here a page is one copy of one item, so k counts copies: with repeatCount 2, pages 2 and 3
    // both print the second record.
    if (k >= labelsToPrint) return;
    for (const auto& card : cards) {
        TLabelGeometry g;
        GetCardGeometry(*card, g);
        context.RecordNumber = static_cast<int32_t>(k / info.repeatCount + int64_t(info.firstRecord));
        // Called once RecordNumber is set and before drawing, so an override can use the number
        // and still change the card or context.
        BeforePrintCard(*card, context);
        card->PrintOn(output, g, context, printFrames);
    }
}

// ---------------------------------------------------------------------------------------------
// Extensions and observers

void TSheetObject::AddExtension(std::unique_ptr<TSheetExtension> extension) {
    // Set before the move, which leaves the pointer empty. The extension must not be null.
    extension->sheet = this;
    m_extensions.addExtension(std::move(extension));
}

void TSheetObject::AddObserver(ISheetObserver* observer) {
    // Null and repeated observers are ignored, so each one is told once a round and a single
    // removal is enough.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TSheetObject::RemoveObserver(ISheetObserver* observer) { std::erase(m_observers, observer); }

void TSheetObject::NotifySheetStateChanged() {
    // An observer may remove itself (or another) while it is told.
    const std::vector<ISheetObserver*> observers = m_observers;
    // Each is looked up in the live list just before its call, so one removed during the round,
    // perhaps already destroyed, is not called. One added during the round waits for the next.
    for (ISheetObserver* o : observers)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) o->SheetStateChanged(*this);
}
