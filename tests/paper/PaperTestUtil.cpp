/*
 * Builds fixed, free and single-sheet papers for the paper tests and loads catalogues from bytes
 * in memory. The builders set only the fields they take as arguments, so the rest keep the
 * defaults of their type. LoadBytes starts the reader with the standard header and can hand back
 * what the reader left in it.
 */
#include "PaperTestUtil.h"

#include "foundation/Codec.h"

namespace {
// Every test of this executable reads and writes papers with the program's kinds.
const bool g_registered = (RegisterPaperKinds(), true);
}  // namespace

std::unique_ptr<TFixedPaperType> MakeFixed(const QString& name, const QString& group, int32_t width, int32_t height,
                                           TCoordPoint margin, TCoordPoint gap, TCoordPoint label, int rows, int columns) {
    auto p = std::make_unique<TFixedPaperType>();
    p->Name = name;
    p->Group = group;
    p->Size = TCoordPoint(width, height);
    p->Margin = margin;
    p->Gap = gap;
    p->LabelSize = label;
    p->Rows = rows;
    p->Columns = columns;
    return p;
}

std::unique_ptr<TFreePaperType> MakeFree(const QString& name, const QString& group, int32_t width, int32_t height,
                                         std::initializer_list<TLabelType> labels) {
    auto p = std::make_unique<TFreePaperType>();
    p->Name = name;
    p->Group = group;
    p->Size = TCoordPoint(width, height);
    // The elements of an initializer list are const and end with the call, so the paper is given
    // clones.
    for (const TLabelType& l : labels) p->AddLabel(l.Clone());
    return p;
}

std::unique_ptr<TOnePaperType> MakeOne(const QString& name, const QString& group, int32_t width, int32_t height,
                                       TCoordRect printArea) {
    auto p = std::make_unique<TOnePaperType>();
    p->Name = name;
    p->Group = group;
    p->Size = TCoordPoint(width, height);
    p->PrintArea = printArea;
    return p;
}

QByteArray Sjis(const QString& text) { return cp932::Encode(text); }

// An exception from the reader passes through; the caller then gets no list, and headerOut is left
// untouched.
std::unique_ptr<TPaperList> LoadBytes(const QByteArray& bytes, TPaperHeader* headerOut) {
    (void)g_registered;
    auto list = std::make_unique<TPaperList>();
    TPaperHeader h = TPaperHeader::Standard();
    list->LoadFromBytes(bytes, h);
    if (headerOut) *headerOut = h;
    return list;
}
