#pragma once
// What the program shows while a query opens for the user (the querying window). The program
// installs one IQueryProgress at start; the merge code brackets every query it opens for the
// user with a TQueryProgressScope, which tells the progress when the query begins and ends and
// lets the engine ask it now and then whether the user wants to stop. Without an installed
// progress nothing is shown and nothing stops; queries opened on other threads than the
// program's own show nothing either.

#include <functional>
#include <vector>

class IDbConnection;

class IQueryProgress {
public:
    virtual ~IQueryProgress() = default;
    virtual void Begin() = 0;
    // Called now and then while the query runs (also while a table loads); true when the user
    // asked to stop. The engine then ends the query with "中止しました".
    virtual bool Poll() = 0;
    // The query has opened or failed.
    virtual void End() = 0;
};

// The progress the program installed (none by default); not owned.
void SetQueryProgress(IQueryProgress* progress);
IQueryProgress* QueryProgress();

// Begin on construction, End on destruction; while it lives the connections it watches ask the
// progress through their cancel check. Scopes opened inside another do nothing of their own.
class TQueryProgressScope {
public:
    explicit TQueryProgressScope(IDbConnection& connection);
    ~TQueryProgressScope();
    TQueryProgressScope(const TQueryProgressScope&) = delete;
    TQueryProgressScope& operator=(const TQueryProgressScope&) = delete;

    // Another connection the query runs on (a temporary copy of a table).
    void Watch(IDbConnection& connection);

private:
    IQueryProgress* m_progress = nullptr;  // null for a scope inside another
    std::vector<IDbConnection*> m_watched;
};

// True while a query of the running scope was stopped by the user: a failure then is that stop,
// not a reason to try the query in another form.
bool QueryCancelled();
