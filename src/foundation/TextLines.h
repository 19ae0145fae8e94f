#pragma once
// A reader over a text file of "key = value" lines (the older text form of the paper
// catalogue is read with it).
//
// The whole stream is loaded at creation. The text is CP932, with undecodable bytes kept (they
// are stored back as they were, see Codec.h); a file that begins with the UTF-8 byte order mark
// is read as UTF-8 instead (the form our own catalogue sources are kept in; a bad sequence there
// becomes U+FFFD). Lines end at CR, LF or CR LF.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class TTextLines {
public:
    // Reads everything from the device's current position to its end (the caller owns it).
    explicit TTextLines(QIODevice* stream);
    explicit TTextLines(const QByteArray& bytes);

    // From the current line on, skips lines that are empty or begin with ";", and answers the
    // next one: line as it stands, key the text before its first "=", value the text after it,
    // both trimmed of blanks and control characters. A line without "=" gives an empty key
    // and value. Answers false, leaving the out parameters untouched, when the lines are
    // exhausted.
    bool ReadEntry(QString& line, QString& key, QString& value);

    int Count() const { return static_cast<int>(m_lines.size()); }
    int Index() const { return m_index; }
    const QStringList& Lines() const { return m_lines; }
    // The number of undecodable CP932 bytes (kept) or UTF-8 sequences (replaced by U+FFFD).
    int DecodeErrors() const { return m_decodeErrors; }
    // The numbers (from 1) of the lines that hold undecodable bytes or sequences.
    const QList<int>& UndecodableLines() const { return m_undecodableLines; }

private:
    void load(const QByteArray& bytes);

    QStringList m_lines;
    QList<int> m_undecodableLines;
    int m_index = 0;
    int m_decodeErrors = 0;
};
