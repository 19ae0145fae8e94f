/*
 * Turns clipboard and drag data into QVariant values and back, and holds the MIME and text helpers
 * this needs. Reading starts with Matches, which decides whether an offered MIME type belongs to a
 * flavour; RawData then fetches the bytes of the first matching format, and each
 * LoadFromDataObject override decodes or checks them. Writing goes through SaveToStgMedium, which
 * checks the request before the virtual Save encodes the value. Failures are raised as exceptions,
 * so a returned value has passed the flavour's own checks. The flavours keep no state between
 * calls.
 */
#include "document/transfer/DataFlavor.h"

#include "foundation/Codec.h"
#include "foundation/FileUtils.h"
#include "graphics/HyperGraphic.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QStringDecoder>

namespace {

// CP932 goes by many names on the clipboards of other programs.
bool IsCp932Charset(const QString& charset) {
    // The names are lower case and compared exactly, so the charset has to be lowered first, as
    // MimeCharset does.
    static const QStringList names{QStringLiteral("shift_jis"),  QStringLiteral("shift-jis"),
                                   QStringLiteral("sjis"),       QStringLiteral("x-sjis"),
                                   QStringLiteral("cp932"),      QStringLiteral("windows-31j"),
                                   QStringLiteral("ms_kanji"),   QStringLiteral("csshiftjis"),
                                   QStringLiteral("windows-932")};
    return names.contains(charset);
}

// A missing charset counts as UTF-8, so plain text/plain is accepted and decoded that way.
bool IsUtf8Charset(const QString& charset) {
    return charset.isEmpty() || charset == QStringLiteral("utf-8") || charset == QStringLiteral("utf8");
}

}  // namespace

// This message and the next differ only in the particle. This one is raised when a private format
// is absent or its header is empty, the next when no offered format matches or a URI list names no
// local file.
QString NoDataMessage() { return QStringLiteral(u"データを取得できません"); }
QString CannotGetDataMessage() { return QStringLiteral(u"データが取得できません"); }
QString BadDataMessage() { return QStringLiteral(u"データが異常です"); }
QString WrongVersionMessage() { return QStringLiteral(u"データのバージョンが違います"); }

QString MimeBaseType(const QString& mimeType) {
    const qsizetype semicolon = mimeType.indexOf(u';');
    return (semicolon < 0 ? mimeType : mimeType.left(semicolon)).trimmed().toLower();
}

QString MimeCharset(const QString& mimeType) {
    // Part 0 is the type itself, so the search for parameters starts at 1. The first charset
    // parameter wins: text/plain; charset="Shift_JIS" gives shift_jis, with the quotes removed
    // after lowering.
    const QStringList parts = mimeType.split(u';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part.startsWith(QStringLiteral("charset="), Qt::CaseInsensitive)) {
            QString value = part.mid(8).trimmed().toLower();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// Empty lines in the middle are kept and a final line end adds no extra line: "a\r\n\nb" gives
// "a", "" and "b", while "a\n" gives just "a".
QStringList SplitPastedText(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        // Steps over the LF of a CR LF pair; otherwise the pair would end two lines and add an
        // empty one.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.append(text.mid(start));
    return lines;
}

// Because the last line also gets an LF, SplitPastedText restores the same list, even with empty
// lines at its end: "a", "" becomes "a\n\n" and splits back into two lines. A line that itself
// contains a line break comes back as several.
QString JoinCopiedText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + u'\n';
    return text;
}

// ---- TDataFlavor

TDataFlavor::TDataFlavor(QString format, QString displayName, QString resultText)
    : m_format(std::move(format)), m_displayName(std::move(displayName)), m_resultText(std::move(resultText)) {}

bool TDataFlavor::Matches(const QString& mimeType) const { return MimeBaseType(mimeType) == m_format; }

// Returns the format exactly as offered, parameters included, because the data has to be requested
// under that spelling and TTextFlavor reads the charset from it. Matches is virtual, so aliases
// and charset rules apply here too.
QString TDataFlavor::MatchingFormat(const QMimeData& data) const {
    for (const QString& format : data.formats())
        if (Matches(format)) return format;
    return {};
}

// The format output is written only on success; on a throw the caller's string is unchanged.
QByteArray TDataFlavor::RawData(const QMimeData& data, QString* format) const {
    const QString found = MatchingFormat(data);
    if (found.isEmpty()) throw ETransferException(CannotGetDataMessage());
    if (format) *format = found;
    return data.data(found);
}

QVariant TDataFlavor::LoadFromDataObject(const QMimeData& data) const { return RawData(data); }

void TDataFlavor::CheckFormatEtc(const QString& requested, bool here) const {
    if (here || !Matches(requested)) throw ETransferException(QStringLiteral("TDataFlavor.checkFormatEtc"));
}

QByteArray TDataFlavor::SaveToStgMedium(const QVariant& source, const QString& requested, bool here) const {
    CheckFormatEtc(requested, here);
    return Save(source);
}

// The type must be exactly QByteArray. A value that QVariant could convert, such as a QString, is
// refused rather than encoded silently.
QByteArray TDataFlavor::Save(const QVariant& source) const {
    if (source.typeId() != QMetaType::QByteArray) throw ETransferException(QStringLiteral("TDataFlavor.SaveToStgMedium"));
    return source.toByteArray();
}

// ---- private flavours

TTVFormatFlavor::TTVFormatFlavor(const QString& format, const QString& productName)
    : TDataFlavor(format, productName + QStringLiteral(u"形式"),
                  productName + QStringLiteral(u"のｵﾌﾞｼﾞｪｸﾄあるいはｵﾌﾞｼﾞｪｸﾄ群")) {}

// Asks for the flavour's own format string directly instead of searching through Matches.
QVariant TTVFormatFlavor::LoadFromDataObject(const QMimeData& data) const {
    if (!data.hasFormat(Format())) throw ETransferException(NoDataMessage());
    return data.data(Format());
}

TTVDataFlavor::TTVDataFlavor(const QString& format) : TDataFlavor(format, {}, {}) {}

QVariant TTVDataFlavor::LoadFromDataObject(const QMimeData& data) const {
    if (!data.hasFormat(Format())) throw ETransferException(NoDataMessage());
    return data.data(Format());
}

// ---- text

TTextFlavor::TTextFlavor()
    : TDataFlavor(QStringLiteral("text/plain"), QStringLiteral(u"ﾃｷｽﾄ"), QStringLiteral(u"文字ｵﾌﾞｼﾞｪｸﾄ")) {}

// Text in any other charset is not claimed, so a search over the offered formats goes on to the
// next one. For example, text/plain;charset=utf-16 is passed over and a later
// text/plain;charset=utf-8 is taken.
bool TTextFlavor::Matches(const QString& mimeType) const {
    if (MimeBaseType(mimeType) != Format()) return false;
    const QString charset = MimeCharset(mimeType);
    return IsUtf8Charset(charset) || IsCp932Charset(charset);
}

QVariant TTextFlavor::LoadFromDataObject(const QMimeData& data) const {
    QString format;
    const QByteArray bytes = RawData(data, &format);
    // The view points into bytes, so bytes must stay alive and unchanged until decoding is done.
    QByteArrayView view(bytes);
    // A C string from another program may carry its terminating zero.
    if (const qsizetype zero = view.indexOf('\0'); zero >= 0) view = view.first(zero);
    const QString charset = MimeCharset(format);
    QString text;
    if (IsCp932Charset(charset)) {
        text = cp932::Decode(view);
    } else {
        // Drops a UTF-8 byte order mark, three bytes long, so that it cannot become part of the
        // first line.
        if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
        text = QString::fromUtf8(view);
    }
    return SplitPastedText(text);
}

QByteArray TTextFlavor::Save(const QVariant& source) const {
    if (source.typeId() != QMetaType::QStringList) throw ETransferException(QStringLiteral("TTextFlavor.SaveToStgMedium"));
    return JoinCopiedText(source.toStringList()).toUtf8();
}

// ---- pictures

TPictureBytesFlavor::TPictureBytesFlavor(QString format, QStringList aliases, QString displayName, QString resultText)
    : TDataFlavor(std::move(format), std::move(displayName), std::move(resultText)), m_aliases(std::move(aliases)) {}

// Aliases widen only what is recognised; Format() stays the one main name. They are compared with
// the lowered base type, so they must be given in lower case and without parameters.
bool TPictureBytesFlavor::Matches(const QString& mimeType) const {
    return TDataFlavor::Matches(mimeType) || m_aliases.contains(MimeBaseType(mimeType));
}

TFileUrlFlavor::TFileUrlFlavor()
    : TDataFlavor(QStringLiteral("text/uri-list"), QStringLiteral(u"ﾌｧｲﾙ"), QStringLiteral(u"画像ﾌｧｲﾙの画像ｵﾌﾞｼﾞｪｸﾄ")) {}

QString TFileUrlFlavor::FirstLocalFile(const QByteArray& uriList) {
    // Splitting at LF and trimming each piece handles both LF and CR LF lists. Blank lines,
    // comment lines starting with # and URLs that are not local files are skipped, so a local file
    // later in the list is still found.
    for (const QByteArray& raw : uriList.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile()) return url.toLocalFile();
    }
    return {};
}

QVariant TFileUrlFlavor::LoadFromDataObject(const QMimeData& data) const {
    const QString path = FirstLocalFile(RawData(data));
    if (path.isEmpty()) throw ETransferException(CannotGetDataMessage());
    QFile file;
    // A nonzero result is an error code that FileErrorReason turns into text. The message has
    // three parts separated by CR: path, failure and reason.
    if (const int err = OpenRegularFile(path, file))
        throw EFOpenError(path + QLatin1Char('\r') + QStringLiteral(u"ファイルを開けません") + QLatin1Char('\r') +
                          FileErrorReason(err));
    if (file.size() > kMaxImageBytes) throw ETransferException(BadDataMessage());
    // The read is capped as well, so a file that grows after the size check still cannot exceed
    // the limit.
    const QByteArray bytes = file.read(kMaxImageBytes);
    // A failed read also returns an empty array, so it ends here together with the empty file.
    if (bytes.isEmpty()) throw ETransferException(EmptyImageMessage());
    return bytes;
}

TBitmapFlavor::TBitmapFlavor(QString format, QStringList aliases, QString displayName)
    : TDataFlavor(std::move(format), std::move(displayName), QStringLiteral(u"BMP形式の画像ｵﾌﾞｼﾞｪｸﾄ")),
      m_aliases(std::move(aliases)) {}

bool TBitmapFlavor::Matches(const QString& mimeType) const {
    return TDataFlavor::Matches(mimeType) || m_aliases.contains(MimeBaseType(mimeType));
}

QVariant TBitmapFlavor::LoadFromDataObject(const QMimeData& data) const {
    QByteArray bytes = RawData(data);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The size is checked before anything is decoded.
    const QSize size = reader.size();
    // The product is taken in 64 bits because two int sides can overflow: 70000 by 70000 is
    // 4,900,000,000 pixels. An image whose size the reader cannot tell in advance is refused too,
    // since its cost would be unknown.
    if (!size.isValid() || int64_t(size.width()) * size.height() > ImagePixelLimit())
        throw ETransferException(BadDataMessage());
    QImage image;
    if (!reader.read(&image) || image.isNull()) throw ETransferException(BadDataMessage());
    return image;
}

// A null QImage passes the type check but cannot be saved, so it raises the same exception as a
// failed encoding.
QByteArray TBitmapFlavor::Save(const QVariant& source) const {
    if (source.typeId() != QMetaType::QImage) throw ETransferException(QStringLiteral("TBitmapFlavor.SaveToStgMedium"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!source.value<QImage>().save(&buffer, "PNG")) throw ETransferException(QStringLiteral("TBitmapFlavor.SaveToStgMedium"));
    return bytes;
}
