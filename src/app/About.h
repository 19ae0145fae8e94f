#pragma once
// "ﾊﾞｰｼﾞｮﾝ情報": the program's picture, its version and an OK button.

#include <QDialog>

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

// The picture of the about box and the splash form (drawn, 340 × height pixels).
class QPixmap;
QPixmap ProgramPicture(int width, int height);
