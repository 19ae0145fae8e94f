#include "merge/QueryProgress.h"

#include "merge/DBEngine.h"

namespace {

IQueryProgress* g_progress = nullptr;
int g_depth = 0;          // scopes alive
bool g_cancelled = false;  // the outermost scope's query was stopped

}  // namespace

void SetQueryProgress(IQueryProgress* progress) { g_progress = progress; }
IQueryProgress* QueryProgress() { return g_progress; }

TQueryProgressScope::TQueryProgressScope(IDbConnection& connection) {
    if (g_depth++ > 0) return;
    g_cancelled = false;
    m_progress = g_progress;
    if (!m_progress) return;
    m_progress->Begin();
    Watch(connection);
}

void TQueryProgressScope::Watch(IDbConnection& connection) {
    if (!m_progress) return;
    IQueryProgress* progress = m_progress;
    connection.SetCancelCheck([progress] {
        if (!g_cancelled) g_cancelled = progress->Poll();
        return g_cancelled;
    });
    m_watched.push_back(&connection);
}

TQueryProgressScope::~TQueryProgressScope() {
    --g_depth;
    if (!m_progress) return;
    for (IDbConnection* c : m_watched) c->SetCancelCheck(nullptr);
    m_progress->End();
    if (g_depth == 0) g_cancelled = false;
}

bool QueryCancelled() { return g_cancelled; }
