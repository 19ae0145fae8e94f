#pragma once
// The model side of paper selection: the list editor that keeps one catalogue's group and
// paper choice (shown through two selector interfaces, so that it runs without widgets), the
// product-number search, the information lines, the preview's fit and label rectangles, the
// card-count rule of a paper change, the remembered last paper and the search-name CSV files.

#include "foundation/Environ.h"
#include "paper/PaperDef.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// One selector of a list editor: a drop-down list of groups or a list box of papers.
class I_PaperListSelector {
public:
    virtual ~I_PaperListSelector() = default;
    virtual void Clear() = 0;
    virtual void SetItemIndex(int index) = 0;
    // index -1 appends; data is stored with the item.
    virtual void Insert(int index, const QString& text, int32_t data) = 0;
    virtual void Delete(int index) = 0;
    virtual void Put(int index, const QString& text, int32_t data) = 0;
};

// Shows one catalogue in a group selector and a paper selector and keeps the selection.
// Filling always selects the first paper of the first group.
class TPaperListEditor {
public:
    TPaperListEditor(const TPaperList& list, std::shared_ptr<I_PaperListSelector> paperSelector,
                     std::shared_ptr<I_PaperListSelector> groupSelector);

    const TPaperList& List() const { return m_list; }
    int GroupIndex() const { return m_groupIndex; }
    int PaperIndex() const { return m_paperIndex; }
    std::function<void(TPaperListEditor&)> OnChange;

    void Fill();
    void FillPapers();
    // The first group of that name and in it the first paper of that name (exact comparison).
    bool Find(const QString& groupName, const QString& paperName, int& groupIndex, int& paperIndex) const;
    bool SelectByName(const QString& groupName, const QString& paperName);
    // Like SelectByName with the paper's group and name, but the catalogue's paper must also be
    // SameAs the given one.
    bool SelectSame(const TPaperType& paper);
    void Deselect();
    const TPaperType* Selected() const;
    void SetGroupIndex(int index);
    void SetPaperIndex(int index);
    void NotifyChange();

private:
    void select(int groupIndex, int paperIndex);

    const TPaperList& m_list;
    std::shared_ptr<I_PaperListSelector> m_groupSelector;
    std::shared_ptr<I_PaperListSelector> m_paperSelector;
    int m_groupIndex = -1;
    int m_paperIndex = -1;
};

// The product-number search over a catalogue: the text converted to half width, then with "N"
// appended, then (when it ends in "N" or "Ｎ" and is longer than one character) without its last
// character. A paper matches when one "/"-separated field of its search name, converted and
// trimmed of blanks and ideographic spaces, equals the searched text. The text itself is not
// trimmed; a paper without a search name is never found.
bool FindPaper(const TPaperList& list, const QString& text, int& groupIndex, int& paperIndex);

// "品番「T」は見つかりませんでした。"
QString PaperNotFoundMessage(const QString& text);

// The values of the information lines: size, label count, label size; Count of them are shown.
struct TPaperInfoLines {
    int Count = 0;
    std::array<QString, 3> Values;
};
TPaperInfoLines PaperInfoLines(const TPaperType& paper);
// A length in 0.01 mm as millimetres with one decimal (rounded to 0.1 mm, ties to even).
QString PaperInfoLength(int32_t value);

// Where the preview draws the paper in a paint box of w × h pixels: Scale pixels per
// millimetre, the drawing's size and its offset. A paper or box without extent gives Valid
// false (nothing is drawn).
struct TPaperPreviewFit {
    bool Valid = false;
    double Scale = 0;
    int Width = 0, Height = 0, Left = 0, Top = 0;
    // The paper's width and height in millimetres as seen in the orientation.
    double PaperW = 0, PaperH = 0;
};
TPaperPreviewFit PaperPreviewFit(const TPaperType& paper, bool turned, int w, int h);
// Label i's rectangle in the paint box (the guide image is stretched into it).
QRect PreviewLabelRect(const TPaperType& paper, const TPaperPreviewFit& fit, int index, bool turned);
// The printable area of a single-sheet paper in the paint box.
QRect PreviewPrintArea(const TOnePaperType& paper, const TPaperPreviewFit& fit, bool turned);

// The number of cards a sheet gets on the paper: one per label with separate faces, else 1.
int PaperCardCount(const TPaperType& paper, bool separateFaces);
// Whether changing to the paper drops cards of a sheet that has frontCards front cards.
bool PaperChangeDropsCards(const TPaperType& paper, bool separateFaces, int frontCards);
// The question asked before such a change.
QString PaperReductionQuestion();

// The paper chosen last in the paper selection ("DefaultPaperGroup", "DefaultPaperName").
// A value that cannot be read keeps the previous one.
class TEnvPaperExt : public TExtensionImpl<TEnvPaperExt, TEnvironExtension> {
public:
    QString DefaultPaperGroup;
    QString DefaultPaperName;

    void LoadSettings(QSettings& settings) override;
    void SaveSettings(QSettings& settings) override;
};

// The search-name files of the maintenance commands. The export of catalogue n is
// "PPRTEXT_<n>.CSV": a header line, then "group","name","search name" per paper (quotes inside
// a text doubled), CP932, CR LF. The import reads "PPRTEXT.CSV" when it exists, else each
// catalogue's own export.
QString SearchNameExportPath(int catalogue, const QString& folder);
QString SearchNameImportPath(const QString& folder);
QByteArray ExportSearchNames(const TPaperList& list);
// The fields of one CSV line: split at commas outside double quotes; a quoted field loses its
// quotes and has doubled quotes made single; each field trimmed of blanks and ideographic spaces.
QStringList ParseCsvLine(const QString& line);
// Gives each paper the search name of its line. Catalogue 0 matches group and name; catalogue 1
// matches the name alone, as it stands or converted to half width. Answers the number of
// papers whose search name was found in the lines.
int ApplySearchNames(TPaperList& list, int catalogue, const QStringList& lines);
// Writes both exports into folder (raises EFCreateError on failure).
void ExportSearchNameFiles(const TPaperList& catalog0, const TPaperList& catalog1, const QString& folder);
// Reads the CSV lines, applies them to both catalogues and saves both as "PAPER0.PPR" and
// "PAPER1.PPR" in folder. A catalogue whose texts were not all read (undecodable bytes) is never
// rewritten: the import then raises before anything is changed or written.
void ImportSearchNameFiles(TPaperList& catalog0, TPaperList& catalog1, const QString& folder);
