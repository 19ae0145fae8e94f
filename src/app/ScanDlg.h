#pragma once
// The scanner dialog "スキャナー読込": the source list, "読み込み" (a small options dialog of
// ours, then the scan with a cancel button), the preview of the scanned picture and
// "貼り付け", which answers it as a bitmap illustration.

#include "app/ScanReader.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QDoubleSpinBox;
class TIllust;

// The options of one scan: resolution, mode, source and area in millimetres.
class TScanOptionsDlg : public QDialog {
    Q_OBJECT
public:
    TScanOptionsDlg(const TScanCapabilities& caps, QWidget* parent = nullptr);
    TScanOptions Options() const;

private:
    TScanCapabilities m_caps;
    QSpinBox* m_resolution = nullptr;
    QComboBox* m_resolutionList = nullptr;
    QComboBox* m_mode;
    QComboBox* m_source;
    QDoubleSpinBox *m_left = nullptr, *m_top = nullptr, *m_right = nullptr, *m_bottom = nullptr;
};

// The scanned picture at its own size, stretched to the paint box.
class TScanPreview : public QWidget {
public:
    using QWidget::QWidget;
    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_image;
};

class TScannerDlg : public QDialog, public IScanUi {
    Q_OBJECT
public:
    explicit TScannerDlg(QWidget* parent = nullptr);
    ~TScannerDlg() override;

    // Fills the source list; raises EScannerException without a device.
    void Prepare();
    // "読み込み": one scan from the chosen source; errors are shown and the dialog stays.
    void ScanBtnClick();
    TScannerReader& Reader() { return m_reader; }
    TScanPreview* Preview() const { return m_preview; }

    // Tests and scripted runs: answers the options instead of the options dialog, and sees the
    // device once it is open.
    std::function<std::optional<TScanOptions>(const TScanCapabilities&)> OptionsHook;
    std::function<void(TScannerSession&)> DeviceHook;

    // IScanUi.
    std::optional<TScanOptions> AskOptions(const TScanCapabilities& caps) override;
    bool CancelRequested() override;
    std::unique_ptr<TWindowGuard> DisableWindows() override;
    void DeviceOpened(TScannerSession& session) override;

private:
    TScannerReader m_reader;
    QComboBox* m_sources;
    QPushButton *m_scanBtn, *m_ok, *m_cancel;
    QScrollArea* m_scroll;
    TScanPreview* m_preview;
    bool m_cancelRequested = false;
};

// What "貼り付け" answers: a bitmap illustration of the scan and its resolution.
struct TScanAnswer {
    std::shared_ptr<TIllust> Image;
    int Resolution = 0;
};

// Runs the scanner dialog; none when cancelled. A failure before the dialog can show (no
// scanner) is shown as a message and answers none.
std::optional<TScanAnswer> ScanImage(QWidget* parent = nullptr);
