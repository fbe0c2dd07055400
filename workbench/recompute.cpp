#include "workbench/recompute.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace demarre::workbench {

Recompute::Recompute(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

Recompute::~Recompute() {
    if (runningWatch_) runningWatch_->stop = true;
    pool_.waitForDone();
}

void Recompute::Request(Work work, bool inBackground) {
    Request(WatchedWork([work = std::move(work)](engine::ReadWatch&) { return work(); }),
            inBackground);
}

void Recompute::Request(WatchedWork work, bool inBackground) {
    Job job{++latest_, std::move(work), std::make_shared<engine::ReadWatch>()};
    latestWatch_ = job.watch;
    waiting_.reset();  // superseded before it started
    if (!inBackground) {
        if (runningWatch_) runningWatch_->stop = true;
        job.work (*job.watch)();
        shown_ = job.number;
    } else if (running_) {
        runningWatch_->stop = true;
        waiting_.emplace(std::move(job));
    } else {
        Start(std::move(job));
    }
    emit pendingChanged(Pending());
}

void Recompute::Stop() {
    if (Pending()) latestWatch_->stop = true;
}

void Recompute::Start(Job job) {
    running_ = true;
    runningWatch_ = job.watch;
    auto* watcher = new QFutureWatcher<Show>(this);
    const std::uint64_t number = job.number;
    connect(watcher, &QFutureWatcher<Show>::finished, this, [this, watcher, number] {
        Show show = watcher->result();
        watcher->deleteLater();
        Finished(number, std::move(show));
    });
    watcher->setFuture(QtConcurrent::run(
        &pool_,
        [work = std::move(job.work), watch = std::move(job.watch)] { return work(*watch); }));
}

void Recompute::Finished(std::uint64_t number, Show show) {
    running_ = false;
    runningWatch_.reset();
    if (number == latest_) {
        show();
        shown_ = number;
        emit pendingChanged(false);
    }
    if (waiting_) {
        Job next = std::move(*waiting_);
        waiting_.reset();
        Start(std::move(next));
    }
}

}  // namespace demarre::workbench
