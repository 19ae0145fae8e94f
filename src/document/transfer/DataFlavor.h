#pragma once
// Clipboard flavours: each turns one clipboard format (a MIME type) into the data a program
// object is made from, and the data a program object gives into that format.
//
// Formats on this platform:
//   application/x-vdr-cf   the 16-byte identity header of a send-data object (see SendDataObject.h)
//   application/x-vdr-cd   the object stream (a Word count, then that many object records)
//   text/plain             UTF-8, each line followed by LF; also read as CP932 when offered with a
//                          Shift_JIS/CP932 charset parameter
//   image/svg+xml          the vector picture (drawn through the same graphics elements)
//   image/png              the bitmap picture
//   image/bmp, image/jpeg, image/x-emf, image/x-wmf   read only: pasted pictures
//   text/uri-list          read only: a picture file copied in a file manager
// Data passes between flavours and objects as a QVariant: a QStringList for text, a QImage for
// bitmaps, the file bytes (QByteArray) for every other picture.

#include "foundation/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class QMimeData;

MB_DECLARE_EXCEPTION(ETransferException, Exception)

class TDataFlavor {
public:
    TDataFlavor(QString format, QString displayName, QString resultText);
    virtual ~TDataFlavor() = default;
    TDataFlavor(const TDataFlavor&) = delete;
    TDataFlavor& operator=(const TDataFlavor&) = delete;

    // The MIME type this flavour writes (and the first it reads).
    const QString& Format() const { return m_format; }
    // Shown by the paste-special dialog; empty for flavours not shown there.
    const QString& DisplayName() const { return m_displayName; }
    const QString& ResultText() const { return m_resultText; }

    // Whether a MIME type offered by a data object is this flavour's (type and subtype compared
    // without case; parameters as the flavour decides).
    virtual bool Matches(const QString& mimeType) const;
    // The first of the data object's formats this flavour matches, or empty.
    QString MatchingFormat(const QMimeData& data) const;

    // Reads the flavour's data from a data object. A data object that does not hold the format
    // raises "データが取得できません".
    virtual QVariant LoadFromDataObject(const QMimeData& data) const;
    // The bytes of the requested format made from the source's data. Checks the request first.
    QByteArray SaveToStgMedium(const QVariant& source, const QString& requested, bool here) const;
    // Accepts only a request for this flavour's own format and not "here" (into memory given by
    // the caller); anything else raises "TDataFlavor.checkFormatEtc".
    void CheckFormatEtc(const QString& requested, bool here) const;

protected:
    // The bytes of the flavour's format.
    virtual QByteArray Save(const QVariant& source) const;
    // The raw bytes of the first matching format; raises "データが取得できません" without one.
    QByteArray RawData(const QMimeData& data, QString* format = nullptr) const;

private:
    QString m_format, m_displayName, m_resultText;
};

// application/x-vdr-cf: the identity header. Loading is the transfer manager's (it needs the
// live send-data objects); the data here is the header's 16 bytes.
class TTVFormatFlavor : public TDataFlavor {
public:
    explicit TTVFormatFlavor(const QString& format, const QString& productName);
    QVariant LoadFromDataObject(const QMimeData& data) const override;
};

// application/x-vdr-cd: the object stream.
class TTVDataFlavor : public TDataFlavor {
public:
    explicit TTVDataFlavor(const QString& format);
    QVariant LoadFromDataObject(const QMimeData& data) const override;
};

// text/plain: a string list.
class TTextFlavor : public TDataFlavor {
public:
    TTextFlavor();
    bool Matches(const QString& mimeType) const override;
    QVariant LoadFromDataObject(const QMimeData& data) const override;

protected:
    QByteArray Save(const QVariant& source) const override;
};

// A picture kept as its file bytes (SVG, EMF, WMF, JPEG).
class TPictureBytesFlavor : public TDataFlavor {
public:
    TPictureBytesFlavor(QString format, QStringList aliases, QString displayName, QString resultText);
    bool Matches(const QString& mimeType) const override;

private:
    QStringList m_aliases;
};

// text/uri-list: the first local file the list names, read as picture bytes. Only a regular
// file is opened (a FIFO or device named by another program never blocks the paste), and no
// more than the largest picture accepted is read.
class TFileUrlFlavor : public TDataFlavor {
public:
    TFileUrlFlavor();
    QVariant LoadFromDataObject(const QMimeData& data) const override;
    // The local path of the first file URL of a uri-list, or empty.
    static QString FirstLocalFile(const QByteArray& uriList);
};

// image/png, and image/bmp read the same way: a QImage.
class TBitmapFlavor : public TDataFlavor {
public:
    TBitmapFlavor(QString format, QStringList aliases, QString displayName);
    bool Matches(const QString& mimeType) const override;
    QVariant LoadFromDataObject(const QMimeData& data) const override;

protected:
    QByteArray Save(const QVariant& source) const override;

private:
    QStringList m_aliases;
};

// The MIME type without parameters, lower case ("text/plain;charset=UTF-8" → "text/plain").
QString MimeBaseType(const QString& mimeType);
// The charset parameter of a MIME type, lower case, or empty.
QString MimeCharset(const QString& mimeType);

// Text as pasted: every CR LF, lone CR or lone LF ends a line; the rest after the last line
// end is the last line (none when empty).
QStringList SplitPastedText(const QString& text);
// Text as copied: every line followed by LF.
QString JoinCopiedText(const QStringList& lines);

// The messages of the transfer.
QString NoDataMessage();         // "データを取得できません"
QString CannotGetDataMessage();  // "データが取得できません"
QString BadDataMessage();        // "データが異常です"
QString WrongVersionMessage();   // "データのバージョンが違います"
