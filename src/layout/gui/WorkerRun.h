#pragma once

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <optional>
#include <utility>

namespace korvo::layout {

// Runs work that takes seconds (LibreOffice) in a thread of its own while the window keeps painting;
// returns its result or rethrows its exception. The work must not touch widgets or the connection.
template <typename Work> auto runInWorker(Work work) -> decltype(work())
{
    using Result = decltype(work());
    std::optional<Result> result;
    std::exception_ptr failure;
    QEventLoop loop;
    QThread* thread = QThread::create([&] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

} // namespace korvo::layout
