#pragma once
// The paper selection dialog "用紙設定": both catalogues ("用紙名で選択" PAPER0.PPR, "用途で選択"
// PAPER1.PPR) as group and paper lists, the product-number search, a preview with guide images,
// the information lines, orientation and design mode. It makes a new sheet or changes the
// paper of a sheet. The rules live in paper/PaperSelect; this file holds the widgets.

#include "foundation/DataPaths.h"
#include "paper/PaperSelect.h"

#include <QDialog>
#include <QGroupBox>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TEnviron;
class TSheetObject;

// A drop-down list as a selector of a list editor.
class TComboBoxPaperListAdapter : public I_PaperListSelector {
public:
    explicit TComboBoxPaperListAdapter(QComboBox* box) : m_box(box) {}
    void Clear() override;
    void SetItemIndex(int index) override;
    void Insert(int index, const QString& text, int32_t data) override;
    void Delete(int index) override;
    void Put(int index, const QString& text, int32_t data) override;

private:
    QComboBox* m_box;
};

// A list box as a selector; it draws its items itself (the text 2 pixels from the left edge).
class TListBoxPaperListAdapter : public I_PaperListSelector {
public:
    explicit TListBoxPaperListAdapter(QListWidget* box);
    ~TListBoxPaperListAdapter() override;
    void Clear() override;
    void SetItemIndex(int index) override;
    void Insert(int index, const QString& text, int32_t data) override;
    void Delete(int index) override;
    void Put(int index, const QString& text, int32_t data) override;

private:
    QListWidget* m_box;
};

// The paper's outline, printable area and guide images on a paint box inside a panel.
class TPaperPreviewer : public QObject {
public:
    TPaperPreviewer(QWidget* panel, QString dataFolder);
    void PreviewPaper(const TPaperType* paper);
    void SetTurned(bool turned);
    const TPaperType* Paper() const { return m_paper; }
    bool Turned() const { return m_turned; }
    QWidget* PaintBox() const { return m_paintBox; }
    // Draws the preview onto a painter of the paint box's size (also used by tests).
    void Paint(QPainter& painter, QSize size) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void drawGuideImages(QPainter& painter, const TPaperPreviewFit& fit) const;

    QWidget* m_panel;
    QWidget* m_paintBox;
    QString m_dataFolder;
    const TPaperType* m_paper = nullptr;
    bool m_turned = false;
};

// The three lines of the box "用紙情報".
class TPaperInfoViewer {
public:
    TPaperInfoViewer(std::array<QLabel*, 3> captions, std::array<QLabel*, 3> values);
    void ShowInfo(const TPaperType* paper);

private:
    std::array<QLabel*, 3> m_captions;
    std::array<QLabel*, 3> m_values;
};

// A two-column radio group with an item index; setting the index from code also runs OnClick.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;
    std::function<void()> OnClick;

private:
    QButtonGroup* m_group;
};

// What a paper change hands on: the paper (a clone), separate faces, landscape, back side.
using TChangePaperFn = std::function<void(std::unique_ptr<TPaperType>, bool, bool, bool)>;

class TPaperSelectDlg : public QDialog {
public:
    // Reads both catalogues from the folder; a failure raises (nothing is shown).
    explicit TPaperSelectDlg(QWidget* parent = nullptr, const QString& dataFolder = ProgramDataFolder(),
                             TEnviron* environ = nullptr);
    ~TPaperSelectDlg() override;

    // Shows the dialog for a new sheet; the sheet on OK, none otherwise. A failure while making
    // the sheet is shown to the user.
    std::unique_ptr<TSheetObject> ExecuteNew();
    // Shows the dialog for the sheet's paper; on OK (and a Yes when cards would be dropped)
    // hands the chosen paper to change (the sheet's SetPaper when empty) and answers true.
    bool ExecuteChange(TSheetObject& sheet, const TChangePaperFn& change = {});

    TPaperListEditor& Editor(int n) const { return n == 0 ? *m_editor0 : *m_editor1; }
    TPaperListEditor& CurrentEditor() const;
    TPaperList& Catalog(int n) { return n == 0 ? m_catalog0 : m_catalog1; }
    const TPaperPreviewer& Previewer() const { return *m_previewer; }

    // The form's handlers (public so that tests can reach what a click does).
    void CategoryClick();
    void UpdateSelection();
    void FindBtnClick();
    void FindEditChange();
    void ExportSearchNames();
    void ImportSearchNames();

private:
    void buildForm();
    void rememberPaper(const TPaperType& p) const;

    QString m_dataFolder;
    TEnviron* m_environ;
    TPaperList m_catalog0, m_catalog1;
    std::unique_ptr<TPaperListEditor> m_editor0, m_editor1;
    std::unique_ptr<TPaperPreviewer> m_previewer;
    std::unique_ptr<TPaperInfoViewer> m_infoViewer;
    const TPaperType* m_unknownPaper = nullptr;

    QLabel* m_image1;
    QLineEdit* m_findEdit;
    QPushButton* m_findBtn;
    QRadioButton* m_category0;
    QRadioButton* m_category1;
    QComboBox* m_groupSelector0;
    QComboBox* m_groupSelector1;
    QListWidget* m_paperSelector0;
    QListWidget* m_paperSelector1;
    QWidget* m_previewPanel;
    TRadioGroup* m_direction;
    TRadioGroup* m_design;
    QLabel* m_unknownComment;
    QPushButton* m_okBtn;
    QPushButton* m_cancelBtn;
};

// The entry points of the main window: a failure to open the dialog (a catalogue that cannot be
// read) is shown to the user and answers none / false.
std::unique_ptr<TSheetObject> RunNewSheetDialog(QWidget* parent = nullptr, const QString& dataFolder = ProgramDataFolder());
bool RunPaperSettingsDialog(TSheetObject& sheet, QWidget* parent = nullptr, const TChangePaperFn& change = {},
                            const QString& dataFolder = ProgramDataFolder());
