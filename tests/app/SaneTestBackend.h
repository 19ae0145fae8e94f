#pragma once
// Points SANE at its test backend alone: a folder, kept for the whole test run, whose dll.conf
// names only "test" becomes SANE_CONFIG_DIR. Test processes that use the backend at the same time
// can stall one another (ctest runs them in parallel), so each takes a machine-wide lock first and
// keeps it until it ends.
//
// The backend's reader is a thread that sane_cancel stops with an asynchronous pthread_cancel;
// when that lands while the reader is inside malloc (it allocates as it starts), the reader dies
// holding the allocator's lock and deadlocks on it as it exits, and sane_cancel waits for it for
// ever. A real device's backend does not share this, and no setting of the test backend avoids it
// (its reader always starts in sane_start). RunSaneScan therefore runs a scan in a forked child
// with a deadline, tries again when the child is stuck and fails loudly if every try hangs.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Failed checks recorded so far in the running test (a forked child starts with its parent's).
inline int SaneFailedParts() {
    const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < r->total_part_count(); ++i) failed += r->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

// Runs body (a scan with its checks) in a forked child. A child that fails a check reports it on
// the test's output and fails the test here; a child that outlives the deadline is killed and the
// body run again, at most `tries` times.
inline void RunSaneScan(const std::function<void()>& body, int tries = 5,
                        std::chrono::milliseconds deadline = std::chrono::seconds(8)) {
    for (int attempt = 1; attempt <= tries; ++attempt) {
        std::fflush(stdout);
        std::fflush(stderr);
        const int failedBefore = SaneFailedParts();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0) << "fork failed";
        if (pid == 0) {
            body();
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(SaneFailedParts() > failedBefore ? 1 : 0);
        }
        const auto until = std::chrono::steady_clock::now() + deadline;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
            ADD_FAILURE() << "the scan failed in its child process (see the messages above), status " << status;
            return;
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        std::fprintf(stderr, "SANE test backend stuck in sane_cancel (try %d of %d), trying again\n", attempt,
                     tries);
    }
    ADD_FAILURE() << "the scan hung in the SANE test backend on every one of " << tries << " tries";
}
