/*
 * Holds the arithmetic and page state of the print preview apart from its widgets. Zoom steps
 * first clamp to the allowed resolutions, TPreviewLogic keeps its page and the document's
 * selection in step through SetPage, and TEnvPreviewerExt loads and saves the resolution.
 */
#include "printing/PreviewLogic.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <cmath>

int ClampPreviewDpi(int dpi) { return std::clamp(dpi, kPreviewMinDpi, kPreviewMaxDpi); }

// 999 gives 1998, while 1000 already gives the maximum, 2000.
int PreviewZoomIn(int dpi) {
    const int64_t twice = int64_t(ClampPreviewDpi(dpi)) * 2;
    return twice > 1998 ? kPreviewMaxDpi : static_cast<int>(twice);
}

int PreviewZoomOut(int dpi) { return std::max(ClampPreviewDpi(dpi) / 2, kPreviewMinDpi); }

QSize PreviewPanelSize(QSizeF paperMm, int dpi) {
    const auto px = [dpi](qreal mm) { return std::max(1, static_cast<int>(std::nearbyint(dpi * mm / 25.4))); };
    return QSize(px(paperMm.width()), px(paperMm.height()));
}

QPointF PreviewZoomPoint(QPointF point, int oldDpi, int newDpi) {
    return point * (double(newDpi) / std::max(oldDpi, 1));
}

TPreviewLogic::TPreviewLogic(IPrintDocument& document) : m_document(document) { SetPage(1); }

// A document without pages still yields page 1. The document counts from 0, this class from 1.
int TPreviewLogic::SetPage(int page) {
    m_page = std::clamp(page, 1, std::max(PageCount(), 1));
    m_document.SetCurrentPage(m_page - 1);
    return m_page;
}

bool TPreviewLogic::BothSides() const { return m_document.GetPrintingInfo().sides == 3; }

int TPreviewLogic::FrontBoxSide() const { return m_document.GetPrintingInfo().sides == 2 ? 1 : 0; }

TEnvPreviewerExt::TEnvPreviewerExt() : TExtensionImpl(QStringLiteral("PreviewMaximized"), QStringLiteral("PreviewWin")) {
    Maximized = false;
    Dpi = ScreenDpi();
}

int TEnvPreviewerExt::ScreenDpi() {
    // The cast gives null when there is no application or only a QCoreApplication, and 96 is
    // answered.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen()) return std::max(1, static_cast<int>(std::lrint(screen->logicalDotsPerInch())));
    return 96;
}

void TEnvPreviewerExt::LoadSettings(QSettings& settings) {
    TEnvWindowSetting::LoadSettings(settings);
    int32_t dpi = 0;
    // A stored value outside the range is replaced by the screen's resolution, not clamped.
    Dpi = RegReadInteger(settings, QStringLiteral("PreviewDPI"), dpi) && dpi >= kPreviewMinDpi && dpi <= kPreviewMaxDpi ? dpi : ScreenDpi();
}

void TEnvPreviewerExt::SaveSettings(QSettings& settings) {
    TEnvWindowSetting::SaveSettings(settings);
    settings.setValue(QStringLiteral("PreviewDPI"), Dpi);
}
