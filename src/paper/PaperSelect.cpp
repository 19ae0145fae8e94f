/*
 * Lets the user pick a paper from a catalogue, by list or by product number, and carries search
 * names between the catalogues and CSV files. The list editor holds the selection as a group index
 * and a paper index; Fill has to run first, and a group change refills the paper list and reports
 * through OnChange. The preview functions share one fit: PaperPreviewFit computes scale and
 * offsets, and the rectangle functions need that fit together with the same turned flag. Exported
 * CSV rows are read back by ParseCsvLine and matched to papers by ApplySearchNames.
 */
#include "paper/PaperSelect.h"

#include "foundation/Codec.h"
#include "foundation/FileUtils.h"
#include "foundation/TextLines.h"
#include "foundation/TextUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// List editor

TPaperListEditor::TPaperListEditor(const TPaperList& list, std::shared_ptr<I_PaperListSelector> paperSelector,
                                   std::shared_ptr<I_PaperListSelector> groupSelector)
    : m_list(list), m_groupSelector(std::move(groupSelector)), m_paperSelector(std::move(paperSelector)) {}

// Rebuilds both selectors and selects the first group and its first paper. With an empty catalogue
// both indices stay -1, and FillPapers still clears the paper list and notifies.
void TPaperListEditor::Fill() {
    m_groupIndex = -1;
    m_groupSelector->Clear();
    for (int g = 0; g < m_list.GroupCount(); ++g) m_groupSelector->Insert(-1, m_list.Groups(g).Name, 0);
    if (m_list.GroupCount() > 0) {
        // The index is stored before the selector is told, so a selector that answers by calling
        // SetGroupIndex(0) hits the equality test there and causes no second refill.
        m_groupIndex = 0;
        m_groupSelector->SetItemIndex(0);
    }
    FillPapers();
}

// Selects the first paper of the current group. A group index out of range, or a group without
// papers, leaves the list empty and the paper index at -1; listeners are notified in either case.
void TPaperListEditor::FillPapers() {
    m_paperIndex = -1;
    m_paperSelector->Clear();
    if (m_groupIndex >= 0 && m_groupIndex < m_list.GroupCount() && m_list.Groups(m_groupIndex).Count() > 0) {
        const TPaperGroup& group = m_list.Groups(m_groupIndex);
        for (int i = 0; i < group.Count(); ++i) m_paperSelector->Insert(-1, group.Papers(i).Name, 0);
        m_paperIndex = 0;
        m_paperSelector->SetItemIndex(0);
    }
    NotifyChange();
}

void TPaperListEditor::NotifyChange() {
    if (OnChange) OnChange(*this);
}

// The first group with the wanted name decides: when it lacks the paper, a later group of the same
// name is not tried. The output indices are written only on success.
bool TPaperListEditor::Find(const QString& groupName, const QString& paperName, int& groupIndex, int& paperIndex) const {
    for (int g = 0; g < m_list.GroupCount(); ++g) {
        if (m_list.Groups(g).Name != groupName) continue;
        const int p = m_list.Groups(g).IndexOf(paperName);
        if (p < 0) return false;
        groupIndex = g;
        paperIndex = p;
        return true;
    }
    return false;
}

// Expects indices that Find has confirmed. FillPapers selects paper 0 and notifies before the
// wanted paper is set, so OnChange handlers see the group's first paper and then the final one.
void TPaperListEditor::select(int groupIndex, int paperIndex) {
    if (groupIndex == m_groupIndex && paperIndex == m_paperIndex) return;
    m_groupIndex = groupIndex;
    m_groupSelector->SetItemIndex(groupIndex);
    FillPapers();
    m_paperIndex = paperIndex;
    m_paperSelector->SetItemIndex(paperIndex);
    NotifyChange();
}

bool TPaperListEditor::SelectByName(const QString& groupName, const QString& paperName) {
    int g = -1, p = -1;
    if (!Find(groupName, paperName, g, p)) return false;
    select(g, p);
    return true;
}

// Stricter than SelectByName: the catalogue paper found by name must also have the same size,
// search name and layout. Otherwise the selection stays as it was and the result is false.
bool TPaperListEditor::SelectSame(const TPaperType& paper) {
    int g = -1, p = -1;
    if (!Find(paper.Group, paper.Name, g, p)) return false;
    if (!m_list.Groups(g).Papers(p).SameAs(paper)) return false;
    select(g, p);
    return true;
}

// Group index -1 makes FillPapers empty the paper list and reset the paper index, after which
// Selected returns nullptr.
void TPaperListEditor::Deselect() {
    m_groupIndex = -1;
    m_groupSelector->SetItemIndex(-1);
    FillPapers();
    NotifyChange();
}

// The indices are checked against the list on each call, because the setters store what they are
// given unchecked. The pointer refers to a paper the catalogue owns, so it must not outlive that
// paper.
const TPaperType* TPaperListEditor::Selected() const {
    if (m_groupIndex < 0 || m_paperIndex < 0 || m_groupIndex >= m_list.GroupCount()) return nullptr;
    const TPaperGroup& group = m_list.Groups(m_groupIndex);
    return m_paperIndex < group.Count() ? &group.Papers(m_paperIndex) : nullptr;
}

// FillPapers does the notifying here, with the new group's first paper already selected.
void TPaperListEditor::SetGroupIndex(int index) {
    if (index == m_groupIndex) return;
    m_groupIndex = index;
    m_groupSelector->SetItemIndex(index);
    FillPapers();
}

void TPaperListEditor::SetPaperIndex(int index) {
    if (index == m_paperIndex) return;
    m_paperIndex = index;
    m_paperSelector->SetItemIndex(index);
    NotifyChange();
}

// ---------------------------------------------------------------------------------------------
// Product-number search

namespace {

// U+3000 is the full-width space of Japanese text; it counts as a blank just like space and tab.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); }

QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s.at(b))) ++b;
    while (e > b && isBlank(s.at(e - 1))) --e;
    return s.mid(b, e - b);
}

// Compares wanted, which the caller has already made half-width, with each part of a search name.
// "A100 / A200" splits at the slash into two trimmed parts, so "A200" finds that paper while "A2"
// does not. Empty parts are skipped, and the first hit in catalogue order wins.
bool searchPass(const TPaperList& list, const QString& wanted, int& groupIndex, int& paperIndex) {
    for (int g = 0; g < list.GroupCount(); ++g) {
        const TPaperGroup& group = list.Groups(g);
        for (int i = 0; i < group.Count(); ++i) {
            const QStringList fields = ToHalfWidth(group.Papers(i).SearchName).split(u'/');
            for (const QString& f : fields) {
                const QString field = trimBlanks(f);
                if (!field.isEmpty() && field == wanted) {
                    groupIndex = g;
                    paperIndex = i;
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

// Tries the number as typed, then with an N added, then without its final N. Each pass covers the
// whole catalogue before the next begins, so an exact match in the last group beats an N variant
// in the first. "A100N" is looked up as "A100N", "A100NN" and "A100".
bool FindPaper(const TPaperList& list, const QString& text, int& groupIndex, int& paperIndex) {
    const QString s = ToHalfWidth(text);
    if (s.isEmpty()) return false;
    if (searchPass(list, s, groupIndex, paperIndex)) return true;
    if (searchPass(list, s + u'N', groupIndex, paperIndex)) return true;
    // The length test keeps a lone "N" from being cut down to an empty search text.
    if (s.size() > 1 && (s.back() == u'N' || s.back() == u'Ｎ'))
        return searchPass(list, s.chopped(1), groupIndex, paperIndex);
    return false;
}

QString PaperNotFoundMessage(const QString& text) {
    return QStringLiteral(u"品番「") + text + QStringLiteral(u"」は見つかりませんでした。");
}

// ---------------------------------------------------------------------------------------------
// Information lines

QString PaperInfoLength(int32_t value) {
    // Tenths of a millimetre, ties to even; formatted without any locale.
    const long tenths = std::lrint(static_cast<double>(value) / 10.0);
    // Whole and fraction come from the absolute value and the sign is added apart, since a whole
    // part of 0 could not carry it: -23 rounds to -2 tenths and gives "-0.2". A value of -3 rounds
    // to 0 and gives "0.0" without a sign.
    const long whole = std::labs(tenths) / 10, frac = std::labs(tenths) % 10;
    return QStringLiteral("%1%2.%3").arg(tenths < 0 ? QStringLiteral("-") : QString()).arg(whole).arg(frac);
}

// Count tells how many entries of Values are filled: three for a repeated paper, two for a free
// one, and just the paper size for a single sheet. Heights (Y) come before widths (X).
TPaperInfoLines PaperInfoLines(const TPaperType& paper) {
    TPaperInfoLines info;
    info.Values[0] = QStringLiteral(u"縦 %1 × 横 %2 mm ").arg(PaperInfoLength(paper.Size.Y.Value), PaperInfoLength(paper.Size.X.Value));
    info.Count = 1;
    if (const auto* fixed = dynamic_cast<const TFixedPaperType*>(&paper)) {
        info.Values[1] = QStringLiteral(u"縦 %1 × 横 %2 枚").arg(fixed->Rows).arg(fixed->Columns);
        info.Values[2] = QStringLiteral(u"縦 %1 × 横 %2 mm")
                             .arg(PaperInfoLength(fixed->LabelSize.Y.Value), PaperInfoLength(fixed->LabelSize.X.Value));
        info.Count = 3;
    } else if (dynamic_cast<const TFreePaperType*>(&paper)) {
        info.Values[1] = QStringLiteral(u"ラベル面付け数 %1 枚").arg(paper.LabelCount());
        info.Count = 2;
    }
    return info;
}

// ---------------------------------------------------------------------------------------------
// Preview geometry

TPaperPreviewFit PaperPreviewFit(const TPaperType& paper, bool turned, int w, int h) {
    TPaperPreviewFit fit;
    // Turning the paper swaps its sides; dividing by 100 gives millimetres, so Scale below is
    // pixels per millimetre.
    fit.PaperW = (turned ? paper.Size.Y.Value : paper.Size.X.Value) / 100.0;
    fit.PaperH = (turned ? paper.Size.X.Value : paper.Size.Y.Value) / 100.0;
    // A paper or a paint box without extent has nothing to scale to.
    if (!(fit.PaperW > 0) || !(fit.PaperH > 0) || w <= 0 || h <= 0) return fit;
    fit.Valid = true;
    // True when the full width can be used and the height still fits. A 210 × 297 mm paper in a
    // 100 × 200 box needs a height of 141.4, so Width is 100, Height 141 and Top (200 - 141) / 2 =
    // 29. In a 200 × 100 box the height is the limit: Width becomes 70 and Left 65.
    if (h >= w * fit.PaperH / fit.PaperW) {
        fit.Scale = w / fit.PaperW;
        fit.Width = w;
        fit.Height = static_cast<int>(std::trunc(fit.Scale * fit.PaperH));
        fit.Top = (h - fit.Height) / 2;
    } else {
        fit.Scale = h / fit.PaperH;
        fit.Height = h;
        fit.Width = static_cast<int>(std::trunc(fit.Scale * fit.PaperW));
        fit.Left = (w - fit.Width) / 2;
    }
    return fit;
}

namespace {
int nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

// The size is the difference of the rounded edges, so neighbouring labels meet without a gap. At
// scale 0.5, labels from 0 to 5 and 5 to 10 mm run from pixel 0 to 2 and 2 to 5.
QRect boxRect(const TPaperPreviewFit& fit, double l, double t, double r, double b) {
    const int x0 = nearest(fit.Scale * l) + fit.Left, y0 = nearest(fit.Scale * t) + fit.Top;
    const int x1 = nearest(fit.Scale * r) + fit.Left, y1 = nearest(fit.Scale * b) + fit.Top;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

// GetLabelGeometry already answers in coordinates of the turned paper, so nothing is rotated here.
QRect PreviewLabelRect(const TPaperType& paper, const TPaperPreviewFit& fit, int index, bool turned) {
    TLabelGeometry g;
    paper.GetLabelGeometry(index, turned ? kPaperTurned : kPaperUpright, g, 0, false);
    return boxRect(fit, g.X / 100.0, g.Y / 100.0, g.X / 100.0 + g.Width / 100.0, g.Y / 100.0 + g.Height / 100.0);
}

QRect PreviewPrintArea(const TOnePaperType& paper, const TPaperPreviewFit& fit, bool turned) {
    const double l = paper.PrintArea.Left().Value / 100.0, t = paper.PrintArea.Top().Value / 100.0;
    const double r = paper.PrintArea.Right().Value / 100.0, b = paper.PrintArea.Bottom().Value / 100.0;
    if (!turned) return boxRect(fit, l, t, r, b);
    // A quarter turn counter-clockwise: the old top becomes the left edge and the old right edge
    // the top. PaperH of a turned fit is the upright width, so on a paper 100 mm wide an area from
    // x 10 to 90 ends up at y 10 to 90, and one from 10 to 70 at 30 to 90.
    return boxRect(fit, t, fit.PaperH - r, b, fit.PaperH - l);
}

// ---------------------------------------------------------------------------------------------
// Paper change

int PaperCardCount(const TPaperType& paper, bool separateFaces) { return separateFaces ? paper.LabelCount() : 1; }

// When the faces are not separate the paper counts as one card, so more than one front card
// already gives true. An equal count drops nothing.
bool PaperChangeDropsCards(const TPaperType& paper, bool separateFaces, int frontCards) {
    return PaperCardCount(paper, separateFaces) < frontCards;
}

QString PaperReductionQuestion() {
    return QStringLiteral(u"用紙変更するとラベル面が減少します\r減少した部分のラベルデータは削除されます\rよろしいですか？");
}

// ---------------------------------------------------------------------------------------------
// Remembered paper

void TEnvPaperExt::LoadSettings(QSettings& settings) {
    RegReadString(settings, QStringLiteral("DefaultPaperGroup"), DefaultPaperGroup);
    RegReadString(settings, QStringLiteral("DefaultPaperName"), DefaultPaperName);
}

// The paper is remembered by group and paper name, not by position, so reordering the catalogue
// does not change which one is meant. The keys must stay the same as in LoadSettings.
void TEnvPaperExt::SaveSettings(QSettings& settings) {
    settings.setValue(QStringLiteral("DefaultPaperGroup"), DefaultPaperGroup);
    settings.setValue(QStringLiteral("DefaultPaperName"), DefaultPaperName);
}

// ---------------------------------------------------------------------------------------------
// Search-name files

namespace {

// Inner quotes are doubled, which ParseCsvLine undoes: 5"x3 is written as "5""x3".
QString csvQuote(const QString& text) {
    QString q = text;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A row with too few columns yields an empty text instead of an index out of range.
QString field(const QStringList& fields, int n) { return n < fields.size() ? fields.at(n) : QString(); }

QStringList readCsvLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral(u"ファイル %1 を開けません").arg(path) + u'\r' + f.errorString());
    const QByteArray bytes = f.readAll();
    // readAll has no failure result of its own and may return only part of the data, so the error
    // state has to be asked for separately.
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral(u"ファイル %1 を読めません").arg(path) + u'\r' + f.errorString());
    TTextLines lines(bytes);
    // One undecodable byte rejects the whole file, before any damaged text can reach a catalogue.
    if (lines.DecodeErrors() > 0)
        throw EReadError(QStringLiteral(u"ファイル %1 に Shift-JIS として読めない文字があります").arg(path));
    return lines.Lines();
}

}  // namespace

QString SearchNameExportPath(int catalogue, const QString& folder) {
    return JoinPath(folder, QStringLiteral("PPRTEXT_%1.CSV").arg(catalogue));
}

QString SearchNameImportPath(const QString& folder) { return JoinPath(folder, QStringLiteral("PPRTEXT.CSV")); }

QByteArray ExportSearchNames(const TPaperList& list) {
    QString text = QStringLiteral(u"\"グループ名\",\"用紙名\",\"検索用用紙名\"\r\n");
    for (int g = 0; g < list.GroupCount(); ++g) {
        const TPaperGroup& group = list.Groups(g);
        if (list.ExistingGroup(group.Name) != &group) continue;  // only the first group of a name
        for (int i = 0; i < group.Count(); ++i) {
            const TPaperType& p = group.Papers(i);
            text += csvQuote(group.Name) + u',' + csvQuote(p.Name) + u',' + csvQuote(p.SearchName) + QStringLiteral("\r\n");
        }
    }
    return cp932::Encode(text);
}

// Splits at commas outside quotes. The input  "A,B" , 5"  gives the fields A,B and 5": the second
// quote mark follows a digit and is kept as text. An unclosed quote takes in the rest of the line,
// and an empty line gives one empty field.
QStringList ParseCsvLine(const QString& line) {
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == u'"' && trimBlanks(current).isEmpty()) {
            current.clear();  // blanks before an opening quote are not part of the field
            quoted = true;
        } else if (c == u',') {
            fields << trimBlanks(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // No comma follows the last field, so it is added here. Trimming also applies to text that
    // stood in quotes.
    fields << trimBlanks(current);
    return fields;
}

// Returns the number of papers that found a row, not the number of rows used. The first matching
// row wins, and a paper without one keeps its search name.
int ApplySearchNames(TPaperList& list, int catalogue, const QStringList& lines) {
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(lines.size()));
    for (const QString& l : lines) rows.push_back(ParseCsvLine(l));
    int found = 0;
    for (int g = 0; g < list.GroupCount(); ++g) {
        TPaperGroup& group = list.Groups(g);
        // For catalogue 0 this mirrors the export, which lists only the first group of a name.
        if (catalogue == 0 && list.ExistingGroup(group.Name) != &group) continue;
        for (int i = 0; i < group.Count(); ++i) {
            TPaperType& p = group.Papers(i);
            const QString halfName = ToHalfWidth(p.Name);
            for (const QStringList& row : rows) {
                const QString name = field(row, 1);
                // Catalogue 0 needs the exact group and paper name. The other catalogue ignores
                // the group and also accepts names that differ only in character width, so one row
                // can serve several papers.
                const bool match = catalogue == 0 ? (name == p.Name && field(row, 0) == group.Name)
                                                  : (name == p.Name || ToHalfWidth(name) == halfName);
                if (!match) continue;
                p.SearchName = field(row, 2);
                ++found;
                break;
            }
        }
    }
    return found;
}

// The array position is the catalogue number that goes into the file name.
void ExportSearchNameFiles(const TPaperList& catalog0, const TPaperList& catalog1, const QString& folder) {
    const TPaperList* lists[2] = {&catalog0, &catalog1};
    for (int n = 0; n < 2; ++n) WriteFileSafely(SearchNameExportPath(n, folder), ExportSearchNames(*lists[n]));
}

// Both catalogues must be loaded beforehand, as they are changed in memory and then written back
// whole.
void ImportSearchNameFiles(TPaperList& catalog0, TPaperList& catalog1, const QString& folder) {
    TPaperList* lists[2] = {&catalog0, &catalog1};
    // Everything that can fail before writing is done first: a catalogue with texts that were
    // not read whole would be written back without them.
    for (int n = 0; n < 2; ++n) {
        if (lists[n]->DecodeErrors() > 0)
            throw EWriteError(QStringLiteral(u"%1 には読めない文字があるため書き換えません").arg(QFileInfo(PaperCatalogPath(n, folder)).fileName()));
    }
    QStringList lines[2];
    const QString common = SearchNameImportPath(folder);
    if (QFileInfo::exists(common)) {
        // One common file serves both catalogues; without it, each reads the file that its own
        // export writes.
        lines[0] = lines[1] = readCsvLines(common);
    } else {
        for (int n = 0; n < 2; ++n) lines[n] = readCsvLines(SearchNameExportPath(n, folder));
    }
    // From here on the catalogues in memory hold the new names, even if a later step throws.
    for (int n = 0; n < 2; ++n) ApplySearchNames(*lists[n], n, lines[n]);
    // Both are encoded before either file is replaced.
    for (int n = 0; n < 2; ++n) lists[n]->SaveToBytes(TPaperHeader::Standard());
    for (int n = 0; n < 2; ++n) lists[n]->SaveToFile(PaperCatalogPath(n, folder), TPaperHeader::Standard());
}
