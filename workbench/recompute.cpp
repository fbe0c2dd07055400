#include "workbench/recompute.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace demarre::workbench {

void Recompute::Request(Work work, bool inBackground) {
    const std::uint64_t number = ++latest_;
    waiting_.reset();  // superseded before it started
    if (!inBackground) {
        work()();
        shown_ = number;
    } else if (running_) {
        waiting_.emplace(number, std::move(work));
    } else {
        Start(number, std::move(work));
    }
    emit pendingChanged(Pending());
}

void Recompute::Start(std::uint64_t number, Work work) {
    running_ = true;
    auto* watcher = new QFutureWatcher<Show>(this);
    connect(watcher, &QFutureWatcher<Show>::finished, this, [this, watcher, number] {
        Show show = watcher->result();
        watcher->deleteLater();
        Finished(number, std::move(show));
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

void Recompute::Finished(std::uint64_t number, Show show) {
    running_ = false;
    if (number == latest_) {
        show();
        shown_ = number;
        emit pendingChanged(false);
    }
    if (waiting_) {
        auto [next, work] = std::move(*waiting_);
        waiting_.reset();
        Start(next, std::move(work));
    }
}

}  // namespace demarre::workbench
