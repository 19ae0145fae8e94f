#include "merge/QueryProgress.h"

#include "merge/DBEngine.h"

#include <QCoreApplication>
#include <QThread>

namespace {

IQueryProgress* g_progress = nullptr;
// Per thread: a query opened on another thread (a print job's own connection) shows no window
// and cannot be stopped by it.
thread_local int t_depth = 0;           // scopes alive
thread_local bool t_cancelled = false;  // the outermost scope's query was stopped

bool onProgramThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

void SetQueryProgress(IQueryProgress* progress) { g_progress = progress; }
IQueryProgress* QueryProgress() { return g_progress; }

TQueryProgressScope::TQueryProgressScope(IDbConnection& connection) {
    if (t_depth++ > 0) return;
    t_cancelled = false;
    m_progress = onProgramThread() ? g_progress : nullptr;
    if (!m_progress) return;
    m_progress->Begin();
    Watch(connection);
}

void TQueryProgressScope::Watch(IDbConnection& connection) {
    if (!m_progress) return;
    IQueryProgress* progress = m_progress;
    connection.SetCancelCheck([progress] {
        if (!t_cancelled) t_cancelled = progress->Poll();
        return t_cancelled;
    });
    m_watched.push_back(&connection);
}

TQueryProgressScope::~TQueryProgressScope() {
    --t_depth;
    if (!m_progress) return;
    for (IDbConnection* c : m_watched) c->SetCancelCheck(nullptr);
    m_progress->End();
    if (t_depth == 0) t_cancelled = false;
}

bool QueryCancelled() { return t_cancelled; }
