#pragma once
// Works a tab's table out off the interface thread, so that a big one never
// freezes the window while it is typed into:
//
//   edit --Request(work)--> worker thread: work() --> show() on the interface thread
//
// The newest request wins. An older request's answer that arrives after a
// newer one was asked for is dropped, never shown; a request made while
// another is being worked out waits for it (the cores are not spent on
// answers no one will see), replacing any request that waited before it.
// A small table is worked out at once, on the interface thread, as before:
// it costs less than a thread's start and never flickers.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace demarre::workbench {

class Recompute : public QObject {
    Q_OBJECT
public:
    // What the work hands back: the step that shows its answer, run on the
    // interface thread only if no newer request was made meanwhile.
    using Show = std::function<void()>;
    // Runs on a worker thread: it may read only what it holds.
    using Work = std::function<Show()>;

    // A worker still running when this goes holds only its own copies: its
    // answer is dropped with it.
    explicit Recompute(QObject* parent = nullptr) : QObject(parent) {}

    // `inBackground` false: works `work` out now and shows it before
    // returning (any answer still being worked out is then stale).
    void Request(Work work, bool inBackground);

    // True while the newest request's answer is not shown yet.
    bool Pending() const { return shown_ != latest_; }
    // True when nothing is being worked out and nothing waits, not even a
    // stale request.
    bool Idle() const { return !running_ && !waiting_ && !Pending(); }

signals:
    // The newest answer is being worked out (true), or shown (false).
    void pendingChanged(bool pending);

private:
    void Start(std::uint64_t number, Work work);
    void Finished(std::uint64_t number, Show show);

    std::uint64_t latest_ = 0;  // the newest request's number
    std::uint64_t shown_ = 0;   // the number of the request whose answer shows
    bool running_ = false;
    std::optional<std::pair<std::uint64_t, Work>> waiting_;
};

}  // namespace demarre::workbench
