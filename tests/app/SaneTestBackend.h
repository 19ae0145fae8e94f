#pragma once
// Points SANE at its test backend alone: a folder, kept for the whole test run, whose dll.conf
// names only "test" becomes SANE_CONFIG_DIR. Test processes that use the backend at the same time
// can stall one another (ctest runs them in parallel), so each takes a machine-wide lock first and
// keeps it until it ends.

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>

inline void UseSaneTestBackend() {
    static const bool locked = [] {
        const int fd = ::open("/tmp/moribantera-sane-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;  // released when the process ends
    }();
    (void)locked;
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
