#pragma once
// Small pieces the merge dialogs share: a named push button, and the OK / キャンセル pair.

#include <QString>

class QPushButton;
class QWidget;

// A button with its objectName that Enter does not press.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text);
// "OK" (OKBtn, the default button) and "キャンセル" (CancelBtn).
QPushButton* OkButton(QWidget* parent);
QPushButton* CancelButton(QWidget* parent);
