#pragma once
// The sheet: a document. One paper type plus the cards laid out on it (one card shared by all
// labels, or one per label), optionally a second set of cards for the back side, the guides,
// the grid, the print settings and the bleed.
//
// Document file (".VMD"; little-endian):
//   "VDR-DT" (6 bytes), Word 100
//   paper type record
//   Integer flags: bit 0 Landscape, 2 SeparateFaces, 3 BackSide, 4 ShowGrid, 5 SnapToGrid,
//                  6 SnapToGuides, 7 GridLines; bits 8 and 9 belong to a concrete sheet class
//   TCoordValue grid pitch
//   horizontal guides, vertical guides: Word 0, Word n, n × (Word 0, TCoordValue)
//   [merge information: only with flag bit 9, written by a concrete sheet class]
//   Word n: the number of front cards
//   n card records, then n more for the back side when BackSide
// One shared image list serves all card records of the file.

#include "document/sheet/CardObject.h"
#include "foundation/Coordinate.h"
#include "foundation/Exceptions.h"
#include "foundation/Extension.h"
#include "foundation/ReadNotes.h"
#include "paper/PaperDef.h"
#include "printing/PrintingInfo.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TSheetObject;

MB_DECLARE_EXCEPTION(ESheetObjectException, Exception)

inline constexpr char kDocumentSignature[] = "VDR-DT";
inline constexpr uint16_t kDocumentVersion = 100;
// The document file extension, with its dot (compared without regard to case).
inline constexpr char kDocumentExtension[] = ".VMD";

// Sheet flag bits of the document file.
namespace sheet_flags {
inline constexpr uint32_t Landscape = 1u << 0;
inline constexpr uint32_t SeparateFaces = 1u << 2;
inline constexpr uint32_t BackSide = 1u << 3;
inline constexpr uint32_t ShowGrid = 1u << 4;
inline constexpr uint32_t SnapToGrid = 1u << 5;
inline constexpr uint32_t SnapToGuides = 1u << 6;
inline constexpr uint32_t GridLines = 1u << 7;
// Written and read by a concrete sheet class: its link mode, and merge information follows.
inline constexpr uint32_t LinkMode = 1u << 8;
inline constexpr uint32_t MergeInfo = 1u << 9;
}  // namespace sheet_flags

// FileFlags bits.
inline constexpr uint8_t kFileFromOldFormat = 1u << 0;
inline constexpr uint8_t kFileForAddinPrinting = 1u << 1;

// What a sheet tells the open-sheet list: after a save, after the modification mark is
// cleared, and when a view asks for it.
class ISheetObserver {
public:
    virtual ~ISheetObserver() = default;
    virtual void SheetStateChanged(TSheetObject& sheet) = 0;
};

class TSheetAdapter : public ISheetObserver {
public:
    void SheetStateChanged(TSheetObject&) override {}
};

// The base of sheet add-ons; sheet is set when the extension is added.
class TSheetExtension : public TObjectExtension {
public:
    TSheetObject* sheet = nullptr;
};

// Guide bar positions, hundredths of a millimetre.
class TGuideLineList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // EListError outside the list.
    const TCoordValue& Items(int index) const;
    TCoordValue& Add(int32_t value = 0);
    void Delete(int index);
    void Clear() { m_items.clear(); }
    bool operator==(const TGuideLineList&) const = default;

    // Word 0, Word n, n × (Word 0, TCoordValue); the list is cleared first.
    void LoadFromStream(BinaryReader& r);
    // EWriteError with more than 65535 guides.
    void SaveToStream(BinaryWriter& w) const;

private:
    std::vector<TCoordValue> m_items;
};

class TSheetObject {
public:
    TSheetObject();
    TSheetObject(const TSheetObject&) = delete;
    TSheetObject& operator=(const TSheetObject&) = delete;
    virtual ~TSheetObject();

    // The file the sheet was loaded from or last saved to; empty for a new sheet.
    QString FileName;
    // For a new sheet made as a copy: the title of its source.
    QString CopiedFrom;
    bool SeparateFaces = false;
    bool Landscape = false;
    bool BackSide = false;
    bool ShowGrid = false;
    bool SnapToGrid = false;
    bool SnapToGuides = false;
    TCoordValue GridPitch{500};
    bool GridLines = false;
    TGuideLineList HorizontalGuides;
    TGuideLineList VerticalGuides;
    TPrintingInfo PrintingInfo;
    // An explicit modification mark (besides the cards' histories).
    bool Modified = false;
    // kFileFromOldFormat, kFileForAddinPrinting.
    uint8_t FileFlags = 0;

    // The orientation handed to the paper.
    uint8_t Orientation() const { return Landscape ? kPaperTurned : kPaperUpright; }
    const TPaperType* PaperType() const { return m_paperType.get(); }
    TCardObjList& FrontCards() { return m_frontCards; }
    const TCardObjList& FrontCards() const { return m_frontCards; }
    TCardObjList& BackCards() { return m_backCards; }
    const TCardObjList& BackCards() const { return m_backCards; }
    int32_t Bleed() const { return m_bleed.Value; }
    bool Active() const { return m_active; }

    // Takes the paper; per-label design with shared faces, or separate faces on a paper without
    // labels, raises ESheetObjectException "TSheetObject.NewType" and changes nothing. The card
    // lists are brought to the paper: surplus cards are freed from the end, missing ones made
    // and appended; without back side the back cards are freed. Existing cards keep their content.
    void SetPaper(std::unique_ptr<TPaperType> paper, bool separateFaces, bool landscape, bool backSide);
    // The card's drawing area on the paper (a back card's mirrored); a card of neither list
    // raises ESheetObjectException "TSheetObject.GetCardObjectGeometry".
    void GetCardGeometry(const TCardObject& card, TLabelGeometry& g) const;
    bool IsBackCard(const TCardObject& card) const { return m_backCards.IndexOf(&card) >= 0; }
    // Stores the bleed and moves every object of every card by the change, so that objects
    // keep their place on the label.
    void SetBleed(int32_t value);

    // Modified, or a card (back cards only with BackSide) with something to undo.
    bool IsModified() const;
    // Clears the mark and every card's history; observers get SheetStateChanged.
    void ClearModified();

    // Saves to FileName (ESheetObjectException "TSheetObject.Save" without one); an old-format
    // sheet is saved only when the user agrees to overwrite it in the new form.
    bool Save();
    bool SaveAs(const QString& fileName);
    // Writes the document through a temporary file that replaces the old one only when complete:
    // a failure leaves the previous file intact and is shown to the user; answers false then.
    bool SaveToFile(const QString& fileName);
    // The document bytes (signature, version and sheet record).
    QByteArray SaveToBytes() const;

    // Reads a document; any failure is shown to the user and answers none. A document that
    // holds undecodable text or damaged pictures opens, and the user is told where they are.
    static std::unique_ptr<TSheetObject> LoadFromFile(const QString& fileName);
    // Reads a document from a device (signature on); throws on failure. fileName is stored
    // as FileName and handed to the old-format reader.
    static std::unique_ptr<TSheetObject> ReadDocument(QIODevice& device, const QString& fileName);
    // True for a ".VMD" file with the signature and a version this program reads (or a file
    // the sheet class's old-format test accepts).
    static bool IsDocumentFile(const QString& fileName);

    // The file name without folder and extension, or "無題" with "(source の複製)" for a copy;
    // "(アドイン印刷用)" is appended for a sheet made for add-in printing.
    QString GetTitle() const;

    // What the file held that could not be read but was kept (text bytes that are no CP932
    // characters, pictures that do not decode), with their places; saving writes them back
    // unchanged. Empty for a new sheet.
    const TReadNotes& ReadNotes() const { return m_readNotes; }
    // The notice LoadFromFile shows for them.
    QString ReadNotesMessage() const;

    // Prints every label of page k of one side into output; each card's context gets the merge
    // record it shows (see PrintFaces).
    virtual void PrintSheet(IGraphicsOutput& output, bool printFrames, int k, bool backSide);

    // Whether the sheet carries merge data (a concrete sheet class with merge information).
    virtual bool HasMergeData() const { return false; }

    // The sheet is the one shown in the main window.
    virtual void SetActive(bool active) { m_active = active; }

    // Sets the extension's sheet and takes ownership.
    void AddExtension(std::unique_ptr<TSheetExtension> extension);
    template <class T>
    T* FindExtension() const {
        return m_extensions.findExtension<T>();
    }
    // Observers are not owned; an observer removes itself before it goes.
    void AddObserver(ISheetObserver* observer);
    void RemoveObserver(ISheetObserver* observer);
    void NotifySheetStateChanged();

protected:
    // The reader of files without the signature; the base raises "不正なデータファイルです".
    virtual void ReadOldFormat(const QString& fileName);
    // Whether a file without the signature is one ReadOldFormat reads; false in the base.
    virtual bool IsOldFormatFile(const QString& fileName) const;
    // Called after loading and after SetPaper; nothing in the base.
    virtual void LoadGuideImages() {}
    // Flag bits 8 and 9 of the sheet record and the field that bit 9 announces. The base writes
    // neither; reading a file with bit 9 raises EDataFileException, because the base cannot
    // read what follows.
    virtual uint32_t ExtraSheetFlags() const { return 0; }
    virtual void SaveExtraField(BinaryWriter&) const {}
    virtual void LoadExtraField(uint32_t flags, BinaryReader& r);
    // Prints the faces of page k of one side with the given context (the concrete sheet class
    // puts its merge context in first). Shared face: label i of the page prints the card when
    // k × labels + d < itemCount × repeatCount (d: i in reading order on the turned paper for a
    // repeated paper, else 0), for record (k × labels + d) / repeatCount + firstRecord.
    // Separate faces: every card prints when k < itemCount × repeatCount, for record
    // k / repeatCount + firstRecord.
    void PrintFaces(IGraphicsOutput& output, bool printFrames, int k, bool backSide, TDrawingContext& context);
    // Called before each card is printed; nothing in the base.
    virtual void BeforePrintCard(TCardObject&, TDrawingContext&) {}

private:
    void saveRecord(BinaryWriter& w) const;
    void loadRecord(BinaryReader& r);
    void fitCardList(TCardObjList& list, int count);
    template <class F>
    void forEachCard(F f) const;

    TExtensionList m_extensions;
    bool m_active = false;
    std::vector<ISheetObserver*> m_observers;
    std::unique_ptr<TPaperType> m_paperType;
    TCardObjList m_frontCards;
    TCardObjList m_backCards;
    TCoordValue m_bleed;
    TReadNotes m_readNotes;
};
