#pragma once
// The user guide: HTML pages in the "help" folder of the program data, opened in the desktop's
// browser.

#include <QString>
#include <QUrl>

inline constexpr const char* kHelpContentsPage = "index.html";  // 目次
inline constexpr const char* kHelpTopicsPage = "topics.html";   // the keyword index

// The guide's folder (program data folder + "/help").
QString HelpFolder();
// The address of one page of the guide; empty when the page is not installed.
QUrl HelpPageUrl(const QString& page, const QString& folder = HelpFolder());
