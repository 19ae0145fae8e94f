#pragma once
// The program's concrete sheet and card: TTVSheetObject joins a document to its merge data (the
// merge extension, stored in the document file), shows the guide images of its paper, and
// prints every label with the record it stands for; TTVCardObject can stand for an entry of a
// label database through a link tag.
//
// Additions to the document file:
//   sheet flags bit 8: the merge extension's link mode;
//   sheet flags bit 9: merge information follows the guides: Word 1, then the TPutinInfo record.
//   A card with a link tag is stored as Word 1 and the tag (String), nothing else. A normal card
//   record starts with its version Word 0, so bit 0 of the first Word tells the two apart.
//
// The label database a link tag names does not exist in this program: a linked card's entry is
// never available. Such a card is drawn as a red cross on the screen and prints nothing.

#include "document/operations/CardOperations.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "graphics/Illust.h"
#include "merge/PutinInfo.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TTVCardObject;

class TTVSheetObject : public TSheetObject {
public:
    // The merge extension is made with the sheet (without merge information).
    TTVSheetObject();
    ~TTVSheetObject() override;

    TSheetPutinExt& PutinExt() const { return *m_putinExt; }
    // The merge information, or none.
    TPutinInfo* PutinInfo() const { return m_putinExt->Info(); }
    // Takes the merge information (none removes it); an active sheet opens the new data.
    void SetPutinInfo(std::unique_ptr<TPutinInfo> info);
    bool LinkMode() const { return m_putinExt->linkMode; }
    // The number of merge records (TSheetPutinExt::kNoMergeRecordCount without merge data).
    int64_t MergeRecordCount() const { return m_putinExt->RecordCount(); }

    bool HasMergeData() const override { return PutinInfo() != nullptr; }
    // On a change, the merge data is opened (busy cursor) or closed; failures stay silent
    // (merge objects then show their placeholders).
    void SetActive(bool active) override;
    // Activates the sheet as SetActive(true) does, and answers what went wrong while opening the
    // merge data ("" when it opened, when there is none, or when the sheet was active already).
    QString ActivateReporting();
    // The items a merge print from record `first` prints: the records from there on (0 past the
    // end; at most 2,147,483,647). Without merge data, none.
    int32_t MergeItemCount(int32_t first) const;
    // Puts a merge context for the sheet's merge information into the drawing context. In link
    // mode each card's link tag is set from the record it prints for; the tags are put back
    // afterwards, so a print never changes the document.
    void PrintSheet(IGraphicsOutput& output, bool printFrames, int k, bool backSide) override;

    // The guide image of a card (front or back, by its label index), or none.
    std::shared_ptr<TIllust> GetGuideImage(const TCardObject& card) const;
    // The label index of the first label with an image, -1 when none.
    int FirstGuideImage() const { return m_firstGuideImage; }
    // The folder that holds "GuideImage/" (empty: the program folder); returns the previous.
    static QString SetGuideImageFolder(const QString& folder);

protected:
    void ReadOldFormat(const QString& fileName) override;
    bool IsOldFormatFile(const QString&) const override { return false; }
    void LoadGuideImages() override;
    uint32_t ExtraSheetFlags() const override;
    void SaveExtraField(BinaryWriter& w) const override;
    void LoadExtraField(uint32_t flags, BinaryReader& r) override;
    void BeforePrintCard(TCardObject& card, TDrawingContext& context) override;

private:
    TSheetPutinExt* m_putinExt;
    // Free paper: one entry per label (none where the label has no image). Other papers: at
    // most one entry, shown on every label.
    std::vector<std::shared_ptr<TIllust>> m_guideImages;
    int m_firstGuideImage = -1;
};

class TTVCardObject : public TCardObject {
public:
    // The card merge extension is made with the card.
    explicit TTVCardObject(TSheetObject* sheet);

    TCardPutinExt& PutinExt() const { return *m_putinExt; }
    const QString& LinkTag() const { return m_putinExt->linkTag; }
    // A change tells the observers CardChanged.
    void SetLinkTag(const QString& tag);
    // The sheet as the concrete class, or none.
    TTVSheetObject* TVSheet() const;

    // Refused in link mode ("TCardObject.CopyObjectsFrom") before any question; a linked card
    // loses its link as the first step.
    void CopyFacesFrom(const TCardData& source, const TLabelGeometry* sourceGeometry) override;
    // A linked card shows its entry's background (none: the entry is not available).
    void DrawBackground(const TCoordSystem& system, TCanvas& canvas, bool printingPreview, const TRect& offsets,
                        const TRect& deviceRect) override;
    // With a merge context for the sheet's data. In link mode, or with a link tag, the linked
    // entry (a red cross when it is not available); otherwise the card's objects. Then the
    // card's guide image over the drawing area.
    void DrawObjects(const TCoordSystem& system, TCanvas& canvas, const TDrawingContext& context, const TRect* clipRect,
                     const TRect& origin) override;
    // A linked card prints its entry (nothing when it is not available); with frames the guide
    // image is printed before the frame.
    void PrintOn(IGraphicsOutput& output, const TLabelGeometry& g, const TDrawingContext& context, bool printFrames) override;

    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;

protected:
    void AddCopyFacesPrefix(TOpeSequence& sequence) override;
    std::unique_ptr<TObjOperation> NewAddOperation(std::vector<std::unique_ptr<TDrawObject>> objects) override;

private:
    friend class TTVSheetObject;
    friend class TTVAddOperation;
    friend class TRemoveLibraryLink;
    // Printing and the operations set and restore tags without telling the views.
    void setLinkTagSilently(const QString& tag) { m_putinExt->linkTag = tag; }
    void drawRedCross(const TCoordSystem& system, TCanvas& canvas, const TRect& origin) const;
    TRect drawingAreaOnDevice(const TCoordSystem& system, const TRect& origin) const;

    TCardPutinExt* m_putinExt;
};

// Adding objects to a linked card turns it into an ordinary card: the tag is taken away with
// the add and given back by the undo.
class TTVAddOperation : public TAddOperation {
public:
    TTVAddOperation(TTVCardObject& card, std::vector<std::unique_ptr<TDrawObject>> objects);
    void Do(bool notify) override;
    void Undo(bool notify) override;

    QString savedTag;

private:
    TTVCardObject& m_card;
};

// Takes a card's link away (undo gives it back).
class TRemoveLibraryLink : public TCardObjOperation {
public:
    explicit TRemoveLibraryLink(TTVCardObject& card);
    void Do(bool notify) override;
    void Undo(bool notify) override;

    QString savedTag;

private:
    TTVCardObject& m_card;
};

// Called after a link was removed or restored, so the main window can refresh its commands
// (none by default). Returns the previous one.
std::function<void()> SetEditionCommandRefresher(std::function<void()> refresher);

// Installs TTVSheetObject and TTVCardObject in the sheet and card managers: every sheet made or
// loaded afterwards is the program's own (documents with merge data open). Called once at
// start by the program and the command-line tool; later calls change nothing.
void InstallEditionClasses();
