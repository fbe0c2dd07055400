// Where the window opens: at 659,255 where it fits, otherwise inside the
// screen's available area. The rule is checked on its own with a table of
// screens, and the real window on whatever screen this run was given (the
// test runs on a desktop-sized, a small and a doubly scaled offscreen screen).

#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "window_fixture.h"

using demarre::testing::Window;

class PlacementTest : public QObject {
    Q_OBJECT

private slots:
    void PlaceInside_data();
    void PlaceInside();
    void WindowOpensWhereItCanBeReached();
};

void PlacementTest::PlaceInside_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    // clang-format off
    QTest::newRow("desktop keeps the designed place") << QRect(0, 0, 1280, 1024)  << QPoint(659, 255);
    QTest::newRow("exactly fits")                     << QRect(0, 0, 957, 467)    << QPoint(659, 255);
    QTest::newRow("800 by 600 moves left")            << QRect(0, 0, 800, 600)    << QPoint(502, 255);
    QTest::newRow("scaled screen moves left and up")  << QRect(0, 0, 640, 400)    << QPoint(342, 188);
    QTest::newRow("panel on top and left")            << QRect(60, 300, 1220, 724)<< QPoint(659, 300);
    QTest::newRow("second screen to the right")       << QRect(1280, 0, 1024, 768)<< QPoint(1280, 255);
    QTest::newRow("smaller than the window")          << QRect(0, 0, 200, 100)    << QPoint(0, 0);
    QTest::newRow("no area known")                    << QRect()                  << QPoint(659, 255);
    // clang-format on
}

void PlacementTest::PlaceInside() {
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(demarre::PlaceInside(QRect(QPoint(659, 255), QSize(298, 212)), available), placed);
}

void PlacementTest::WindowOpensWhereItCanBeReached() {
    Window w;
    QVERIFY(w.Show());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect designed(QPoint(659, 255), w.form->frameGeometry().size());
    if (available.contains(designed))
        QCOMPARE(w.form->pos(), QPoint(659, 255));
    else
        QVERIFY2(available.contains(w.form->frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4 on a %5x%6 screen")
                                .arg(w.form->frameGeometry().x())
                                .arg(w.form->frameGeometry().y())
                                .arg(w.form->frameGeometry().width())
                                .arg(w.form->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
}

QTEST_MAIN(PlacementTest)
#include "placement_test.moc"
