#pragma once
// Font names in documents are Windows font names. The alias table maps the ones the program
// uses to the installed fonts that share their metrics (the MS Japanese fonts to the IPA
// fonts, the OCR-B name to fonts-ocr-b). The name stored in a document is never changed.

#include <QString>

#include <vector>

struct TFontAlias {
    QString Name;    // as documents name it
    QString Family;  // the installed family that stands for it
};

// The Japanese face for text whose own font is missing.
inline constexpr const char* kJapaneseFallbackFamily = "IPAGothic";

const std::vector<TFontAlias>& FontAliasTable();

// The installed family a document's font name stands for: the alias when the name has one,
// else the name itself. A leading "@" (the Windows vertical face) is dropped.
QString ResolveFontFamily(const QString& name);

// Installs the alias table as Qt font substitutions, so that widgets and QFont resolve the
// documents' names too. Called once at start by the program, the command-line tool and the
// tests; the text layout calls it itself before its first font look-up. Repeated calls do
// nothing.
void SetUpFonts();
