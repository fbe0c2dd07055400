#pragma once
// Works a tab's answer out off the interface thread, so that a big table or
// a big file never freezes the window:
//
//   edit --Request(work)--> worker thread: work(watch) --> show() on the interface thread
//
// The newest request wins. An older request's answer that arrives after a
// newer one was asked for is dropped, never shown. A request made while
// another is being worked out asks that one to stop (through its watch) and
// waits for it, so the cores are not spent on answers no one will see; it
// replaces any request that waited before it. A small job is worked out at
// once, on the interface thread: it costs less than a thread's start and
// never flickers.
//
// The watch is also how a long job shows its progress and how the window's
// Cancel button stops it; a job that never looks at it simply runs to its end.

#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/io/read_watch.h"

namespace demarre::workbench {

class Recompute : public QObject {
    Q_OBJECT
public:
    // What the work hands back: the step that shows its answer, run on the
    // interface thread only if no newer request was made meanwhile.
    using Show = std::function<void()>;
    // Runs on a worker thread: it may read only what it holds, and the watch.
    using WatchedWork = std::function<Show(engine::ReadWatch& watch)>;
    using Work = std::function<Show()>;

    explicit Recompute(QObject* parent = nullptr);
    // Asks the job being worked out to stop and waits for it: a job that
    // watches its stop flag ends within one of its steps.
    ~Recompute() override;

    // `inBackground` false: works `work` out now and shows it before
    // returning (any answer still being worked out is then stale).
    void Request(WatchedWork work, bool inBackground);
    void Request(Work work, bool inBackground);

    // Asks the newest request's job to stop. Its answer is still shown: the
    // job says in it that it stopped.
    void Stop();

    // The newest request's watch while its answer is not shown yet, else
    // null: how far its job has come.
    const engine::ReadWatch* Watch() const { return Pending() ? latestWatch_.get() : nullptr; }

    // True while the newest request's answer is not shown yet.
    bool Pending() const { return shown_ != latest_; }
    // True when nothing is being worked out and nothing waits, not even a
    // stale request.
    bool Idle() const { return !running_ && !waiting_ && !Pending(); }

signals:
    // The newest answer is being worked out (true), or shown (false).
    void pendingChanged(bool pending);

private:
    struct Job {
        std::uint64_t number;
        WatchedWork work;
        std::shared_ptr<engine::ReadWatch> watch;
    };
    void Start(Job job);
    void Finished(std::uint64_t number, Show show);

    QThreadPool pool_;          // one thread: a stopped job ends before the next starts
    std::uint64_t latest_ = 0;  // the newest request's number
    std::uint64_t shown_ = 0;   // the number of the request whose answer shows
    std::shared_ptr<engine::ReadWatch> latestWatch_;   // the newest request's
    std::shared_ptr<engine::ReadWatch> runningWatch_;  // the running job's
    bool running_ = false;
    std::optional<Job> waiting_;
};

}  // namespace demarre::workbench
