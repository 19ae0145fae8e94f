#pragma once
// The settings store: the program's settings in one INI file of the user's configuration folder
// (QSettings, IniFormat), laid out as the registry key it stands for: groups for the key paths,
// the same value names, types and defaults. Other units keep their own settings in the same
// group through extensions (TEnvironExtension).
//
// Reading never fails: a missing or unreadable value gives its default. Writing is checked:
// when the file cannot be written the failure is logged every time and shown to the user once.

#include "foundation/Exceptions.h"
#include "foundation/Extension.h"
#include "foundation/Geometry.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QSettings;
class TEnviron;

MB_DECLARE_EXCEPTION(EEnvironException, Exception)

// Typed reads of a value of the current group. Each returns false, leaving out unchanged, when
// the value is missing or cannot be read as that type.
bool RegReadBool(const QSettings& settings, const QString& name, bool& out);
bool RegReadInteger(const QSettings& settings, const QString& name, int32_t& out);
bool RegReadString(const QSettings& settings, const QString& name, QString& out);

// An add-on of the settings store that keeps settings of its own. When LoadSettings and
// SaveSettings are called the settings are already in the store's "Settings" group.
class TEnvironExtension : public TObjectExtension {
public:
    TEnviron* environ() const { return m_environ; }
    virtual void SetOwner(TEnviron* owner) { m_environ = owner; }
    virtual void LoadSettings(QSettings& settings);
    virtual void SaveSettings(QSettings& settings);

private:
    TEnviron* m_environ = nullptr;
};

// A window's stored placement: the maximised flag and the normal (restored) rectangle in
// screen pixels, under the value names MaximizedName and PlacementName + Left/Top/Right/Bottom.
class TEnvWindowSetting : public TExtensionImpl<TEnvWindowSetting, TEnvironExtension> {
public:
    static constexpr TRect kDefaultPlacement{0, 0, 600, 400};

    TEnvWindowSetting(QString maximizedName, QString placementName);

    QString MaximizedName;
    QString PlacementName;
    bool Maximized = true;
    TRect Placement = kDefaultPlacement;

    // Reads the flag and the rectangle; any value that cannot be read gives the defaults
    // (maximised over the default rectangle). A rectangle that would leave the window
    // unreachable is replaced by the default rectangle.
    void LoadSettings(QSettings& settings) override;
    void SaveSettings(QSettings& settings) override;

    // True when the rectangle leaves a usable window on a desktop whose extent (right and bottom
    // edge of the virtual desktop) is screen: at least 20 pixels wide and high, reaching past
    // pixel 19 and starting at least 20 pixels before the right and bottom edges. An empty
    // screen size skips the two edge checks.
    static bool IsValidPlacement(const TRect& r, QSize screen);
    // The extent of the desktop the program runs on; empty without a GUI application.
    static QSize ScreenExtent();
};

// The main window's placement ("MainWinMaximized", "MainWinLeft" …).
class TEnvMainSetting : public TExtensionImpl<TEnvMainSetting, TEnvWindowSetting> {
public:
    TEnvMainSetting();
};

// The data folders: a list of value names in the "DataPaths" group. A path is read when asked
// for and written at once.
class TEnvPathSettings : public TEnvironExtension {
public:
    QStringList Names;

    // The stored path of entry index; a missing, unreadable or empty value gives DefaultPath.
    // Raises EEnvironException "Program Error" before the store has a root key.
    QString GetPath(int index) const;
    // Writes the path at once; a failed write is reported by the store.
    void SetPath(int index, const QString& path);
    // The folder used when nothing is stored: the program folder joined with the entry's name.
    virtual QString DefaultPath(int index) const;

    virtual QString GetDocumentFolder() const = 0;
    virtual QString GetUserIllustFolder() const = 0;

private:
    void checkIndex(int index, const char* method) const;
};

class TEnviron {
public:
    // The user's settings file: ~/.config/VEMDOR/moribantera2.ini.
    TEnviron();
    // A settings file of the caller's choice (tests, a portable set-up).
    explicit TEnviron(const QString& settingsFile);
    virtual ~TEnviron();
    TEnviron(const TEnviron&) = delete;
    TEnviron& operator=(const TEnviron&) = delete;

    TEnvWindowSetting& MainWindow() const { return *m_mainWindow; }
    // The data folders; Raises EEnvironException "Program Error" when none are installed.
    TEnvPathSettings& Paths() const;
    bool HasPaths() const { return m_paths != nullptr; }
    TExtensionList& Extensions() { return m_extensions; }
    const QString& RootKey() const { return m_rootKey; }
    QSettings& Registry() const { return *m_registry; }
    // The settings file in use.
    QString FileName() const;

    bool FEPControl = true;
    // Not stored: dropped illustrations keep their proportions.
    bool KeepIllustAspect = true;

    // Reads the main window setting, FEPControl and every extension's settings. Errors of a
    // step are logged and that step keeps its defaults.
    void Load();
    // Writes the same and flushes the file; a failure is reported (ReportWriteFailure).
    void Save();

    void AddExtension(std::unique_ptr<TEnvironExtension> extension);
    template <class T>
    T* FindExtension() const {
        return m_extensions.findExtension<T>();
    }
    void SetMainWindowSetting(std::unique_ptr<TEnvWindowSetting> setting);
    void SetPathSettings(std::unique_ptr<TEnvPathSettings> settings);

    QString GetDocumentFolder() const { return Paths().GetDocumentFolder(); }
    QString GetUserIllustFolder() const { return Paths().GetUserIllustFolder(); }

    // The group of a key below the root key: "Settings" → "Software/VEMDOR/…/1.0/Settings".
    QString GroupOf(const QString& subKey) const;
    // Flushes pending writes; on failure logs it and, the first time, tells the user.
    // Returns true when the file holds what was written.
    bool CommitWrites();
    // True once a write has failed.
    bool WriteFailed() const { return m_writeFailed; }

protected:
    void SetRootKey(const QString& key) { m_rootKey = key; }

private:
    std::unique_ptr<QSettings> m_registry;
    std::unique_ptr<TEnvWindowSetting> m_mainWindow;
    std::unique_ptr<TEnvPathSettings> m_paths;
    TExtensionList m_extensions;
    QString m_rootKey;
    bool m_writeFailed = false;
    bool m_writeFailureShown = false;
};

// The program-wide store (created by the main window); nullptr before that.
TEnviron* Environ();
// Installs the program-wide store (not owned); returns the previous one.
TEnviron* SetEnviron(TEnviron* store);
