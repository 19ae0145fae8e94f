/*
 * Loads and saves settings through one QSettings object that the store shares with its window
 * setting, extensions and data paths. Load and Save open the "Settings" group, run each part in
 * turn and close it; the path settings open their own group on each call and write at once. Groups
 * nest in QSettings, so paths must not be read or set from inside an extension's LoadSettings or
 * SaveSettings. A derived store has to set the root key first, since the group names are built
 * from it.
 */
#include "foundation/Environ.h"

#include "foundation/DataPaths.h"
#include "foundation/FileUtils.h"
#include "foundation/UserPrompt.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRect>
#include <QScreen>
#include <QSettings>

namespace {

Q_LOGGING_CATEGORY(lcEnviron, "moribantera.environ")

TEnviron* g_environ = nullptr;

const QString kSettingsKey = QStringLiteral("Settings");
const QString kDataPathsKey = QStringLiteral("DataPaths");
const QString kFepControl = QStringLiteral("FEPControl");

// Runs one step of loading or saving; an error of the step is logged, not passed on.
template <class F>
void guarded(const char* step, F&& f) {
    // Containing the error here lets Load and Save go on to the next step and reach endGroup.
    // Exception derives from std::exception, so its handler has to come first.
    try {
        f();
    } catch (const Exception& e) {
        qCWarning(lcEnviron) << step << e.Message();
    } catch (const std::exception& e) {
        qCWarning(lcEnviron) << step << e.what();
    }
}

}  // namespace

// ---- typed reads ----

bool RegReadBool(const QSettings& settings, const QString& name, bool& out) {
    const QVariant v = settings.value(name);
    if (!v.isValid()) return false;
    // Values read from an INI file arrive as strings; a real bool can still come from a value set
    // earlier in this run.
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    const QString text = v.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    // A registry boolean is a number: nonzero is true.
    bool ok = false;
    // So "2" gives true and "0" false, while "yes" is refused and leaves out as it was.
    const qlonglong n = text.toLongLong(&ok);
    if (!ok) return false;
    out = n != 0;
    return true;
}

bool RegReadInteger(const QSettings& settings, const QString& name, int32_t& out) {
    const QVariant v = settings.value(name);
    if (!v.isValid() || v.typeId() == QMetaType::QStringList) return false;
    bool ok = false;
    // toInt refuses text outside the 32-bit range, so 3000000000 counts as unreadable and does not
    // wrap.
    const int n = v.toString().trimmed().toInt(&ok);
    if (!ok) return false;
    out = n;
    return true;
}

bool RegReadString(const QSettings& settings, const QString& name, QString& out) {
    const QVariant v = settings.value(name);
    if (!v.isValid()) return false;
    // A hand-edited value with unquoted commas comes back as a list: keep it whole.
    if (v.typeId() == QMetaType::QStringList) {
        // The spacing of the file is not kept: a,b comes back as "a, b".
        out = v.toStringList().join(QStringLiteral(", "));
        return true;
    }
    if (!v.canConvert<QString>()) return false;
    out = v.toString();
    return true;
}

// ---- extensions ----

void TEnvironExtension::LoadSettings(QSettings&) {}
// Both defaults do nothing, so an extension overrides only the half it needs.
void TEnvironExtension::SaveSettings(QSettings&) {}

// ---- window placement ----

TEnvWindowSetting::TEnvWindowSetting(QString maximizedName, QString placementName)
    : MaximizedName(std::move(maximizedName)), PlacementName(std::move(placementName)) {}

void TEnvWindowSetting::LoadSettings(QSettings& settings) {
    bool maximized = true;
    TRect r;
    // Reading into locals keeps a half-read rectangle out of the members. The chain stops at the
    // first failure: with only Bottom missing, the flag and the three edges already read are
    // dropped too.
    const bool ok = RegReadBool(settings, MaximizedName, maximized) &&
                    RegReadInteger(settings, PlacementName + QStringLiteral("Left"), r.Left) &&
                    RegReadInteger(settings, PlacementName + QStringLiteral("Top"), r.Top) &&
                    RegReadInteger(settings, PlacementName + QStringLiteral("Right"), r.Right) &&
                    RegReadInteger(settings, PlacementName + QStringLiteral("Bottom"), r.Bottom);
    if (!ok) {
        Maximized = true;
        Placement = kDefaultPlacement;
        return;
    }
    Maximized = maximized;
    // A bad rectangle alone does not reset the flag; the stored maximised state is kept.
    Placement = IsValidPlacement(r, ScreenExtent()) ? r : kDefaultPlacement;
}

void TEnvWindowSetting::SaveSettings(QSettings& settings) {
    settings.setValue(MaximizedName, Maximized);
    settings.setValue(PlacementName + QStringLiteral("Left"), Placement.Left);
    settings.setValue(PlacementName + QStringLiteral("Top"), Placement.Top);
    settings.setValue(PlacementName + QStringLiteral("Right"), Placement.Right);
    settings.setValue(PlacementName + QStringLiteral("Bottom"), Placement.Bottom);
}

bool TEnvWindowSetting::IsValidPlacement(const TRect& r, QSize screen) {
    // 64-bit sums: stored values may be anything a 32-bit integer holds.
    const int64_t left = r.Left, top = r.Top, right = r.Right, bottom = r.Bottom;
    if (right < left + 20 || bottom < top + 20) return false;
    // A rectangle from -100 to 19 is wide enough but ends too far left; with a right edge of 20 it
    // passes.
    if (right <= 19 || bottom <= 19) return false;
    if (screen.isValid() && !screen.isEmpty()) {
        // On a desktop 1920 pixels wide, a left edge of 1900 is the last one accepted.
        if (left > int64_t{screen.width()} - 20 || top > int64_t{screen.height()} - 20) return false;
    }
    return true;
}

QSize TEnvWindowSetting::ScreenExtent() {
    // Screens exist only under a GUI application; the empty size returned here makes
    // IsValidPlacement skip its far-edge checks.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // The whole desktop, so that a window left on a second monitor comes back there.
    const QRect g = screen->virtualGeometry();
    // These are edges, not sizes: with a second 1920-pixel monitor to the left of the primary, x
    // is -1920 and the width 3840, so the right edge is 1920.
    return QSize(g.x() + g.width(), g.y() + g.height());
}

TEnvMainSetting::TEnvMainSetting()
    : TExtensionImpl(QStringLiteral("MainWinMaximized"), QStringLiteral("MainWin")) {}

// ---- data paths ----

void TEnvPathSettings::checkIndex(int index, const char* method) const {
    // Without a root key, GroupOf would yield a bare top-level "DataPaths" group, so access is
    // refused until the key is set.
    if (!environ() || environ()->RootKey().isEmpty()) throw EEnvironException(QStringLiteral("Program Error"));
    if (index < 0 || index >= Names.size()) throw EListError(QString::fromLatin1(method));
}

QString TEnvPathSettings::GetPath(int index) const {
    checkIndex(index, "TEnvPathSettings.GetPath");
    QSettings& s = environ()->Registry();
    s.beginGroup(environ()->GroupOf(kDataPathsKey));
    QString path;
    const bool ok = RegReadString(s, Names[index], path);
    s.endGroup();
    return ok && !path.isEmpty() ? path : DefaultPath(index);
}

void TEnvPathSettings::SetPath(int index, const QString& path) {
    checkIndex(index, "TEnvPathSettings.SetPath");
    QSettings& s = environ()->Registry();
    s.beginGroup(environ()->GroupOf(kDataPathsKey));
    // Storing an empty path acts as a reset, because GetPath answers an empty value with
    // DefaultPath.
    s.setValue(Names[index], path);
    s.endGroup();
    environ()->CommitWrites();
}

// Names.value gives an empty string for an index out of range, and JoinPath then returns the
// folder alone.
QString TEnvPathSettings::DefaultPath(int index) const { return JoinPath(ProgramDataFolder(), Names.value(index)); }

// ---- the store ----

TEnviron::TEnviron()
    : m_registry(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VEMDOR"),
                                             QStringLiteral("moribantera2"))),
      m_mainWindow(std::make_unique<TEnvMainSetting>()) {
    m_mainWindow->SetOwner(this);
}

TEnviron::TEnviron(const QString& settingsFile)
    : m_registry(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat)),
      m_mainWindow(std::make_unique<TEnvMainSetting>()) {
    m_mainWindow->SetOwner(this);
}

TEnviron::~TEnviron() {
    // A store that has already been replaced must not clear its successor.
    if (g_environ == this) g_environ = nullptr;
    // Pending writes were flushed by Save and SetPath; QSettings flushes anything else itself.
}

TEnvPathSettings& TEnviron::Paths() const {
    if (!m_paths) throw EEnvironException(QStringLiteral("Program Error"));
    return *m_paths;
}

QString TEnviron::FileName() const { return m_registry->fileName(); }

QString TEnviron::GroupOf(const QString& subKey) const {
    QString group = m_rootKey;
    if (!group.isEmpty()) group += QLatin1Char('\\');
    group += subKey;
    // Registry-style keys use backslashes, while QSettings separates groups with '/'. Converting
    // after the join covers the root key, the separator and subKey alike.
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group;
}

void TEnviron::Load() {
    QSettings& s = *m_registry;
    s.beginGroup(GroupOf(kSettingsKey));
    guarded("main window", [&] { m_mainWindow->LoadSettings(s); });
    guarded("FEPControl", [&] {
        bool fep = true;
        // A missing value sets true explicitly, so a repeated Load does not keep the earlier
        // state.
        FEPControl = RegReadBool(s, kFepControl, fep) ? fep : true;
    });
    for (int i = 0; i < m_extensions.getCount(); ++i) {
        // The cast relies on every entry being a TEnvironExtension. AddExtension ensures that by
        // its parameter type; code adding through Extensions() must keep to it.
        auto* ext = static_cast<TEnvironExtension*>(m_extensions.getItem(i));
        guarded("extension", [&] { ext->LoadSettings(s); });
    }
    s.endGroup();
}

void TEnviron::Save() {
    QSettings& s = *m_registry;
    s.beginGroup(GroupOf(kSettingsKey));
    guarded("main window", [&] { m_mainWindow->SaveSettings(s); });
    s.setValue(kFepControl, FEPControl);
    for (int i = 0; i < m_extensions.getCount(); ++i) {
        auto* ext = static_cast<TEnvironExtension*>(m_extensions.getItem(i));
        guarded("extension", [&] { ext->SaveSettings(s); });
    }
    s.endGroup();
    // One flush after all the parts have written, so a failure is reported once per Save.
    CommitWrites();
}

bool TEnviron::CommitWrites() {
    m_registry->sync();
    if (m_registry->status() == QSettings::NoError && m_registry->isWritable()) return true;
    // Neither flag is cleared here: after one failure WriteFailed() stays true, even if a later
    // write succeeds.
    m_writeFailed = true;
    qCWarning(lcEnviron) << "cannot write the settings file" << m_registry->fileName();
    if (!m_writeFailureShown) {
        // Set before the prompt, so that another failure while the message is showing cannot open
        // a second one.
        m_writeFailureShown = true;
        UserPrompt().Warning(QStringLiteral(u"設定を保存できません\r%1\r変更した設定は次に起動したときには失われています")
                                 .arg(m_registry->fileName()));
    }
    return false;
}

void TEnviron::AddExtension(std::unique_ptr<TEnvironExtension> extension) {
    // The raw pointer is taken before the move empties extension. addExtension throws on null or a
    // duplicate class, so SetOwner runs only on an accepted object.
    TEnvironExtension* e = extension.get();
    m_extensions.addExtension(std::move(extension));
    e->SetOwner(this);
}

void TEnviron::SetMainWindowSetting(std::unique_ptr<TEnvWindowSetting> setting) {
    // MainWindow() dereferences the pointer unchecked, so null is refused before the current
    // setting is touched.
    if (!setting) throw EEnvironException(QStringLiteral("TEnviron.SetMainWindowSetting"));
    if (m_mainWindow) m_mainWindow->SetOwner(nullptr);
    m_mainWindow = std::move(setting);
    if (m_mainWindow) m_mainWindow->SetOwner(this);
}

void TEnviron::SetPathSettings(std::unique_ptr<TEnvPathSettings> settings) {
    // Null is allowed here, unlike for the main window: it removes the paths, and Paths() then
    // throws.
    if (m_paths) m_paths->SetOwner(nullptr);
    m_paths = std::move(settings);
    if (m_paths) m_paths->SetOwner(this);
}

TEnviron* Environ() { return g_environ; }

TEnviron* SetEnviron(TEnviron* store) {
    // Returning the previous store lets a caller put it back later.
    TEnviron* previous = g_environ;
    g_environ = store;
    return previous;
}
