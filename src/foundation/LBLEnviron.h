#pragma once
// This program's settings store: the root key of モリバンテラ２ and its six data folders.

#include "foundation/Environ.h"

// The key below which every setting of the program lives (a group path of the INI file).
inline const QString kLBLRootKey = QStringLiteral(u"Software\\VEMDOR\\モリバンテラ２\\1.0");

// Indices of the data folders.
enum TLBLDataPath : int {
    dpMyLabel = 0,    // the user's documents (データ・パス)
    dpIllust = 1,     // supplied illustrations
    dpEye = 2,        // supplied eye-catches
    dpMark = 3,       // supplied marks
    dpMyIllust = 4,   // the user's own illustrations
    dpBackImage = 5,  // supplied card backgrounds (ラベル柄)
    kLBLDataPathCount = 6
};

// "MyLabel", "Illust", "Eye", "Mark", "MyIllust", "BackImage". The supplied collections default
// to the program folder; the user's documents to the documents folder and the user's
// illustrations to the program's data folder of the user (both joined with the entry's name).
class TLBLPathSettings : public TExtensionImpl<TLBLPathSettings, TEnvPathSettings> {
public:
    TLBLPathSettings();
    QString DefaultPath(int index) const override;
    QString GetDocumentFolder() const override { return GetPath(dpMyLabel); }
    QString GetUserIllustFolder() const override { return GetPath(dpMyIllust); }
};

class TLBLEnviron : public TEnviron {
public:
    TLBLEnviron();
    explicit TLBLEnviron(const QString& settingsFile);

private:
    void init();
};
