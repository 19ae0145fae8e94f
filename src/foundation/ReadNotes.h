#pragma once
// What a reader kept although it could not make sense of it, and where: bytes of a text that are
// no CP932 characters (kept as they are, see Codec.h) and pictures whose data does not decode
// (kept as their bytes). Both are written back unchanged when the data is saved again; the
// reader's caller tells the user where they are once the data is open.
//
// A place is the path of what was being read, outer part first ("表面 ラベル 1", "オブジェクト 2
// （文字）"); readers name the parts with TReadPlace on their BinaryReader.

#include <QString>
#include <QStringList>

#include <vector>

class TReadNotes {
public:
    enum class TKind { UndecodableText, DamagedPicture };
    struct TNote {
        TKind Kind;
        QString Place;
        bool operator==(const TNote&) const = default;
    };

    // Records a note; the same kind at the same place is recorded once.
    void Add(TKind kind, const QString& place);
    void Append(const TReadNotes& other);
    bool IsEmpty() const { return m_notes.empty(); }
    const std::vector<TNote>& Notes() const { return m_notes; }
    // The places of one kind, in reading order.
    QStringList Places(TKind kind) const;
    bool Has(TKind kind) const { return !Places(kind).isEmpty(); }

    // The notice shown once the data is open ("" when there is nothing to tell); what names
    // the data ("ファイル「a.vmd」", "ラベルライブラリの項目").
    QString Message(const QString& what) const;

private:
    std::vector<TNote> m_notes;
};
