// Big tables are worked out off the interface thread: the window answers
// while they are, a note says so, and only the newest edit's table is ever
// shown.

#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>

#include "workbench/compare_tab.h"
#include "workbench_fixture.h"

using demarre::testing::Workbench;

namespace {

// 100,000 strikes, and the ten shells of `TenShells`: a million cells.
const QString kManyStrikes = "500:999.995:0.005";

// The two shells a study starts with and eight more, pasted.
void TenShells(Workbench& w) {
    QString rows;
    for (int i = 0; i < 8; ++i)
        rows += QString("S%1\t%2\t%3\t2400\n").arg(i).arg(40 + i * 5).arg(2 + i);
    QGuiApplication::clipboard()->setText(rows);
    QVERIFY(w.window->findChild<demarre::workbench::CompareTab*>()->PasteShells());
    QVERIFY(w.WaitUntilIdle());
}

// The longest the event loop went unanswered while `during` ran and the
// tabs became idle, in milliseconds.
qint64 LongestStall(Workbench& w, const std::function<void()>& during) {
    qint64 longest = 0;
    QElapsedTimer since;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, since.restart()); });
    since.start();
    ticker.start(5);
    during();
    longest = std::max(longest, since.elapsed());
    if (!w.WaitUntilIdle()) qFatal("the tabs never became idle");
    return longest;
}

}  // namespace

class HeavyTablesTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    void init() { QSettings().clear(); }

    void AMillionCellComparisonLeavesTheWindowAnswering();
    void AStaleComparisonNeverOverwritesANewerOne();
    void TheSweepWorksABigGridOutTheSameWay();
};

#ifndef DEMARRE_STALL_LIMIT_MS
#define DEMARRE_STALL_LIMIT_MS 1500
#endif
// The longest the window may stand still while a big table is worked out.
constexpr qint64 kStallLimitMs = DEMARRE_STALL_LIMIT_MS;

void HeavyTablesTest::AMillionCellComparisonLeavesTheWindowAnswering() {
    Workbench w;
    QVERIFY(w.Show());
    w.Find<QTabWidget>("tabs")->setCurrentIndex(2);
    TenShells(w);
    auto* table = w.Find<QTableView>("compareTable")->model();
    auto* computing = w.Find<QLabel>("compareComputing");
    QCOMPARE(table->columnCount(), 11);  // the strike, and a column per shell
    const int before = table->rowCount();
    QVERIFY(!computing->isVisible());

    const qint64 stall = LongestStall(w, [&] {
        w.Edit("comparedValues")->setText(kManyStrikes);
        // Still the table before, with a note that the new one is coming.
        QCOMPARE(table->rowCount(), before);
        QVERIFY(computing->isVisible());
        // Export waits for it rather than writing the old one.
        QVERIFY(!w.window->findChild<demarre::workbench::CompareTab*>()
                     ->Export(QDir::temp().filePath("never.csv"))
                     .isEmpty());
    });
    QCOMPARE(table->rowCount(), 100000);
    QVERIFY(!computing->isVisible());
    // The whole computation took seconds; the window never waited near that
    // long (it did, for several seconds, when the chart drew every point).
    QVERIFY2(stall < kStallLimitMs, qPrintable(QString("the window stalled %1 ms").arg(stall)));
    // A line of 100,000 points is drawn by its envelope, ends included.
    const auto series = w.Find<QChartView>("compareChart")->chart()->series();
    QCOMPARE(series.size(), 10);
    for (QAbstractSeries* s : series) {
        const QList<QPointF> points = static_cast<QXYSeries*>(s)->points();
        QVERIFY(points.size() <= 2000);
        QCOMPARE(points.front().x(), 500.0);
        QCOMPARE(points.back().x(), 999.995);
    }

    // An edit of a shell is worked out again, in the background too.
    const qint64 again = LongestStall(w, [&] { w.Edit("commonWeight")->setText("3.5"); });
    QVERIFY2(again < kStallLimitMs, qPrintable(QString("the window stalled %1 ms").arg(again)));
}

void HeavyTablesTest::AStaleComparisonNeverOverwritesANewerOne() {
    Workbench w;
    QVERIFY(w.Show());
    w.Find<QTabWidget>("tabs")->setCurrentIndex(2);
    TenShells(w);
    auto* table = w.Find<QTableView>("compareTable")->model();
    QSignalSpy shown(table, SIGNAL(evaluated()));

    // A big table, then a small one worked out at once: the big one, done
    // later, is dropped.
    w.Edit("comparedValues")->setText(kManyStrikes);
    w.Edit("comparedValues")->setText("500,600");
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(w.WaitUntilIdle());
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(shown.count(), 1);

    // Three big ones in a row: only the last is shown, the one between never
    // even starts.
    shown.clear();
    w.Edit("comparedValues")->setText(kManyStrikes);
    w.Edit("comparedValues")->setText("400:899.995:0.005");
    w.Edit("comparedValues")->setText("300:799.995:0.005");
    QVERIFY(w.WaitUntilIdle());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(table->rowCount(), 100000);
    QCOMPARE(table->index(0, 0).data().toString(), QString("300"));
}

void HeavyTablesTest::TheSweepWorksABigGridOutTheSameWay() {
    Workbench w;
    QVERIFY(w.Show());
    w.Find<QTabWidget>("tabs")->setCurrentIndex(1);
    auto* table = w.Find<QTableView>("sweepTable")->model();
    auto* computing = w.Find<QLabel>("sweepComputing");
    QSignalSpy shown(table, SIGNAL(evaluated()));
    // 5,000 strikes at three angles: 15,000 points.
    w.Edit("firstValues")->setText("500:999.9:0.1");
    QVERIFY(computing->isVisible());
    w.Edit("firstValues")->setText("500.0:999.9:0.1");  // a newer edit, the same grid
    QVERIFY(w.WaitUntilIdle());
    QVERIFY(!computing->isVisible());
    QCOMPARE(table->rowCount(), 15000);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(w.Text("sweepStatus"), QString("15000 row(s)"));
    // A small grid after a big one: the small one stays.
    w.Edit("firstValues")->setText("500:999.8:0.1");
    w.Edit("firstValues")->setText("600,700");
    QCOMPARE(table->rowCount(), 6);
    QVERIFY(w.WaitUntilIdle());
    QCOMPARE(table->rowCount(), 6);
}

QTEST_MAIN(HeavyTablesTest)
#include "heavy_tables_test.moc"
