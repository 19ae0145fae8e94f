#pragma once
// The paper model: the paper kinds (repeated, free, single-sheet), the catalogue that groups
// them, the paper definition files PAPER0.PPR / PAPER1.PPR (binary "VDR-PP" and the older
// text form), the registry of paper kinds and the label geometry every view and the printer
// use to place a card on the sheet.
//
// All lengths are hundredths of a millimetre.

#include "foundation/DataPaths.h"
#include "foundation/Coordinate.h"
#include "foundation/Exceptions.h"
#include "foundation/ReadNotes.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class BinaryReader;
class BinaryWriter;
class TPaperType;
class QPainter;
class QPointF;

// Programming errors of this unit (the message is the method's name) and the version refusal.
MB_DECLARE_EXCEPTION(EPaperDefException, Exception)

// Paper orientation: 0 "縦(回転なし)", 1 "横(90度回転)" (the paper turned by 90 degrees).
inline constexpr uint8_t kPaperUpright = 0;
inline constexpr uint8_t kPaperTurned = 1;

// Where a label's drawing area lies on the paper (all in 0.01 mm): the area itself, the offset
// of the label inside it (the bleed) and how far each side must be cut back so that it does not
// run into the bleed of a neighbouring label.
struct TLabelGeometry {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    int32_t InnerX = 0, InnerY = 0;
    int32_t TrimLeft = 0, TrimTop = 0, TrimRight = 0, TrimBottom = 0;

    bool operator==(const TLabelGeometry&) const = default;
};

// A paper kind as the paper manager registers it: makes an empty paper of its class.
struct TPaperClass {
    const char* ClassName;
    std::unique_ptr<TPaperType> (*Create)();
};

// The kind word of a stored paper record.
inline constexpr uint32_t kPaperKindMask = 0x0F;
inline constexpr uint32_t kPaperSystemBit = 0x10;
inline constexpr uint32_t kPaperSearchNameBit = 0x100;

// One paper product. Abstract; the concrete kinds follow.
class TPaperType {
public:
    TPaperType() = default;
    TPaperType(const TPaperType&) = delete;
    TPaperType& operator=(const TPaperType&) = delete;
    virtual ~TPaperType();

    // The paper can only be designed label by label (set by the kind; not stored).
    bool PerLabelDesign = false;
    QString Name;
    QString Group;
    // What the product-number search matches ("検索用用紙名"); empty when not given.
    QString SearchName;
    // Paper width (X) and height (Y).
    TCoordPoint Size;
    // A marked paper: bit 4 of the stored kind word. Not copied by Assign.
    bool System = false;

    virtual const TPaperClass& PaperClass() const = 0;
    virtual int LabelCount() const = 0;
    // Copies Group, Name, Size, SearchName and the kind's own fields. The source must be of
    // the same kind (EInvalidCast otherwise).
    virtual void Assign(const TPaperType& source);
    virtual void GetLabelGeometry(int index, uint8_t orientation, TLabelGeometry& g, int32_t bleed, bool mirror) const = 0;
    // The largest bleed the paper can have: half its shorter side. A larger one makes every
    // drawing area wider than the paper itself; a bleed is never negative.
    int32_t MaxBleed() const { return std::min(Size.X.Value, Size.Y.Value) / 2; }
    // The paper record: kind word, Name, Group, Size, extension version 1, SearchName, kind part.
    virtual void SaveToStream(BinaryWriter& w) const;
    // Reads the common fields (the extension version and SearchName only when the kind word
    // has bit 8) and the kind part, then checks that the layout is usable.
    virtual void LoadFromStream(BinaryReader& r, uint32_t kindWord);
    // Same Group, Name, Size, SearchName and kind fields; System is not compared.
    virtual bool SameAs(const TPaperType& other) const;
    virtual int32_t GetMinimumMargin() const = 0;
    // The outline of the layout for the paper preview: a value v of the paper becomes
    // origin + round(v × scale) device pixels (scale in pixels per 0.01 mm). Black pen, no
    // brush: each label's trimmed drawing area dotted and the label itself solid.
    virtual void DrawPreview(QPainter& painter, const QPointF& origin, uint8_t orientation, double scaleX, double scaleY) const;
    // Raises EDataFileException with a message naming the paper when its layout cannot be used
    // (sizes not positive, no rows or columns, more labels than a paper record can hold).
    virtual void CheckLayout() const;

    // A new paper of the same class with the same settings (not marked System).
    std::unique_ptr<TPaperType> Clone() const;
    // Turns a rectangle of the upright paper into the given orientation, then mirrors it.
    void RotateRect(TCoordRect& rect, uint8_t orientation, bool mirror) const;
    void RotateGeometry(TLabelGeometry& g, uint8_t orientation, bool mirror) const;

    // Reads one paper record of a registered kind; a half-read paper is freed.
    static std::unique_ptr<TPaperType> ReadPaperType(BinaryReader& r);

    // "用紙「Name」…" for the layout checks.
    QString LayoutMessage(const QString& what) const;
};

// A regular grid of equal labels. Labels are numbered row by row from the top left.
class TFixedPaperType : public TPaperType {
public:
    TFixedPaperType();
    static const TPaperClass& Class();
    const TPaperClass& PaperClass() const override { return Class(); }

    // Left margin X, top margin Y: the offset of the top-left label from the paper's corner.
    TCoordPoint Margin;
    // Horizontal gap between columns X, vertical gap between rows Y.
    TCoordPoint Gap;
    TCoordPoint LabelSize;
    int32_t Rows = 0;
    int32_t Columns = 0;

    int LabelCount() const override;
    void Assign(const TPaperType& source) override;
    void GetLabelGeometry(int index, uint8_t orientation, TLabelGeometry& g, int32_t bleed, bool mirror) const override;
    void SaveToStream(BinaryWriter& w) const override;
    void LoadFromStream(BinaryReader& r, uint32_t kindWord) override;
    bool SameAs(const TPaperType& other) const override;
    int32_t GetMinimumMargin() const override;
    void CheckLayout() const override;

    // The label's place in reading order on the turned paper (when rotated), else index.
    int RotatedIndex(int index, bool rotated) const;
};

// One label of a free paper.
class TLabelType {
public:
    TLabelType() = default;
    TLabelType(int32_t left, int32_t top, int32_t width, int32_t height) : Position(left, top), Size(width, height) {}

    TCoordPoint Position;  // left, top on the paper
    TCoordPoint Size;      // width, height

    std::unique_ptr<TLabelType> Clone() const { return std::make_unique<TLabelType>(*this); }
    bool SameAs(const TLabelType& other) const { return Position == other.Position && Size == other.Size; }
    // Word 0, Position, Size.
    void SaveToStream(BinaryWriter& w) const;
    void LoadFromStream(BinaryReader& r);
};

// Any number of labels, each with its own position and size.
class TFreePaperType : public TPaperType {
public:
    TFreePaperType();
    static const TPaperClass& Class();
    const TPaperClass& PaperClass() const override { return Class(); }

    int LabelCount() const override { return static_cast<int>(m_labels.size()); }
    void ClearLabels() { m_labels.clear(); }
    // Takes ownership and appends.
    TLabelType& AddLabel(std::unique_ptr<TLabelType> label);
    // Frees and removes (EListError for a bad index).
    void DeleteLabel(int index);
    // EListError for a bad index.
    const TLabelType& Labels(int index) const;
    TLabelType& Labels(int index);

    void Assign(const TPaperType& source) override;
    void GetLabelGeometry(int index, uint8_t orientation, TLabelGeometry& g, int32_t bleed, bool mirror) const override;
    void SaveToStream(BinaryWriter& w) const override;
    void LoadFromStream(BinaryReader& r, uint32_t kindWord) override;
    bool SameAs(const TPaperType& other) const override;
    // The smallest X or Y of any label's position; the largest integer when there are none.
    int32_t GetMinimumMargin() const override;
    void CheckLayout() const override;

private:
    std::vector<std::unique_ptr<TLabelType>> m_labels;
};

// The whole paper is one face, with a printable area.
class TOnePaperType : public TPaperType {
public:
    TOnePaperType();
    static const TPaperClass& Class();
    const TPaperClass& PaperClass() const override { return Class(); }

    TCoordRect PrintArea;

    int LabelCount() const override { return 1; }
    void Assign(const TPaperType& source) override;
    void GetLabelGeometry(int index, uint8_t orientation, TLabelGeometry& g, int32_t bleed, bool mirror) const override;
    void SaveToStream(BinaryWriter& w) const override;
    void LoadFromStream(BinaryReader& r, uint32_t kindWord) override;
    bool SameAs(const TPaperType& other) const override;
    int32_t GetMinimumMargin() const override { return 0; }
    // Only the printable area, turned with the paper.
    void DrawPreview(QPainter& painter, const QPointF& origin, uint8_t orientation, double scaleX, double scaleY) const override;
};

// A named group of papers in catalogue order (owns them).
class TPaperGroup {
public:
    explicit TPaperGroup(QString name) : Name(std::move(name)) {}

    QString Name;

    int Count() const { return static_cast<int>(m_papers.size()); }
    // EListError for a bad index.
    TPaperType& Papers(int index) const;
    TPaperType& Add(std::unique_ptr<TPaperType> paper);
    void Delete(int index);
    // Removes the paper and hands it over (EListError for a bad index).
    std::unique_ptr<TPaperType> Take(int index);
    // Moves every paper of from to the end of this group.
    void TakeAll(TPaperGroup& from);
    // The first paper with exactly that name, or -1 / nullptr.
    int IndexOf(const QString& name) const;
    TPaperType* Find(const QString& name) const;

private:
    std::vector<std::unique_ptr<TPaperType>> m_papers;
};

// What binary form a reader expects; receives what was found in the file.
struct TPaperHeader {
    QByteArray Signature;
    uint16_t Version = 0;

    // "VDR-PP", version 100: the files of this program.
    static TPaperHeader Standard();
};

inline constexpr char kPaperSignature[] = "VDR-PP";
inline constexpr uint16_t kPaperVersion = 100;

// The catalogue: groups in first-seen order (owns them).
class TPaperList {
public:
    TPaperList() = default;
    TPaperList(const TPaperList&) = delete;
    TPaperList& operator=(const TPaperList&) = delete;

    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    // EListError for a bad index.
    TPaperGroup& Groups(int index) const;
    // The group with exactly that name, created and appended when absent.
    TPaperGroup& FindGroup(const QString& name);
    // The group with exactly that name, or nullptr; never creates one.
    TPaperGroup* ExistingGroup(const QString& name) const;
    // Appends the paper to the group named by its Group.
    TPaperType& AddPaper(std::unique_ptr<TPaperType> paper);
    // The number of papers over all groups.
    int PaperCount() const;
    void Clear() { m_groups.clear(); }
    // Moves every group and paper of other to the end of this list (merging groups by name).
    void TakeFrom(TPaperList& other);

    // Reads a catalogue in either form; papers are appended to the groups named by their Group.
    // Either the whole file is read or nothing is added. Raises EFOpenError when the file cannot
    // be opened and EReadError ("…\r用紙情報ファイルが読めません") when it cannot be read.
    void LoadFromFile(const QString& fileName, TPaperHeader& header, bool createIfMissing);
    // The device must be open for reading and seekable.
    void LoadFromStream(QIODevice* stream, TPaperHeader& header);
    void LoadFromBytes(const QByteArray& bytes, TPaperHeader& header);
    // The binary form. Raises EWriteError "用紙設定ファイルセーブ失敗\r<reason>"; nothing is
    // written to the device when the catalogue cannot be encoded.
    void SaveToStream(QIODevice* stream, const TPaperHeader& header) const;
    QByteArray SaveToBytes(const TPaperHeader& header) const;
    // Writes through a temporary file that replaces the old one only when complete.
    void SaveToFile(const QString& fileName, const TPaperHeader& header) const;

    // Undecodable CP932 bytes met by the last load. They are kept in the texts (written back
    // as they were) and noted with their places in ReadNotes; LoadFromFile shows the notice
    // once the catalogue is read.
    int DecodeErrors() const { return m_decodeErrors; }
    const TReadNotes& ReadNotes() const { return m_readNotes; }

private:
    std::vector<std::unique_ptr<TPaperGroup>> m_groups;
    int m_decodeErrors = 0;
    TReadNotes m_readNotes;
};

// The registry of paper kinds; a kind's position is its number in files.
class TPaperManager {
public:
    // Records the kinds in order; a second call raises EPaperDefException "Initialize".
    void Initialize(const std::vector<const TPaperClass*>& kinds);
    bool Initialized() const { return m_initialized; }
    const std::vector<const TPaperClass*>& Kinds() const { return m_kinds; }
    // EPaperDefException "PaperTypeToNumber" for a class that is not registered.
    int PaperTypeToNumber(const TPaperClass& kind) const;
    // EListError for an unknown number.
    const TPaperClass& NumberToPaperType(int number) const;

private:
    bool m_initialized = false;
    std::vector<const TPaperClass*> m_kinds;
};

// The program-wide paper manager, created on first use.
TPaperManager& PaperManager();
// Registers 0 = repeated, 1 = free, 2 = single-sheet in the program-wide manager, once; later
// calls do nothing. Called at start by the program and the command-line tool.
void RegisterPaperKinds();

// The catalogue files "PAPER0.PPR" (n = 0, by paper name) and "PAPER1.PPR" (n = 1, by use).
QString PaperCatalogPath(int n, const QString& folder = ProgramDataFolder());

// The guide image of a label, relative to the program folder: "GuideImage/<Name>_T.EMF"
// (upright) or "_Y.EMF" (turned) for a repeated or single-sheet paper, one image for every
// label; "GuideImage/<Name>_<n>_T.EMF" for label n (from 1) of a free paper. Empty when the name
// holds a path separator (such a name never names a file in the folder).
QString GuideImageName(const TPaperType& paper, uint8_t orientation, int labelIndex);
// The full path of that image in the folder (empty as above).
QString GuideImagePath(const TPaperType& paper, uint8_t orientation, int labelIndex, const QString& folder = ProgramDataFolder());
// The existing image file: the path above, or a file of that name in another letter case
// (the images come from a file system that ignores case); empty when there is none.
QString FindGuideImage(const TPaperType& paper, uint8_t orientation, int labelIndex, const QString& folder = ProgramDataFolder());
