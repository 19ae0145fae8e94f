/*
 * Turns a card's content into bytes and back, either as part of a larger stream or as a
 * self-contained label-library entry. The entry functions put a signature, version, flags and size
 * in front and then use the same content routines, with a shared image list that lasts for that
 * one call. Reading follows the writing order field by field, so a change on one side needs the
 * same change on the other.
 */
#include "document/sheet/CardData.h"

#include "document/sheet/CardManager.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"

namespace {
// Bytes of the smallest object record (kind, version, a flag word).
constexpr int64_t kMinObjectRecord = 6;
constexpr uint32_t kLibraryOffsetBit = 1;
}  // namespace

TCardData::TCardData() : m_backImage(CardManager().NewBackImage()) {}

TCardData::~TCardData() = default;

void TCardData::LoadContent(BinaryReader& r, TSharedImageList& shared, bool checkVersion) {
    const uint16_t version = r.ReadWord();
    if (checkVersion) CheckVersion(version);
    {
        TReadPlace place(r, QStringLiteral(u"背景"));
        m_backImage->LoadFromStream(r);
    }
    const uint16_t n = r.ReadWord();
    // With n = 1000, at least 6000 bytes must remain, tested before any object is built.
    r.CheckAvailable(int64_t(n) * kMinObjectRecord);
    for (uint16_t i = 0; i < n; ++i) {
        // The list owns the object before AttachObject sees it. If a later record fails, the
        // objects read so far stay in the list.
        TDrawObject* object = m_objects.Add(ReadObject(r, shared, i + 1));
        AttachObject(*object);
    }
}

void TCardData::SaveContent(BinaryWriter& w, TSharedImageList& shared) const {
    // The count is stored in 16 bits, so 65536 would be written as 0. Testing first means nothing
    // has been written when this throws.
    if (m_objects.Count() > 0xFFFF) throw EWriteError();
    w.WriteVersion();
    m_backImage->SaveToStream(w);
    w.WriteWord(static_cast<uint16_t>(m_objects.Count()));
    for (const TDrawObject* object : m_objects) object->SaveToStream(w, shared);
}

QByteArray SaveLibraryEntry(const TCardData& card, const TLibraryEntryInfo& info) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    w.WriteBytes(kLibrarySignature, 6);
    w.WriteWord(kLibraryVersion);
    w.WriteInteger(info.Offset ? kLibraryOffsetBit : 0);
    info.Size.SaveToStream(w);
    if (info.Offset) info.Offset->SaveToStream(w);
    TSharedImageList shared;
    card.SaveContent(w, shared);
    return bytes;
}

TReadNotes LoadLibraryEntry(const QByteArray& bytes, TCardData& card, TLibraryEntryInfo& info) {
    BinaryReader r(bytes);
    if (r.Remaining() < 6 || r.ReadBytes(6) != QByteArray(kLibrarySignature, 6))
        throw EDataFileException(QStringLiteral(u"ラベルデータが不正です"));
    if (r.ReadWord() > kLibraryVersion) throw EDataFileException(QStringLiteral(u"データのバージョンが違います"));
    const uint32_t flags = static_cast<uint32_t>(r.ReadInteger());
    info.Size.LoadFromStream(r);
    info.Offset.reset();
    if (flags & kLibraryOffsetBit) {
        TCoordPoint offset;
        offset.LoadFromStream(r);
        info.Offset = offset;
    }
    TSharedImageList shared;
    card.LoadContent(r, shared, true);
    return r.Notes();
}
