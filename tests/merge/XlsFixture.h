#pragma once
// Excel 97 workbooks written record by record (no library here writes .xls): the BIFF8 records
// of the globals and of each sheet, in a compound file of 512-byte sectors, the stream either
// in sectors of its own or in the mini stream. Switches put in the damage the tests look for.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace fixture {

struct TXlsBuilder {
    struct TSheet {
        QString Name;
        uint8_t Kind = 0;  // 0 worksheet, 2 chart
        std::vector<QByteArray> Records;
    };

    bool Date1904 = false;
    std::vector<std::pair<uint16_t, QString>> Formats;  // FORMAT records: id, code
    std::vector<uint16_t> XfFormats;                    // XF records: their number format ids
    QStringList Strings;                                // the shared strings
    // The shared-string table goes on in a CONTINUE record after this many bytes (0: never);
    // characters that go on there are written two bytes each.
    int SplitStringsAt = 0;
    std::vector<TSheet> Sheets;

    bool MiniStream = false;        // the stream in the mini stream (it must be under 4096 bytes)
    bool Encrypted = false;         // a FILEPASS record in the globals
    bool Biff5 = false;             // a BIFF5 "Book" stream
    bool LoopChain = false;         // the stream's second sector leads back to its first
    bool OmitSheetEof = false;      // the first sheet's EOF left out
    qint64 StreamSizeOverride = -1; // the size the directory gives the stream

    QByteArray Bytes() const;
    QByteArray Stream() const;  // the workbook stream alone

    static QByteArray Record(uint16_t type, const QByteArray& data);
    static QByteArray BofData(uint16_t kind, uint16_t version = 0x0600);
    static QByteArray LabelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t index);
    static QByteArray Label(uint16_t row, uint16_t col, uint16_t xf, const QString& text);
    static QByteArray Number(uint16_t row, uint16_t col, uint16_t xf, double value);
    static QByteArray Rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk);
    static QByteArray MulRk(uint16_t row, uint16_t firstCol, const std::vector<std::pair<uint16_t, uint32_t>>& xfAndRk);
    static QByteArray BoolErr(uint16_t row, uint16_t col, uint16_t xf, uint8_t value, bool error);
    static QByteArray FormulaNumber(uint16_t row, uint16_t col, uint16_t xf, double value);
    static QByteArray FormulaText(uint16_t row, uint16_t col, uint16_t xf);  // STRING record follows
    static QByteArray FormulaBool(uint16_t row, uint16_t col, uint16_t xf, bool value);
    static QByteArray String(const QString& text);
};

}  // namespace fixture
