#pragma once
// The primitive elements of every binary data file (document, paper definition, merge streams):
// Word (2 bytes), Integer (4 bytes, signed), String (Integer byte count + CP932 bytes),
// string list (Word count + Strings), all little-endian, no padding. Records begin with a
// version Word 0 that the reader checks with CheckVersion.
//
// Every length read from outside is checked against what the stream still holds before
// anything is allocated.

#include "foundation/Exceptions.h"
#include "foundation/ReadNotes.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class BinaryReader {
public:
    // Reads from a device the caller owns; it must be open for reading.
    explicit BinaryReader(QIODevice* device);
    // Reads from a copy of the bytes (implicitly shared, no deep copy for a QByteArray).
    explicit BinaryReader(const QByteArray& bytes);
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;
    ~BinaryReader();

    uint8_t ReadByte();
    uint16_t ReadWord();
    int32_t ReadInteger();
    // A String decoded from CP932. Undecodable bytes are kept (they write back as they were),
    // counted, and noted at the current place.
    QString ReadString();
    // A String as its stored bytes.
    QByteArray ReadRawString();
    // A string list; the list is cleared first.
    void ReadStrings(QStringList& list);
    QStringList ReadStrings();
    // Exactly n bytes (n checked against the remaining bytes first).
    QByteArray ReadBytes(int64_t n);
    void ReadExact(void* dest, int64_t n);

    // Raises "ファイル構造が異常です" when fewer than n bytes remain (or n is negative).
    void CheckAvailable(int64_t n) const;
    int64_t Remaining() const;
    int64_t Pos() const;
    void Seek(int64_t pos);
    bool AtEnd() const { return Remaining() <= 0; }
    QIODevice* Device() const { return m_device; }

    // The number of undecodable CP932 bytes met in the strings read so far.
    int DecodeErrors() const { return m_decodeErrors; }

    // What was kept though it could not be read, with the places (see TReadPlace).
    TReadNotes& Notes() { return m_notes; }
    const TReadNotes& Notes() const { return m_notes; }
    // The place being read: the named parts joined, outer first ("" at the top).
    QString Place() const;
    void PushPlace(const QString& part) { m_places.push_back(part); }
    void PopPlace() { m_places.pop_back(); }
    // Notes kind at the current place.
    void Note(TReadNotes::TKind kind) { m_notes.Add(kind, Place()); }

private:
    std::unique_ptr<QBuffer> m_ownBuffer;
    QIODevice* m_device;
    int m_decodeErrors = 0;
    TReadNotes m_notes;
    QStringList m_places;
};

// Names a part of what a reader reads for its lifetime (the place of notes made meanwhile).
class TReadPlace {
public:
    TReadPlace(BinaryReader& reader, const QString& part) : m_reader(reader) { reader.PushPlace(part); }
    ~TReadPlace() { m_reader.PopPlace(); }
    TReadPlace(const TReadPlace&) = delete;
    TReadPlace& operator=(const TReadPlace&) = delete;
    // Names the part anew (for instance once its name has been read).
    void Rename(const QString& part) {
        m_reader.PopPlace();
        m_reader.PushPlace(part);
    }

private:
    BinaryReader& m_reader;
};

class BinaryWriter {
public:
    // Writes to a device the caller owns; it must be open for writing.
    explicit BinaryWriter(QIODevice* device);
    // Writes into the given byte array (appending).
    explicit BinaryWriter(QByteArray* bytes);
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;
    ~BinaryWriter();

    void WriteByte(uint8_t b);
    void WriteWord(uint16_t w);
    void WriteInteger(int32_t i);
    // Encodes to CP932; a character without a CP932 form raises ECodecException.
    void WriteString(const QString& s);
    void WriteRawString(const QByteArray& bytes);
    // Raises EWriteError when the list has more than 65535 entries.
    void WriteStrings(const QStringList& list);
    void WriteVersion() { WriteWord(0); }
    void WriteBytes(const QByteArray& bytes);
    void WriteBytes(const void* data, int64_t n);

    int64_t Pos() const;
    QIODevice* Device() const { return m_device; }

private:
    std::unique_ptr<QBuffer> m_ownBuffer;
    QIODevice* m_device;
};

// Raises EDataFileException "データファイルが不正です" unless version is 0.
void CheckVersion(int64_t version);
// Reads a version Word and checks it.
void ReadVersion(BinaryReader& r);

// The message for a length that the stream cannot hold.
QString FileStructureMessage();
