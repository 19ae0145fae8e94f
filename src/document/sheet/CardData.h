#pragma once
// What a card holds: its draw objects and its background. A bare TCardData holds one entry of
// the label library; TCardObject is the card of a sheet.
//
// Card content (the card record of the document file, the label-library entry):
//   Word  version 0
//   ...   background (TCardBackImage)
//   Word  n
//   ...   n object records, in list order (index 0, the topmost, first)
//
// Label-library entry:
//   "VDR-LB", Word version (at most 100), Integer flags (bit 0: an offset follows),
//   TCoordPoint size, [TCoordPoint offset], card content (version checked, own shared list)

#include "document/sheet/CardBackImage.h"
#include "document/objects/DrawObjList.h"
#include "foundation/Coordinate.h"
#include "foundation/ReadNotes.h"

#include <QByteArray>

#include <memory>
#include <optional>

class BinaryReader;
class BinaryWriter;
class TSharedImageList;

inline constexpr char kLibrarySignature[] = "VDR-LB";
inline constexpr uint16_t kLibraryVersion = 100;

class TCardData {
public:
    TCardData();
    TCardData(const TCardData&) = delete;
    TCardData& operator=(const TCardData&) = delete;
    virtual ~TCardData();

    // The objects, owned; index 0 is the topmost (drawn and printed last).
    TOwnedDrawObjList& Objects() { return m_objects; }
    const TOwnedDrawObjList& Objects() const { return m_objects; }
    // The background, owned; always present (kind 0 when the card has none).
    TCardBackImage& BackImage() const { return *m_backImage; }
    // True when the background is a colour or an image.
    bool HasBackground() const { return m_backImage->Kind() != TCardBackImage::kNone; }

    // The content after its version word: background, object count and objects. Objects are
    // appended to the list and handed to AttachObject. With checkVersion the version word must
    // be 0; the card record of the document file reads it without comparing.
    void LoadContent(BinaryReader& r, TSharedImageList& shared, bool checkVersion);
    void SaveContent(BinaryWriter& w, TSharedImageList& shared) const;

protected:
    // Called for each object read into the list; a card makes itself the object's card.
    virtual void AttachObject(TDrawObject&) {}

private:
    TOwnedDrawObjList m_objects;
    std::unique_ptr<TCardBackImage> m_backImage;
};

// The header of a label-library entry: the card size it was made for and, when it came from a
// card with a bleed, that card's inner offset.
struct TLibraryEntryInfo {
    TCoordPoint Size;
    std::optional<TCoordPoint> Offset;
};

// Writes one label-library entry.
QByteArray SaveLibraryEntry(const TCardData& card, const TLibraryEntryInfo& info);
// Reads one label-library entry into an empty card. Another signature raises
// EDataFileException "ラベルデータが不正です", a newer version "データのバージョンが違います".
// Answers what was kept unread (undecodable text, damaged pictures), which the caller shows with
// LibraryEntryNotice once the entry is open; saved again, the entry keeps those bytes.
TReadNotes LoadLibraryEntry(const QByteArray& bytes, TCardData& card, TLibraryEntryInfo& info);
// The notice for what LoadLibraryEntry kept ("" when nothing).
inline QString LibraryEntryNotice(const TReadNotes& notes) { return notes.Message(QStringLiteral(u"ラベルライブラリの項目")); }
