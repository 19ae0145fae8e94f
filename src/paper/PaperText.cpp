// The older text form of the paper catalogue:
//
//   <first line, ignored>
//   Name=<paper name>            (the key of this line is not checked)
//   Group=<group>
//   Label Type=<ignored>
//   PaperHeight=<mm>
//   PaperWidth=<mm>
//   System=<"-1" marks the paper>
//   [SearchName=<search names>]  (ours: old files never have it)
//   [backBmp=<ignored>]
//   then one of
//     TopMargin, LeftMargin, RightMargin, BottomMargin, CardWidth, CardHeight, CardV, CardH, Rotate
//       a repeated paper; RightMargin and BottomMargin are the horizontal and vertical gaps
//       between labels, CardV the rows and CardH the columns; Rotate is ignored
//     Label Count=<ignored>, then blocks of Label Number / Label Left / Label Top / Label Width /
//       Label Height: a free paper
//     PrintLeft, PrintTop, PrintRight, PrintBottom (ours): a single-sheet paper and its
//       printable area
//   ...
//   END
//
// Lengths are millimetres with at most two decimals. The file must end with "END": without it
// the last record seems to go on and its "Group" line is missing. A file without a single
// record is no catalogue and is refused.

#include "paper/PaperDef.h"

#include "foundation/TextLines.h"

namespace {

QString brokenHeader() { return QStringLiteral(u"LABELP.PPR異常"); }
QString brokenKeys() { return QStringLiteral(u"LABELP.PPRが異常です"); }
QString noPapers() { return QStringLiteral(u"用紙の定義が1件も見つかりません"); }

class TPaperTextReader {
public:
    TPaperTextReader(TTextLines& lines, TPaperList& into) : m_lines(lines), m_into(into) {}

    void Read() {
        next();  // the first line is not part of any record
        next();
        // At the end of the lines the last key stays, so a file without "END" fails on the
        // next record's missing "Group" line instead of ending quietly.
        while (!m_key.isEmpty()) readRecord();
        // Every file without our binary signature comes here: a CSV, an empty or any other
        // file would otherwise read as an empty catalogue.
        if (m_into.PaperCount() == 0) throw Exception(noPapers());
    }

private:
    // The next line; false at the end of the lines, leaving the last key and value in place.
    bool next() {
        QString line;
        return m_lines.ReadEntry(line, m_key, m_value);
    }

    void expect(const char* key, const QString& error) {
        if (!next() || m_key != QLatin1String(key)) throw Exception(error);
    }

    static int32_t length(const QString& text) {
        TCoordValue v;
        v.SetTextValue(text);
        return v.Value;
    }

    static int32_t integer(const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok, 10);
        if (!ok) throw EConvertError(QStringLiteral(u"'%1' は有効な整数値ではありません").arg(text));
        return v;
    }

    void readRecord() {
        const QString name = m_value;
        expect("Group", brokenHeader());
        const QString group = m_value;
        expect("Label Type", brokenHeader());
        expect("PaperHeight", brokenHeader());
        const int32_t height = length(m_value);
        expect("PaperWidth", brokenHeader());
        const int32_t width = length(m_value);
        expect("System", brokenHeader());
        const bool system = m_value == QLatin1String("-1");
        if (!next()) throw Exception(brokenHeader());
        QString searchName;
        if (m_key == QLatin1String("SearchName")) {
            searchName = m_value;
            if (!next()) throw Exception(brokenHeader());
        }
        if (m_key == QLatin1String("backBmp")) {
            if (!next()) throw Exception(brokenHeader());
        }

        std::unique_ptr<TPaperType> paper;
        if (m_key == QLatin1String("TopMargin")) {
            paper = readRepeated();
        } else if (m_key == QLatin1String("Label Count")) {
            paper = readFree();
        } else if (m_key == QLatin1String("PrintLeft")) {
            paper = readSingle();
        } else {
            throw Exception(brokenHeader());
        }
        paper->Name = name;
        paper->Group = group;
        paper->SearchName = searchName;
        paper->System = system;
        paper->Size = TCoordPoint(width, height);
        paper->CheckLayout();
        m_into.AddPaper(std::move(paper));
    }

    // The current line is "TopMargin".
    std::unique_ptr<TPaperType> readRepeated() {
        auto p = std::make_unique<TFixedPaperType>();
        const int32_t top = length(m_value);
        expect("LeftMargin", brokenKeys());
        const int32_t left = length(m_value);
        expect("RightMargin", brokenKeys());
        const int32_t gapX = length(m_value);
        expect("BottomMargin", brokenKeys());
        const int32_t gapY = length(m_value);
        expect("CardWidth", brokenKeys());
        const int32_t cardWidth = length(m_value);
        expect("CardHeight", brokenKeys());
        const int32_t cardHeight = length(m_value);
        expect("CardV", brokenKeys());
        p->Rows = integer(m_value);
        expect("CardH", brokenKeys());
        p->Columns = integer(m_value);
        expect("Rotate", brokenKeys());
        p->Margin = TCoordPoint(left, top);
        p->Gap = TCoordPoint(gapX, gapY);
        p->LabelSize = TCoordPoint(cardWidth, cardHeight);
        next();  // the first line of the next record
        return p;
    }

    // The current line is "Label Count".
    std::unique_ptr<TPaperType> readFree() {
        auto p = std::make_unique<TFreePaperType>();
        int32_t left = 0, top = 0, width = 0, height = 0;
        bool have = next();
        while (have && m_key == QLatin1String("Label Number")) {
            have = next();
            while (have) {
                if (m_key == QLatin1String("Label Left"))
                    left = length(m_value);
                else if (m_key == QLatin1String("Label Top"))
                    top = length(m_value);
                else if (m_key == QLatin1String("Label Width"))
                    width = length(m_value);
                else if (m_key == QLatin1String("Label Height"))
                    height = length(m_value);
                else
                    break;
                have = next();
            }
            // A key missing from a block keeps the value of the block before.
            p->AddLabel(std::make_unique<TLabelType>(left, top, width, height));
        }
        return p;
    }

    // The current line is "PrintLeft".
    std::unique_ptr<TPaperType> readSingle() {
        auto p = std::make_unique<TOnePaperType>();
        const int32_t left = length(m_value);
        expect("PrintTop", brokenKeys());
        const int32_t top = length(m_value);
        expect("PrintRight", brokenKeys());
        const int32_t right = length(m_value);
        expect("PrintBottom", brokenKeys());
        const int32_t bottom = length(m_value);
        p->PrintArea = TCoordRect(left, top, right, bottom);
        next();
        return p;
    }

    TTextLines& m_lines;
    TPaperList& m_into;
    QString m_key, m_value;
};

}  // namespace

void ReadPaperTextForm(QIODevice* stream, TPaperList& into, int& decodeErrors, TReadNotes& notes) {
    TTextLines lines(stream);
    TPaperTextReader(lines, into).Read();
    decodeErrors = lines.DecodeErrors();
    for (int line : lines.UndecodableLines())
        notes.Add(TReadNotes::TKind::UndecodableText, QStringLiteral(u"%1 行目").arg(line));
}
