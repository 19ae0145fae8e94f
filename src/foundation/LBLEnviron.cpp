/*
 * Supplies the folder names, default folders and root key of this program's settings store. Both
 * TLBLEnviron constructors go through init, so a store on a given settings file is set up alike.
 */
#include "foundation/LBLEnviron.h"

#include "foundation/DataPaths.h"
#include "foundation/FileUtils.h"

TLBLPathSettings::TLBLPathSettings() {
    // The order must follow TLBLDataPath, whose values index this list in DefaultPath.
    Names = {QStringLiteral("MyLabel"), QStringLiteral("Illust"),   QStringLiteral("Eye"),
             QStringLiteral("Mark"),    QStringLiteral("MyIllust"), QStringLiteral("BackImage")};
}

QString TLBLPathSettings::DefaultPath(int index) const {
    switch (index) {
        case dpMyLabel:
            return JoinPath(UserDocumentsFolder(), Names[index]);
        case dpMyIllust:
            return JoinPath(UserDataFolder(), Names[index]);
        default:
            return TEnvPathSettings::DefaultPath(index);
    }
}

TLBLEnviron::TLBLEnviron() { init(); }

TLBLEnviron::TLBLEnviron(const QString& settingsFile) : TEnviron(settingsFile) { init(); }

void TLBLEnviron::init() {
    SetRootKey(kLBLRootKey);
    SetPathSettings(std::make_unique<TLBLPathSettings>());
}
