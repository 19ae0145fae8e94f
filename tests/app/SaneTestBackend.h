#pragma once
// Points SANE at its test backend alone: a folder, kept for the whole test run, whose dll.conf
// names only "test" becomes SANE_CONFIG_DIR.

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

inline void UseSaneTestBackend() {
    static QTemporaryDir dir;
    static bool written = [] {
        QFile f(dir.filePath(QStringLiteral("dll.conf")));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write("test\n");
        return true;
    }();
    (void)written;
    ::setenv("SANE_CONFIG_DIR", dir.path().toUtf8().constData(), 1);
}
