// The one way the tabs work answers out off the interface thread: the
// newest request wins, an older job is told to stop, and nothing outlives
// the object that started it.

#include "workbench/recompute.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using demarre::engine::ReadWatch;
using demarre::workbench::Recompute;

namespace {

// A job that runs until it is told to stop (or for ten seconds, so that a
// fault fails the test instead of hanging it), then answers `answer`.
Recompute::WatchedWork UntilStopped(std::shared_ptr<std::atomic<int>> started,
                                    std::shared_ptr<std::atomic<bool>> sawStop, int* shown,
                                    int answer) {
    return [=](ReadWatch& watch) {
        ++*started;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!watch.Stopped() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *sawStop = watch.Stopped();
        return Recompute::Show([shown, answer] { *shown = answer; });
    };
}

}  // namespace

class RecomputeTest : public QObject {
    Q_OBJECT
private slots:
    void ANewerRequestStopsTheOlderJobAndOnlyItsAnswerShows() {
        Recompute recompute;
        auto started = std::make_shared<std::atomic<int>>(0);
        auto oldStopped = std::make_shared<std::atomic<bool>>(false);
        int shown = 0;
        recompute.Request(UntilStopped(started, oldStopped, &shown, 1), true);
        QTRY_COMPARE(started->load(), 1);
        QVERIFY(recompute.Watch() != nullptr);
        recompute.Request([&shown] { return Recompute::Show([&shown] { shown = 2; }); }, true);
        QTRY_VERIFY(recompute.Idle());
        QVERIFY(oldStopped->load());
        QCOMPARE(shown, 2);
        QVERIFY(recompute.Watch() == nullptr);
    }

    void StopEndsTheJobAndItsAnswerStillShows() {
        Recompute recompute;
        auto started = std::make_shared<std::atomic<int>>(0);
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        int shown = 0;
        recompute.Request(UntilStopped(started, stopped, &shown, 7), true);
        QTRY_COMPARE(started->load(), 1);
        recompute.Stop();
        QTRY_VERIFY(recompute.Idle());
        QVERIFY(stopped->load());
        QCOMPARE(shown, 7);
    }

    void GoingAwayStopsTheRunningJobAndWaitsForIt() {
        auto started = std::make_shared<std::atomic<int>>(0);
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        int shown = 0;
        QElapsedTimer took;
        {
            Recompute recompute;
            recompute.Request(UntilStopped(started, stopped, &shown, 3), true);
            QTRY_COMPARE(started->load(), 1);
            took.start();
        }
        // Gone: the job has ended (told to stop, not timed out), and its
        // answer was never shown.
        QVERIFY(stopped->load());
        QVERIFY(took.elapsed() < 5000);
        QCOMPARE(shown, 0);
    }

    void ASmallJobIsShownBeforeRequestReturns() {
        Recompute recompute;
        int shown = 0;
        recompute.Request([&shown] { return Recompute::Show([&shown] { shown = 5; }); }, false);
        QCOMPARE(shown, 5);
        QVERIFY(recompute.Idle());
    }
};

QTEST_MAIN(RecomputeTest)
#include "recompute_test.moc"
