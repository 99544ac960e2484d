/*
 * Runs one search inside the worker thread. run() opens a private connection, loads the scope and
 * runs SearchEngine against the shared stop flag. SignalSink forwards the engine's reports as
 * queued signals of the thread object. done() is emitted at the end of run() in every case, after
 * any failure report.
 */
#include "questionbank/SearchThread.h"

#include "db/Database.h"
#include "questionbank/SearchSink.h"

namespace korvo::questionbank {
namespace {

// Passes the engine's reports on as signals of the thread object (queued to its receivers).
class SignalSink final : public SearchSink
{
public:
    explicit SignalSink(TSearchThread& thread) : m_thread(thread) {}
    void entering(const QString& path, int found) override { Q_EMIT m_thread.entering(path, found); }
    void found(const SearchResults& batch) override { Q_EMIT m_thread.found(batch); }
    void failed(const QString& text) override { Q_EMIT m_thread.failed(text); }

private:
    TSearchThread& m_thread;
};

QString connectionName()
{
    // The atomic counter gives every worker a distinct connection name (korvo-search-1,
    // korvo-search-2, …), even when workers start from different threads.
    static std::atomic_int next{0};
    return QStringLiteral("korvo-search-%1").arg(++next);
}

} // namespace

TSearchThread::TSearchThread(Request request, QObject* parent)
    : QThread(parent), m_request(std::move(request))
{
    // The function-local static registers SearchResults once, so the queued found() signal can
    // carry it between threads.
    static const bool registered = [] {
        qRegisterMetaType<SearchResults>("korvo::questionbank::SearchResults");
        return true;
    }();
    Q_UNUSED(registered);
}

TSearchThread::~TSearchThread()
{
    // The destructor asks the search to stop and blocks until run() returns.
    requestStop();
    wait();
}

void TSearchThread::run()
{
    SignalSink sink(*this);
    SearchEngine::Outcome outcome;
    try {
        db::Database db(m_request.url, connectionName());
        const SearchScope scope =
            SearchScope::load(db, m_request.courseId, m_request.startId, m_request.userAccount);
        SearchEngine engine(db, m_request.courseId);
        engine.setPace(m_pace);
        outcome = engine.run(scope, m_request.conditions, sink, m_stop);
    } catch (const db::DbError& e) {
        const QString driver = e.sqlError().databaseText().trimmed();
        sink.failed(driver.isEmpty() ? QString::fromStdString(e.what()) : driver);
    }
    // After an exception, outcome stays default-constructed. stopped also covers a stop requested
    // after the engine returned.
    Q_EMIT done(outcome.found, outcome.stopped || m_stop.load());
}

} // namespace korvo::questionbank
