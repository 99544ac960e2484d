#pragma once

#include "db/DbUrl.h"
#include "questionbank/SearchConditions.h"
#include "questionbank/SearchEngine.h"
#include "questionbank/SearchResult.h"

#include <QThread>
#include <atomic>

namespace korvo::questionbank {

// The search worker: runs a search off the user-interface thread on a connection of its own, opened
// from the same address as the shared one (a Qt SQL connection belongs to the thread that opened it).
// Results come back in batches through queued signals; the only state the threads share is the stop
// request.
class TSearchThread : public QThread
{
    Q_OBJECT
public:
    struct Request
    {
        db::DbUrl url;
        int courseId = 0;
        int startId = 0;     // the catalogue whose subtree is searched
        int userAccount = 0; // sub-catalogues this user may not view are left out
        SearchConditions conditions;
    };

    explicit TSearchThread(Request request, QObject* parent = nullptr);
    ~TSearchThread() override;

    void setPace(const SearchEngine::Pace& pace) { m_pace = pace; }

    // Asks the search to stop; it does at the next run of catalogues. Callable from any thread.
    void requestStop() { m_stop.store(true); }
    bool stopRequested() const { return m_stop.load(); }

Q_SIGNALS:
    void entering(const QString& path, int found);
    void found(const korvo::questionbank::SearchResults& batch);
    void failed(const QString& text);
    // Emitted last, before finished(): everything found has been reported.
    void done(int found, bool stopped);

protected:
    void run() override;

private:
    Request m_request;
    SearchEngine::Pace m_pace;
    std::atomic_bool m_stop{false};
};

} // namespace korvo::questionbank
