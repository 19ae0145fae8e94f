/*
 * Models the paper catalogue: sheets with a regular grid of labels, sheets with freely placed
 * labels, and sheets printed as a whole. A stream is read as binary or text into a temporary list,
 * whose papers are then moved into groups by name; each binary record starts with a kind word that
 * the shared manager turns into the class to create. The paper kinds must therefore be registered
 * before a catalogue is read or written in binary form. Label positions are worked out on the
 * upright sheet, with bleed and trims, and are turned and mirrored last. Saving checks each layout
 * and builds the complete binary image in memory before any output is touched. The last functions
 * build and look up the guide image files that belong to a paper.
 */
#include "paper/PaperDef.h"

#include "foundation/DataPaths.h"
#include "foundation/FileUtils.h"
#include "foundation/ReadNotes.h"

#include "foundation/Stream.h"
#include "foundation/UserPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>

// The text form of the catalogue (PaperText.cpp).
void ReadPaperTextForm(QIODevice* stream, TPaperList& into, int& decodeErrors, TReadNotes& notes);

namespace {

// Most labels a paper record can hold (its counts are Words).
constexpr int64_t kMaxLabels = 0xFFFF;
// The smallest paper record: kind word, two empty strings, the size and a free paper's part.
constexpr int64_t kMinPaperRecordBytes = 4 + 4 + 4 + 14 + 2 + 2;
// A free paper's label in the stream: Word 0 and two points.
constexpr int64_t kLabelRecordBytes = 2 + 14 + 14;

// Callers do their sums in 64 bits and narrow only here. Nothing is limited to the range, despite
// the name.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(v); }  // modular, as the stored values are

QString saveFailed(const QString& reason) { return QStringLiteral(u"用紙設定ファイルセーブ失敗\r") + reason; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPaperType

TPaperType::~TPaperType() = default;

// The two-argument form of arg fills both places in one pass, so a paper name that itself contains
// "%2" is not expanded again.
QString TPaperType::LayoutMessage(const QString& what) const {
    return QStringLiteral(u"用紙「%1」%2").arg(Name, what);
}

// Copies only the descriptive fields. System is left as it is, so a clone of a system paper does
// not take the mark over.
void TPaperType::Assign(const TPaperType& source) {
    Group = source.Group;
    Name = source.Name;
    Size = source.Size;
    SearchName = source.SearchName;
}

// Compares the same four fields that Assign copies; a difference in System alone does not count.
// The derived versions add their own fields to this result.
bool TPaperType::SameAs(const TPaperType& other) const {
    return Group == other.Group && Name == other.Name && Size == other.Size && SearchName == other.SearchName;
}

// The derived checks call this first and then test their own part. It runs before a record is
// written and again after one has been read.
void TPaperType::CheckLayout() const {
    if (Size.X.Value <= 0 || Size.Y.Value <= 0) throw EDataFileException(LayoutMessage(QStringLiteral(u"の用紙サイズが正しくありません")));
}

void TPaperType::SaveToStream(BinaryWriter& w) const {
    // A layout that the reader would refuse is not written either.
    CheckLayout();
    // The stored number is the position of the class in the registered list, so a class that was
    // not registered ends in an exception here.
    uint32_t kind = static_cast<uint32_t>(PaperManager().PaperTypeToNumber(PaperClass()));
    if (System) kind |= kPaperSystemBit;
    // Set on every record written, because the version and search name below always follow the
    // size. The reader looks for them only when it sees this bit.
    kind |= kPaperSearchNameBit;
    w.WriteInteger(static_cast<int32_t>(kind));
    // The order name, group, size must match LoadFromStream, as the fields carry no tags.
    w.WriteString(Name);
    w.WriteString(Group);
    Size.SaveToStream(w);
    w.WriteInteger(1);  // extension version
    w.WriteString(SearchName);
}

// Reads the part shared by the kinds; the kind word has already been taken from the stream by
// ReadPaperType. The name comes first so that the place object can carry it while the rest of this
// part is read.
void TPaperType::LoadFromStream(BinaryReader& r, uint32_t kindWord) {
    Name = r.ReadString();
    TReadPlace place(r, QStringLiteral(u"用紙「%1」").arg(Name));
    Group = r.ReadString();
    Size.LoadFromStream(r);
    // Without the bit the kind's own data follows the size directly. Reading an extension anyway
    // would shift every later field.
    if (kindWord & kPaperSearchNameBit) {
        r.ReadInteger();  // extension version, not used
        SearchName = r.ReadString();
    }
}

// Creating the object through its own class gives it the same dynamic type, which the casts in the
// derived Assign methods require.
std::unique_ptr<TPaperType> TPaperType::Clone() const {
    std::unique_ptr<TPaperType> p = PaperClass().Create();
    p->Assign(*this);
    return p;
}

// Turns by a quarter counter-clockwise: a point (x, y) goes to (y, pw - x). On a sheet 210 wide
// and 297 high, the rectangle 10, 20, 60, 50 becomes 20, 150, 50, 200. Left and right as well as
// top and bottom stay in order because the old right edge supplies the new top.
void TPaperType::RotateRect(TCoordRect& rect, uint8_t orientation, bool mirror) const {
    const int64_t pw = Size.X.Value, ph = Size.Y.Value;
    int64_t l = rect.Left().Value, t = rect.Top().Value, rr = rect.Right().Value, b = rect.Bottom().Value;
    int64_t extent = pw;
    if (orientation == kPaperTurned) {
        const int64_t ol = l, ot = t, orr = rr, ob = b;
        l = ot;
        t = pw - orr;
        rr = ob;
        b = pw - ol;
        extent = ph;
    }
    // Mirroring comes after the turn, so it uses the width of the sheet as turned. In the example
    // above that is 297, and the left and right edges 20 and 50 become 247 and 277. Both old
    // values are needed, hence the saved copy of the left one.
    if (mirror) {
        const int64_t ol = l;
        l = extent - rr;
        rr = extent - ol;
    }
    rect = TCoordRect(clamp32(l), clamp32(t), clamp32(rr), clamp32(b));
}

// The same turn as RotateRect, for a rectangle given by origin and size. The trims travel with
// their edges: the upright top becomes the left, the right becomes the top, the bottom becomes the
// right and the left becomes the bottom.
void TPaperType::RotateGeometry(TLabelGeometry& g, uint8_t orientation, bool mirror) const {
    const int64_t pw = Size.X.Value, ph = Size.Y.Value;
    int64_t extent = pw;
    if (orientation == kPaperTurned) {
        // A full copy is needed, since nearly every field is overwritten before its old value has
        // been used elsewhere.
        const TLabelGeometry o = g;
        g.X = o.Y;
        // With a sheet width of 210, a label at X 10 with width 50 gets Y = 210 - 50 - 10 = 150.
        g.Y = clamp32(pw - o.Width - o.X);
        g.Width = o.Height;
        g.Height = o.Width;
        g.InnerX = o.InnerY;
        g.InnerY = o.InnerX;
        g.TrimLeft = o.TrimTop;
        g.TrimTop = o.TrimRight;
        g.TrimRight = o.TrimBottom;
        g.TrimBottom = o.TrimLeft;
        extent = ph;
    }
    if (mirror) {
        // g.Width is already the turned width here, which fits the extent chosen above. The left
        // and right trims change places with their edges; the inner offsets stay.
        g.X = clamp32(extent - g.Width - g.X);
        std::swap(g.TrimLeft, g.TrimRight);
    }
}

// Picks the class from the low part of the kind word and lets the virtual loader read the rest. A
// number outside the registered list raises EListError before an object is created. The whole kind
// word is passed on because the loader still needs the search name bit.
std::unique_ptr<TPaperType> TPaperType::ReadPaperType(BinaryReader& r) {
    const uint32_t kind = static_cast<uint32_t>(r.ReadInteger());
    const TPaperClass& cls = PaperManager().NumberToPaperType(static_cast<int>(kind & kPaperKindMask));
    std::unique_ptr<TPaperType> p = cls.Create();
    if (kind & kPaperSystemBit) p->System = true;
    p->LoadFromStream(r, kind);
    return p;
}

// ---------------------------------------------------------------------------------------------
// TFixedPaperType

TFixedPaperType::TFixedPaperType() { PerLabelDesign = false; }

// One static object stands for the class, and PaperTypeToNumber compares its address. A second
// descriptor with the same name would not be recognised.
const TPaperClass& TFixedPaperType::Class() {
    static const TPaperClass c{"TFixedPaperType", []() -> std::unique_ptr<TPaperType> { return std::make_unique<TFixedPaperType>(); }};
    return c;
}

// The product is formed in 64 bits and capped at the largest int. A zero or negative product
// counts as no labels.
int TFixedPaperType::LabelCount() const {
    const int64_t n = int64_t(Rows) * Columns;
    if (n <= 0) return 0;
    return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

void TFixedPaperType::Assign(const TPaperType& source) {
    // The kind is checked before the first field is written, so a wrong source leaves this paper
    // unchanged.
    const auto* s = dynamic_cast<const TFixedPaperType*>(&source);
    if (!s) throw EInvalidCast();
    TPaperType::Assign(source);
    Margin = s->Margin;
    Gap = s->Gap;
    LabelSize = s->LabelSize;
    Rows = s->Rows;
    Columns = s->Columns;
}

// Labels are numbered row by row from the top left: with 3 columns, index 4 is column 1, row 1.
// With label width 50, gap 10, left margin 5 and bleed 3, its X is 1 * 60 + 5 - 3 = 62 and its
// width 50 + 6 = 56.
void TFixedPaperType::GetLabelGeometry(int index, uint8_t orientation, TLabelGeometry& g, int32_t bleed, bool mirror) const {
    // This also keeps the divisions below from meeting zero: with no columns the product is 0 and
    // every index is refused.
    if (index < 0 || int64_t(index) >= int64_t(Rows) * Columns)
        throw EPaperDefException(QStringLiteral("TFixedPaperType.GetLabelGeometry"));
    const int64_t column = index % Columns;
    const int64_t row = index / Columns;
    const int64_t b = bleed;
    g.X = clamp32(column * (int64_t(LabelSize.X.Value) + Gap.X.Value) + Margin.X.Value - b);
    g.Y = clamp32(row * (int64_t(LabelSize.Y.Value) + Gap.Y.Value) + Margin.Y.Value - b);
    g.Width = clamp32(int64_t(LabelSize.X.Value) + 2 * b);
    g.Height = clamp32(int64_t(LabelSize.Y.Value) + 2 * b);
    g.InnerX = g.InnerY = bleed;
    // When the gap is narrower than two bleeds, the bleeds of neighbouring labels would overlap,
    // so each label gets half the gap. Gap 4 and bleed 3 leave 2 and trim 1; with gap 10 the full
    // bleed fits and the trim is 0. A negative gap, meaning overlapping labels, makes the trim
    // larger than the bleed.
    const int64_t hx = Gap.X.Value < 2 * b ? Gap.X.Value / 2 : b;
    const int64_t hy = Gap.Y.Value < 2 * b ? Gap.Y.Value / 2 : b;
    // The outermost edges have no neighbour to share a gap with, so they keep their whole bleed.
    g.TrimLeft = column == 0 ? 0 : clamp32(b - hx);
    g.TrimTop = row == 0 ? 0 : clamp32(b - hy);
    g.TrimRight = column == Columns - 1 ? 0 : clamp32(b - hx);
    g.TrimBottom = row == Rows - 1 ? 0 : clamp32(b - hy);
    // Must come last: rows, columns and neighbours are meant on the upright sheet, and the trims
    // have to be complete before they change edges.
    RotateGeometry(g, orientation, mirror);
}

void TFixedPaperType::SaveToStream(BinaryWriter& w) const {
    TPaperType::SaveToStream(w);
    w.WriteVersion();
    Margin.SaveToStream(w);
    Gap.SaveToStream(w);
    LabelSize.SaveToStream(w);
    w.WriteWord(static_cast<uint16_t>(Columns));  // columns before rows; CheckLayout bounds both
    w.WriteWord(static_cast<uint16_t>(Rows));
}

void TFixedPaperType::LoadFromStream(BinaryReader& r, uint32_t kindWord) {
    // The shared part comes first in the record, and the fields below follow in the order in which
    // SaveToStream writes them.
    TPaperType::LoadFromStream(r, kindWord);
    r.ReadWord();  // the kind part's version word is not checked
    Margin.LoadFromStream(r);
    Gap.LoadFromStream(r);
    LabelSize.LoadFromStream(r);
    Columns = r.ReadWord();
    Rows = r.ReadWord();
    // Runs once all fields are in, since the check needs the size, the label size and both counts
    // together.
    CheckLayout();
}

bool TFixedPaperType::SameAs(const TPaperType& other) const {
    const auto* o = dynamic_cast<const TFixedPaperType*>(&other);
    return o && TPaperType::SameAs(other) && Margin == o->Margin && Gap == o->Gap && LabelSize == o->LabelSize &&
           Rows == o->Rows && Columns == o->Columns;
}

// Looks at the left and top margins only; what remains at the right and bottom is not considered.
int32_t TFixedPaperType::GetMinimumMargin() const { return std::min(Margin.X.Value, Margin.Y.Value); }

void TFixedPaperType::CheckLayout() const {
    TPaperType::CheckLayout();
    if (Rows < 1 || Columns < 1)
        throw EDataFileException(LayoutMessage(QStringLiteral(u"の面付け数（縦 %1 × 横 %2）が正しくありません").arg(Rows).arg(Columns)));
    // Two Words can give a product of more than four thousand million, so it is formed in 64 bits.
    // As both counts are at least 1 here, a product within the limit also means that each one fits
    // the Word it is stored in.
    if (int64_t(Rows) * Columns > kMaxLabels)
        throw EDataFileException(LayoutMessage(QStringLiteral(u"の面付け数（縦 %1 × 横 %2）が多すぎます").arg(Rows).arg(Columns)));
    if (LabelSize.X.Value <= 0 || LabelSize.Y.Value <= 0)
        throw EDataFileException(LayoutMessage(QStringLiteral(u"のラベルサイズが正しくありません")));
}

// Gives the place of a label when the turned sheet is counted row by row; that sheet has Rows
// labels in a row. With 2 rows and 3 columns, index 2 at the top right becomes 0 and index 0
// becomes 0 + 2 * 2 = 4. Without rotation, or with an empty grid, the index is returned unchanged.
int TFixedPaperType::RotatedIndex(int index, bool rotated) const {
    if (!rotated || Columns <= 0 || Rows <= 0) return index;
    return index / Columns + (Columns - index % Columns - 1) * Rows;
}

// ---------------------------------------------------------------------------------------------
// TLabelType, TFreePaperType

void TLabelType::SaveToStream(BinaryWriter& w) const {
    // These fields make up the fixed-length record that kLabelRecordBytes describes, so a change
    // here must be made in that constant and in LoadFromStream too.
    w.WriteVersion();
    Position.SaveToStream(w);
    Size.SaveToStream(w);
}

void TLabelType::LoadFromStream(BinaryReader& r) {
    ReadVersion(r);
    Position.LoadFromStream(r);
    Size.LoadFromStream(r);
}

TFreePaperType::TFreePaperType() { PerLabelDesign = true; }

const TPaperClass& TFreePaperType::Class() {
    static const TPaperClass c{"TFreePaperType", []() -> std::unique_ptr<TPaperType> { return std::make_unique<TFreePaperType>(); }};
    return c;
}

// Takes ownership. The label is held by pointer, so the returned reference stays valid while the
// list grows and ends when the label is deleted.
TLabelType& TFreePaperType::AddLabel(std::unique_ptr<TLabelType> label) {
    m_labels.push_back(std::move(label));
    return *m_labels.back();
}

void TFreePaperType::DeleteLabel(int index) {
    if (index < 0 || index >= LabelCount()) throw EListError();
    m_labels.erase(m_labels.begin() + index);
}

const TLabelType& TFreePaperType::Labels(int index) const {
    if (index < 0 || index >= LabelCount()) throw EListError();
    return *m_labels[static_cast<size_t>(index)];
}

TLabelType& TFreePaperType::Labels(int index) {
    // Casting the const away is allowed because this overload runs only on a paper that is not
    // const; the range check stays in one place.
    return const_cast<TLabelType&>(static_cast<const TFreePaperType*>(this)->Labels(index));
}

void TFreePaperType::Assign(const TPaperType& source) {
    const auto* s = dynamic_cast<const TFreePaperType*>(&source);
    if (!s) throw EInvalidCast();
    // Needed because ClearLabels would otherwise empty the source before its labels are copied.
    if (s == this) return;
    TPaperType::Assign(source);
    ClearLabels();
    // Each label is cloned, so later edits to one paper do not reach the other.
    for (const auto& l : s->m_labels) m_labels.push_back(l->Clone());
}

namespace {

// Uses 64-bit edges so that a position plus a size, and the bleed around it, cannot overflow.
struct TRect64 {
    int64_t L, T, R, B;
    TRect64 Inflated(int64_t d) const { return {L - d, T - d, R + d, B + d}; }
    // The comparisons are strict: rectangles that merely touch along an edge do not intersect.
    bool Intersects(const TRect64& o) const { return std::max(L, o.L) < std::min(R, o.R) && std::max(T, o.T) < std::min(B, o.B); }
};

TRect64 labelRect(const TLabelType& l) {
    const int64_t x = l.Position.X.Value, y = l.Position.Y.Value;
    return {x, y, x + l.Size.X.Value, y + l.Size.Y.Value};
}

}  // namespace

// With no grid to rely on, the trims come from comparing the label with every other one. Each
// neighbour whose bleed area meets this one's limits the side it lies on, and the largest trim per
// side wins.
void TFreePaperType::GetLabelGeometry(int index, uint8_t orientation, TLabelGeometry& g, int32_t bleed, bool mirror) const {
    const TLabelType& label = Labels(index);
    const int64_t b = bleed;
    const TRect64 r = labelRect(label);
    const TRect64 ri = r.Inflated(b);
    g = TLabelGeometry();
    g.X = clamp32(ri.L);
    g.Y = clamp32(ri.T);
    g.Width = clamp32(ri.R - ri.L);
    g.Height = clamp32(ri.B - ri.T);
    g.InnerX = g.InnerY = bleed;
    int64_t trimLeft = 0, trimTop = 0, trimRight = 0, trimBottom = 0;
    for (int j = 0; j < LabelCount(); ++j) {
        if (j == index) continue;
        const TRect64 rj = labelRect(*m_labels[static_cast<size_t>(j)]);
        if (!ri.Intersects(rj.Inflated(b))) continue;
        // Overlap is judged on the bare labels, without bleed. A shared vertical range alone means
        // the two lie side by side, and a shared horizontal range alone means one is above the
        // other.
        const bool overlapY = rj.T < r.B && r.T < rj.B;
        const bool overlapX = rj.L < r.R && r.L < rj.R;
        // Side by side trims left or right only, one above the other trims top or bottom only.
        // Labels that are diagonal to each other, or that really overlap, are trimmed in both
        // directions.
        if (!overlapX || overlapY) {
            // The neighbour starts further right, so the space between them is split in half. With
            // 4 between them and bleed 3 the trim is 3 - 2 = 1; with an overlap of 2 it is 3 + 1 =
            // 4.
            if (r.L < rj.L)
                trimRight = std::max(trimRight, b - (rj.L - r.R) / 2);
            else
                trimLeft = std::max(trimLeft, b - (r.L - rj.R) / 2);
        }
        if (!overlapY || overlapX) {
            if (r.T < rj.T)
                trimBottom = std::max(trimBottom, b - (rj.T - r.B) / 2);
            else
                trimTop = std::max(trimTop, b - (r.T - rj.B) / 2);
        }
    }
    g.TrimLeft = clamp32(trimLeft);
    g.TrimTop = clamp32(trimTop);
    g.TrimRight = clamp32(trimRight);
    g.TrimBottom = clamp32(trimBottom);
    RotateGeometry(g, orientation, mirror);
}

void TFreePaperType::SaveToStream(BinaryWriter& w) const {
    TPaperType::SaveToStream(w);
    w.WriteVersion();
    w.WriteWord(static_cast<uint16_t>(m_labels.size()));  // CheckLayout bounds the count
    for (const auto& l : m_labels) l->SaveToStream(w);
}

void TFreePaperType::LoadFromStream(BinaryReader& r, uint32_t kindWord) {
    TPaperType::LoadFromStream(r, kindWord);
    ReadVersion(r);
    const uint16_t n = r.ReadWord();
    // The claimed count is held against the stream before memory is reserved: 100 labels need 100
    // * 30 = 3000 bytes.
    r.CheckAvailable(int64_t(n) * kLabelRecordBytes);
    // Loading replaces the labels; without this, loading into a used paper would append to them.
    ClearLabels();
    m_labels.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        auto l = std::make_unique<TLabelType>();
        l->LoadFromStream(r);
        m_labels.push_back(std::move(l));
    }
    CheckLayout();
}

// The labels are compared by position in the list, so the same labels in a different order make a
// different paper. The count test comes first and keeps the index into the other list in range.
bool TFreePaperType::SameAs(const TPaperType& other) const {
    const auto* o = dynamic_cast<const TFreePaperType*>(&other);
    if (!o || !TPaperType::SameAs(other) || o->LabelCount() != LabelCount()) return false;
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (!m_labels[i]->SameAs(*o->m_labels[i])) return false;
    return true;
}

// A paper without labels returns the largest int32, which callers must be ready for.
int32_t TFreePaperType::GetMinimumMargin() const {
    int32_t m = std::numeric_limits<int32_t>::max();
    for (const auto& l : m_labels) m = std::min({m, l->Position.X.Value, l->Position.Y.Value});
    return m;
}

void TFreePaperType::CheckLayout() const {
    TPaperType::CheckLayout();
    if (int64_t(m_labels.size()) > kMaxLabels)
        throw EDataFileException(LayoutMessage(QStringLiteral(u"の面付け数（%1）が多すぎます").arg(m_labels.size())));
    // Only sizes are tested; a label may lie anywhere, even beyond the sheet. The message counts
    // labels from 1.
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (m_labels[i]->Size.X.Value <= 0 || m_labels[i]->Size.Y.Value <= 0)
            throw EDataFileException(LayoutMessage(QStringLiteral(u"のラベル %1 のサイズが正しくありません").arg(i + 1)));
}

// ---------------------------------------------------------------------------------------------
// TOnePaperType

TOnePaperType::TOnePaperType() { PerLabelDesign = false; }

const TPaperClass& TOnePaperType::Class() {
    static const TPaperClass c{"TOnePaperType", []() -> std::unique_ptr<TPaperType> { return std::make_unique<TOnePaperType>(); }};
    return c;
}

void TOnePaperType::Assign(const TPaperType& source) {
    const auto* s = dynamic_cast<const TOnePaperType*>(&source);
    if (!s) throw EInvalidCast();
    TPaperType::Assign(source);
    PrintArea = s->PrintArea;
}

// The sheet is its own single label, so only index 0 exists and no bleed is added. Turned, a 210
// by 297 sheet gives width 297, height 210 and an origin still at 0, 0.
void TOnePaperType::GetLabelGeometry(int index, uint8_t orientation, TLabelGeometry& g, int32_t /*bleed*/, bool mirror) const {
    if (index != 0) throw EPaperDefException(QStringLiteral("TOnePaperType.GetLabelGeometry"));
    g = TLabelGeometry();
    g.Width = Size.X.Value;
    g.Height = Size.Y.Value;
    RotateGeometry(g, orientation, mirror);
}

void TOnePaperType::SaveToStream(BinaryWriter& w) const {
    TPaperType::SaveToStream(w);
    w.WriteVersion();
    PrintArea.SaveToStream(w);
}

void TOnePaperType::LoadFromStream(BinaryReader& r, uint32_t kindWord) {
    TPaperType::LoadFromStream(r, kindWord);
    ReadVersion(r);
    PrintArea.LoadFromStream(r);
    CheckLayout();
}

bool TOnePaperType::SameAs(const TPaperType& other) const {
    const auto* o = dynamic_cast<const TOnePaperType*>(&other);
    return o && TPaperType::SameAs(other) && PrintArea == o->PrintArea;
}

// ---------------------------------------------------------------------------------------------
// TPaperGroup, TPaperList

TPaperType& TPaperGroup::Papers(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return *m_papers[static_cast<size_t>(index)];
}

TPaperType& TPaperGroup::Add(std::unique_ptr<TPaperType> paper) {
    m_papers.push_back(std::move(paper));
    return *m_papers.back();
}

// Hands ownership to the caller. The slot is empty after the move and is erased at once, so the
// list holds no null entries.
std::unique_ptr<TPaperType> TPaperGroup::Take(int index) {
    if (index < 0 || index >= Count()) throw EListError();
    std::unique_ptr<TPaperType> p = std::move(m_papers[static_cast<size_t>(index)]);
    m_papers.erase(m_papers.begin() + index);
    return p;
}

void TPaperGroup::TakeAll(TPaperGroup& from) {
    // Appending to a vector while walking through it would invalidate the loop, so a group is not
    // merged with itself.
    if (&from == this) return;
    for (auto& p : from.m_papers) m_papers.push_back(std::move(p));
    from.m_papers.clear();
}

void TPaperGroup::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError();
    m_papers.erase(m_papers.begin() + index);
}

// The comparison is case-sensitive and the first match wins. Add does not refuse duplicates, so a
// later paper of the same name cannot be reached by name.
int TPaperGroup::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (m_papers[static_cast<size_t>(i)]->Name == name) return i;
    return -1;
}

// The group keeps ownership; the pointer is valid only until that paper is deleted or taken out.
TPaperType* TPaperGroup::Find(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : m_papers[static_cast<size_t>(i)].get();
}

TPaperHeader TPaperHeader::Standard() { return {QByteArray(kPaperSignature), kPaperVersion}; }

TPaperGroup& TPaperList::Groups(int index) const {
    if (index < 0 || index >= GroupCount()) throw EListError();
    return *m_groups[static_cast<size_t>(index)];
}

TPaperGroup* TPaperList::ExistingGroup(const QString& name) const {
    for (const auto& g : m_groups)
        if (g->Name == name) return g.get();
    return nullptr;
}

// Creates the group at the end of the list if the name is new; use ExistingGroup to look without
// adding.
TPaperGroup& TPaperList::FindGroup(const QString& name) {
    if (TPaperGroup* g = ExistingGroup(name)) return *g;
    m_groups.push_back(std::make_unique<TPaperGroup>(name));
    return *m_groups.back();
}

TPaperType& TPaperList::AddPaper(std::unique_ptr<TPaperType> paper) {
    // The group has to be looked up before the paper is moved, since its name is read from the
    // paper.
    TPaperGroup& g = FindGroup(paper->Group);
    return g.Add(std::move(paper));
}

int TPaperList::PaperCount() const {
    int n = 0;
    for (const auto& g : m_groups) n += g->Count();
    return n;
}

// Appends the papers to groups of the same name and creates missing groups in the other list's
// order. Papers already here stay, even with equal names. The source must be a different list, as
// its groups are dropped at the end.
void TPaperList::TakeFrom(TPaperList& other) {
    for (auto& g : other.m_groups) {
        TPaperGroup& mine = FindGroup(g->Name);
        mine.TakeAll(*g);
    }
    other.m_groups.clear();
}

namespace {

// The binary body after signature and version: reserved Word 0, count, paper records.
void readBinaryBody(BinaryReader& r, TPaperList& into) {
    CheckVersion(r.ReadWord());
    const uint16_t count = r.ReadWord();
    // Refuses an impossible count before the loop starts: 100 papers need at least 100 * 30 = 3000
    // bytes.
    r.CheckAvailable(int64_t(count) * kMinPaperRecordBytes);
    for (uint16_t i = 0; i < count; ++i) {
        TReadPlace place(r, QStringLiteral(u"%1 番目の用紙").arg(i + 1));
        into.AddPaper(TPaperType::ReadPaperType(r));
    }
}

}  // namespace

// The header is both a demand and a result. An empty signature accepts any, a filled one must
// match, and on success the header tells what was found. Papers are gathered in a local list and
// moved over last, so an exception leaves this list as it was. A successful load adds to the
// papers already held.
void TPaperList::LoadFromStream(QIODevice* stream, TPaperHeader& header) {
    BinaryReader r(stream);
    TPaperList read;
    if (header.Signature.isEmpty()) {
        // Any signature is accepted with a binary body; a file that does not read as one is
        // taken as the text form, unless it carries our own signature: then it is a damaged
        // binary file, not text.
        QByteArray signature;
        try {
            // If even these bytes cannot be read, the signature stays empty and the handler goes
            // on to the text form.
            signature = r.ReadBytes(6);
            const uint16_t version = r.ReadWord();
            readBinaryBody(r, read);
            header.Signature = signature;
            header.Version = version;
            m_decodeErrors = r.DecodeErrors();
            m_readNotes = r.Notes();
            TakeFrom(read);
            return;
        } catch (const Exception&) {
            if (signature == QByteArray(kPaperSignature)) throw;
        }
        // A failed binary attempt may have left some papers, which must not be mixed with those of
        // the text form.
        read.Clear();
    } else {
        QByteArray signature(header.Signature.size(), Qt::Uninitialized);
        r.ReadExact(signature.data(), signature.size());
        const uint16_t version = r.ReadWord();
        // A different signature is no error here; it leads on to the text form below. With the
        // right signature, versions up to the expected one are accepted.
        if (signature == header.Signature) {
            if (version > header.Version) throw EPaperDefException(QStringLiteral(u"用紙情報ファイルのバージョンが違います"));
            readBinaryBody(r, read);
            header.Version = version;
            m_decodeErrors = r.DecodeErrors();
            m_readNotes = r.Notes();
            TakeFrom(read);
            return;
        }
    }
    // The attempts above have consumed bytes, and the text form must be read from its beginning.
    // The device must therefore be seekable and the catalogue must start at position 0.
    if (!stream->seek(0)) throw EReadError();
    int decodeErrors = 0;
    TReadNotes notes;
    ReadPaperTextForm(stream, read, decodeErrors, notes);
    // An empty signature and version 0 tell the caller that the text form was read.
    header.Signature.clear();
    header.Version = 0;
    m_decodeErrors = decodeErrors;
    m_readNotes = notes;
    TakeFrom(read);
}

void TPaperList::LoadFromBytes(const QByteArray& bytes, TPaperHeader& header) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(&buffer, header);
}

void TPaperList::LoadFromFile(const QString& fileName, TPaperHeader& header, bool createIfMissing) {
    // The code as the message has always shown it, and the system's reason after it.
    auto accessError = [](int err) {
        // A negative code is shown as EINVAL, while FileErrorReason still receives the original
        // value.
        return QStringLiteral(u"用紙情報ファイルにアクセスできません(%1)").arg(err < 0 ? EINVAL : err) + QLatin1Char('\r') +
               FileErrorReason(err);
    };
    QFile file;
    int err = OpenRegularFile(fileName, file);
    // Only a missing file can lead to creation. An empty catalogue is written with the caller's
    // header and then opened like any other, so the normal load below runs in both cases.
    if (err == ENOENT) {
        if (!createIfMissing) throw EFOpenError(QStringLiteral(u"用紙情報ファイルがありません"));
        UserPrompt().Information(QStringLiteral(u"用紙情報ファイルがありません\r新たに作成します"));
        try {
            TPaperList().SaveToFile(fileName, header);
        } catch (const Exception& e) {
            // A failure to create is reported as a failure to open, so callers meet one exception
            // type for both.
            throw EFOpenError(e.Message());
        }
        err = OpenRegularFile(fileName, file);
    }
    if (err == EBUSY || err == ETXTBSY) throw EFOpenError(QStringLiteral(u"用紙情報ファイルは他のアプリケーションで使用中です"));
    if (err != 0) throw EFOpenError(accessError(err));
    try {
        LoadFromStream(&file, header);
    } catch (const Exception& e) {
        throw EReadError(e.Message() + QStringLiteral(u"\r用紙情報ファイルが読めません"));
    }
    // The catalogue is open; what was kept unread is told once.
    if (!m_readNotes.IsEmpty())
        UserPrompt().Warning(m_readNotes.Message(QStringLiteral(u"用紙情報ファイル「%1」").arg(QFileInfo(fileName).fileName())));
}

// Writes signature, version, a reserved zero Word, the count and the records, which is the order
// LoadFromStream expects. Papers go out group by group, so groups come back in the same order.
QByteArray TPaperList::SaveToBytes(const TPaperHeader& header) const {
    QByteArray out;
    try {
        const int count = PaperCount();
        // The count is stored as a Word; a larger one would be cut off and the reader would stop
        // too early. This error also passes through the handler below and gets the common heading.
        if (count > 0xFFFF) throw EWriteError(QStringLiteral(u"用紙の数（%1）が多すぎます（65535 まで）").arg(count));
        BinaryWriter w(&out);
        w.WriteBytes(header.Signature);
        w.WriteWord(header.Version);
        w.WriteWord(0);
        w.WriteWord(static_cast<uint16_t>(count));
        for (const auto& g : m_groups)
            for (int i = 0; i < g->Count(); ++i) g->Papers(i).SaveToStream(w);
    } catch (const Exception& e) {
        throw EWriteError(saveFailed(e.Message()));
    }
    return out;
}

void TPaperList::SaveToStream(QIODevice* stream, const TPaperHeader& header) const {
    const QByteArray bytes = SaveToBytes(header);
    // A short write counts as a failure too, not only an error result.
    if (stream->write(bytes) != bytes.size()) throw EWriteError(saveFailed(stream->errorString()));
}

void TPaperList::SaveToFile(const QString& fileName, const TPaperHeader& header) const {
    // Done before the file is opened, so a paper with a bad layout stops the save without touching
    // the disk.
    const QByteArray bytes = SaveToBytes(header);
    // Never replaces a folder, device or FIFO; the old file stays intact on any failure.
    TSafeSaveFile file(fileName);
    if (!file.Open() || !file.Write(bytes) || !file.Commit())
        throw EWriteError(saveFailed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), file.Reason())));
}

// ---------------------------------------------------------------------------------------------
// TPaperManager

void TPaperManager::Initialize(const std::vector<const TPaperClass*>& kinds) {
    // A second call is refused because the numbers already handed out depend on the first list.
    if (m_initialized) throw EPaperDefException(QStringLiteral("Initialize"));
    m_kinds = kinds;
    m_initialized = true;
}

// Searches by address, not by name. The position found is what gets stored in paper records.
int TPaperManager::PaperTypeToNumber(const TPaperClass& kind) const {
    for (size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i] == &kind) return static_cast<int>(i);
    throw EPaperDefException(QStringLiteral("PaperTypeToNumber"));
}

const TPaperClass& TPaperManager::NumberToPaperType(int number) const {
    if (number < 0 || number >= static_cast<int>(m_kinds.size())) throw EListError();
    return *m_kinds[static_cast<size_t>(number)];
}

TPaperManager& PaperManager() {
    static TPaperManager manager;
    return manager;
}

void RegisterPaperKinds() {
    if (PaperManager().Initialized()) return;
    // The order fixes the numbers in stored catalogues: fixed 0, free 1, one 2. Reordering would
    // make existing records load as the wrong kind, so a new kind belongs at the end.
    PaperManager().Initialize({&TFixedPaperType::Class(), &TFreePaperType::Class(), &TOnePaperType::Class()});
}

// ---------------------------------------------------------------------------------------------
// Files of the program folder

QString PaperCatalogPath(int n, const QString& folder) {
    return folder + QStringLiteral("/PAPER%1.PPR").arg(n);
}

// The paper's name becomes part of a file name, so an empty name, or one with a path separator or
// a null character, yields an empty result. Free papers have one image per label, counted from 1:
// name "A", upright, label index 0 gives "GuideImage/A_1_T.EMF". Other kinds ignore the index and
// give "GuideImage/A_T.EMF".
QString GuideImageName(const TPaperType& paper, uint8_t orientation, int labelIndex) {
    if (paper.Name.isEmpty() || paper.Name.contains(QLatin1Char('/')) || paper.Name.contains(QLatin1Char('\\')) ||
        paper.Name.contains(QChar(0)))
        return QString();
    const QString suffix = orientation == kPaperTurned ? QStringLiteral("_Y.EMF") : QStringLiteral("_T.EMF");
    if (dynamic_cast<const TFreePaperType*>(&paper))
        return QStringLiteral("GuideImage/%1_%2%3").arg(paper.Name).arg(labelIndex + 1).arg(suffix);
    return QStringLiteral("GuideImage/") + paper.Name + suffix;
}

QString GuideImagePath(const TPaperType& paper, uint8_t orientation, int labelIndex, const QString& folder) {
    const QString name = GuideImageName(paper, orientation, labelIndex);
    return name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

namespace {

// The entry of dir whose name equals name ignoring letter case (exact match first).
QString entryIgnoringCase(const QString& dir, const QString& name, QDir::Filters filter) {
    // This test ignores the filter, so it can return a file where a folder was wanted or the
    // reverse. Only the listing below applies the filter.
    if (QFileInfo::exists(dir + QLatin1Char('/') + name)) return dir + QLatin1Char('/') + name;
    const QStringList entries = QDir(dir).entryList(filter | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir + QLatin1Char('/') + e;
    return QString();
}

}  // namespace

// Tries the exact path first and then ignores letter case in the folder and the file name
// separately, which matters on case-sensitive file systems. An empty result means that there is no
// image.
QString FindGuideImage(const TPaperType& paper, uint8_t orientation, int labelIndex, const QString& folder) {
    const QString name = GuideImageName(paper, orientation, labelIndex);
    if (name.isEmpty()) return QString();
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo(exact).isFile()) return exact;
    const QString dir = entryIgnoringCase(folder, QStringLiteral("GuideImage"), QDir::Dirs);
    if (dir.isEmpty()) return QString();
    // Cuts off the folder part of the name, because the folder actually found may be spelled
    // differently.
    const QString file = entryIgnoringCase(dir, name.mid(name.indexOf(QLatin1Char('/')) + 1), QDir::Files);
    // The type is tested again because an exact match in entryIgnoringCase may be a folder.
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}
