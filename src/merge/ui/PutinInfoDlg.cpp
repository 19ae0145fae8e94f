/*
 * Shows and edits the merge settings of a sheet, and applies the outcome to the sheet. The dialog
 * passes each user action to the TPutinInfoSettings it was given, then refresh rebuilds the
 * display from that object. The dialog itself never changes the sheet: it records OK, remove or
 * cancel in m_result, and ExecuteMergeSettings acts on that. The settings object must outlive the
 * dialog, which holds only a reference to it.
 */
#include "merge/ui/PutinInfoDlg.h"

#include "document/sheet/SheetObject.h"
#include "foundation/UserPrompt.h"
#include "merge/ui/ConditionEditDlg.h"
#include "merge/ui/DBEditDlg.h"
#include "merge/ui/PutinDBDlg.h"
#include "merge/ui/SortEditDlg.h"

#include "merge/ui/DialogParts.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

TPutinInfoDlg::TPutinInfoDlg(TPutinInfoSettings& logic, IUserPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_prompt(prompt) {
    setObjectName(QStringLiteral("PutinInfoDlg"));
    setWindowTitle(QStringLiteral(u"差込データベース設定"));
    const auto button = [this](const char* name, const QString& text) { return NamedButton(this, name, text); };
    m_kind = new QLabel(this);
    m_kind->setObjectName(QStringLiteral("KindLabel"));
    m_location = new QLabel(this);
    m_location->setObjectName(QStringLiteral("LocationLabel"));
    m_location->setWordWrap(true);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* respecify = button("RespecifyBtn", QStringLiteral(u"再指定"));
    m_tables = new QListWidget(this);
    m_tables->setObjectName(QStringLiteral("TableList"));
    m_tables->setMinimumSize(260, 180);
    m_conditions = button("ConditionBtn", QStringLiteral(u"抽出条件"));
    m_sort = button("SortBtn", QStringLiteral(u"並べ替え"));
    m_preview = button("PreviewBtn", QStringLiteral(u"プレビュー"));
    m_remove = button("RemoveBtn", QStringLiteral(u"差込解除"));
    m_ok = OkButton(this);
    QPushButton* cancel = CancelButton(this);

    auto* dbBox = new QGroupBox(QStringLiteral(u"データベース"), this);
    auto* dbGrid = new QGridLayout(dbBox);
    dbGrid->addWidget(new QLabel(QStringLiteral(u"種類:"), dbBox), 0, 0);
    dbGrid->addWidget(m_kind, 0, 1);
    dbGrid->addWidget(respecify, 0, 2);
    dbGrid->addWidget(new QLabel(QStringLiteral(u"場所:"), dbBox), 1, 0, Qt::AlignTop);
    dbGrid->addWidget(m_location, 1, 1, 1, 2);
    dbGrid->setColumnStretch(1, 1);
    auto* tableBox = new QGroupBox(QStringLiteral(u"テーブル"), this);
    auto* tableLayout = new QHBoxLayout(tableBox);
    tableLayout->addWidget(m_tables, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_conditions);
    side->addWidget(m_sort);
    side->addWidget(m_preview);
    side->addStretch();
    tableLayout->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbBox);
    layout->addWidget(tableBox, 1);
    layout->addLayout(buttons);

    connect(m_tables, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that the list has no current row, and a row equal to the logic's own index
        // is no change, so neither reaches ChooseTable.
        if (row < 0 || row == m_logic.TableIndex()) return;
        m_logic.ChooseTable(row);
        refresh();
    });
    connect(respecify, &QPushButton::clicked, this, [this] {
        m_logic.Respecify();
        refresh();
    });
    connect(m_conditions, &QPushButton::clicked, this, [this] {
        // EasySQL can answer null, and then no editor opens. The editor gets the logic's own
        // object by reference, and refresh afterwards brings the buttons up to date, such as the
        // bold mark for conditions.
        if (TEasySQL* sql = m_logic.EasySQL()) ExecuteConditionEdit(*sql, this);
        refresh();
    });
    connect(m_sort, &QPushButton::clicked, this, [this] {
        if (TEasySQL* sql = m_logic.EasySQL()) ExecuteSortEdit(*sql, this);
        refresh();
    });
    connect(m_preview, &QPushButton::clicked, this, [this] {
        if (auto ds = m_logic.Preview()) ExecuteDataPreview(std::move(ds), this);
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (!m_logic.ConfirmRemove()) return;
        m_result = TPutinInfoSettings::rsRemove;
        // The base accept is called directly, because this class's accept would run m_logic.Ok and
        // turn the result into rsOk.
        QDialog::accept();
    });
    connect(m_ok, &QPushButton::clicked, this, &TPutinInfoDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TPutinInfoDlg::reject);
    m_remove->setVisible(m_logic.CanRemove());
    refresh();
}

void TPutinInfoDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event again when it is restored after being minimised; the flag ties
    // the pending message to the first one.
    if (m_shown) return;
    m_shown = true;
    // What went wrong while connecting is shown once the dialog is on screen.
    QTimer::singleShot(0, this, [this] { m_logic.ShowPendingMessage(); });
}

void TPutinInfoDlg::refresh() {
    m_kind->setText(m_logic.KindName());
    m_location->setText(m_logic.Location());
    {
        // Refilling the list moves its current row; the blocker keeps that from reaching the
        // currentRowChanged handler as though the user had picked a table.
        const QSignalBlocker block(m_tables);
        m_tables->clear();
        m_tables->addItems(m_logic.Tables());
        m_tables->setCurrentRow(m_logic.TableIndex());
    }
    const bool active = m_logic.Active();
    m_tables->setEnabled(active);
    // A grey list while the data cannot be reached.
    QPalette pal = m_tables->palette();
    // Both colours come from the dialog's palette, since the list's own Base may still be the grey
    // set by an earlier refresh.
    pal.setColor(QPalette::Base, active ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    m_tables->setPalette(pal);
    const auto setBold = [](QPushButton* b, bool on) {
        QFont f = b->font();
        f.setBold(on);
        b->setFont(f);
    };
    setBold(m_sort, m_logic.SortBold());
    setBold(m_conditions, m_logic.ConditionBold());
    m_sort->setEnabled(m_logic.CanSort());
    m_conditions->setEnabled(m_logic.CanSort());
    m_preview->setEnabled(m_logic.CanPreview());
    m_ok->setEnabled(m_logic.CanOk());
}

void TPutinInfoDlg::accept() {
    // When Ok answers false, the dialog stays open and m_result keeps its value.
    if (!m_logic.Ok()) return;
    m_result = TPutinInfoSettings::rsOk;
    QDialog::accept();
}

// Esc and the window's close button also arrive here, so they count as Cancel.
void TPutinInfoDlg::reject() {
    m_result = TPutinInfoSettings::rsCancel;
    QDialog::reject();
}

TPutinInfoSettings::TResult ExecuteMergeSettings(TSheetObject& sheet, QWidget* parent, std::function<void()> redraw,
                                                TPutinInfoSettings::TChooser database) {
    if (!database)
        database = [parent](uint8_t kind, const QString& location) { return ExecuteDatabaseChoice(parent, kind, location); };
    TSheetPutinExt* ext = sheet.FindExtension<TSheetPutinExt>();
    TPutinInfoSettings logic(ext ? ext->Info() : nullptr, UserPrompt(), database);
    logic.OnRedraw = redraw;
    // When Begin fails, no dialog appears and the sheet is neither redrawn nor notified.
    if (!logic.Begin()) return TPutinInfoSettings::rsCancel;
    TPutinInfoDlg dlg(logic, UserPrompt(), parent);
    dlg.exec();
    // The return value of exec is not enough here, as OK and remove both end in Accepted.
    switch (dlg.Result()) {
    case TPutinInfoSettings::rsOk:
        if (!ext) {
            sheet.AddExtension(std::make_unique<TSheetPutinExt>());
            // The unique_ptr was handed over to the sheet, so the pointer to the new extension is
            // looked up there.
            ext = sheet.FindExtension<TSheetPutinExt>();
        }
        ext->SetInfo(logic.TakeResult());
        sheet.Modified = true;
        break;
    case TPutinInfoSettings::rsRemove:
        // The extension itself stays on the sheet and only loses its information.
        if (ext) ext->SetInfo(nullptr);
        sheet.Modified = true;
        break;
    case TPutinInfoSettings::rsCancel:
        logic.Cancel();
        break;
    }
    // Runs after all three outcomes, Cancel included.
    if (redraw) redraw();
    sheet.NotifySheetStateChanged();
    return dlg.Result();
}

void ExecuteMergeDatabase(TSheetObject& sheet, QWidget* parent) { ExecuteMergeSettings(sheet, parent); }

// The sheet parameter is unnamed and stays untouched; the caller receives the new information and
// owns it. Null comes back when Begin fails, on Cancel, and when the dialog was accepted through
// remove, which is why Accepted alone is not enough.
std::unique_ptr<TPutinInfo> ExecuteNewMergeSettings(TSheetObject&, QWidget* parent) {
    TPutinInfoSettings logic(nullptr, UserPrompt(),
                             [parent](uint8_t kind, const QString& location) { return ExecuteDatabaseChoice(parent, kind, location); });
    if (!logic.Begin()) return nullptr;
    TPutinInfoDlg dlg(logic, UserPrompt(), parent);
    if (dlg.exec() != QDialog::Accepted || dlg.Result() != TPutinInfoSettings::rsOk) return nullptr;
    return logic.TakeResult();
}
