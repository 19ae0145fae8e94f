// moribantera-cli: opens the program's documents and catalogues without a window.

#include "cli/CliCommand.h"
#include "foundation/Exceptions.h"
#include "merge/objects/DrawPutin.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

std::vector<TCliCommand>& commands() {
    static std::vector<TCliCommand> list;
    return list;
}

void usage() {
    std::vector<TCliCommand> sorted = commands();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return qstrcmp(a.Name, b.Name) < 0; });
    QString text = QStringLiteral("usage: moribantera-cli COMMAND ARGS...\n"
                                  "       moribantera-cli --version\n");
    for (const auto& c : sorted) text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.Name), QString::fromUtf8(c.Usage));
    CliErr(text);
}

}  // namespace

bool RegisterCliCommand(TCliCommand command) {
    commands().push_back(std::move(command));
    return true;
}

int CliWholeNumber(const QStringList& args, int& i, const QString& option, int minimum, int maximum) {
    bool ok = false;
    const int value = i + 1 < args.size() ? args.at(++i).toInt(&ok) : 0;
    if (!ok || value < minimum || value > maximum)
        throw TCliUsageError{QStringLiteral("%1 needs a whole number from %2 to %3").arg(option).arg(minimum).arg(maximum)};
    return value;
}

void CliOut(const QString& text) {
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
}

void CliErr(const QString& text) {
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

int main(int argc, char** argv) {
    // Rendering needs a GUI application for fonts and images; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Batch runs (cron, CI, ssh) often have no runtime folder; give Qt a private one instead
    // of letting it warn on every run.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/moribantera-runtime-%1").arg(getuid());
        if (QDir().mkpath(dir)) {
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
        }
    }
    // A write beyond the process's file-size limit fails with EFBIG and is reported, instead of
    // the signal ending the program without a word.
    ::signal(SIGXFSZ, SIG_IGN);
    // The arguments as given: QGuiApplication takes its own options (-reverse, -platform …)
    // out of argv, and "print --reverse" must reach the command.
    QStringList args;
    for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
    QGuiApplication app(argc, argv);
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        CliOut(QStringLiteral("moribantera-cli " MB_VERSION "\n"));
        return 0;
    }
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        usage();
        return args.isEmpty() ? 2 : 0;
    }
    // Documents with merge fields open in every command.
    InstallMergeObjectKinds();
    const QString name = args.takeFirst();
    auto it = std::find_if(commands().begin(), commands().end(), [&](const auto& c) { return name == QLatin1String(c.Name); });
    if (it == commands().end()) {
        CliErr(QStringLiteral("unknown command: %1\n").arg(name));
        usage();
        return 2;
    }
    try {
        int rc = it->Run(args);
        std::fflush(stdout);
        return rc;
    } catch (const TCliUsageError& e) {
        if (!e.Message.isEmpty()) CliErr(e.Message + QLatin1Char('\n'));
        CliErr(QStringLiteral("usage: moribantera-cli %1 %2\n").arg(name, QString::fromUtf8(it->Usage)));
        return 2;
    } catch (const Exception& e) {
        QString m = e.Message();
        m.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        CliErr(m + QLatin1Char('\n'));
        return 1;
    } catch (const std::exception& e) {
        CliErr(QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        return 1;
    }
}
