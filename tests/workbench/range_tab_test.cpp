// The Range tab: its table and zone are what `demarre-cli range` and `zone`
// write for the same values, a saved study runs to the same table, a bad
// input is named and leaves no answer, and a switch of units keeps every
// answer's physical value.

#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QtCharts/QChartView>
#include <cmath>

#include "workbench_fixture.h"

using demarre::testing::Cells;
using demarre::testing::Workbench;

namespace {

// The 16-inch gun of the README, against a 12 in belt and a 6 in deck.
const QList<std::pair<const char*, QString>> kGun = {
    {"range_diameter", "16 in"},   {"range_weight", "2700 lb"},
    {"range_muzzle", "2500 ft/s"}, {"range_ranges", "10000:30000:5000"},
    {"range_kfactor", "2400"},     {"range_belt", "12 in"},
    {"range_deck", "6 in"},
};
const QStringList kGunOptions = {"--diameter",    "16 in",     "--weight",  "2700 lb",
                                 "--muzzle",      "2500 ft/s", "--drag",    "1938",
                                 "--range-units", "yd",        "--kfactor", "2400"};

}  // namespace

class RangeTabTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;
    QTemporaryDir files_;

    static QString Cli(const QStringList& args) {
        QProcess cli;
        cli.start(DEMARRE_CLI_PATH, args);
        if (!cli.waitForFinished(60000) || cli.exitCode() != 0)
            qFatal("demarre-cli failed: %s", cli.readAllStandardError().constData());
        return QString::fromUtf8(cli.readAllStandardOutput());
    }
    // The gun typed into the Range tab as a person types it.
    static void TypeGun(Workbench& w) {
        w.Find<QTabWidget>("tabs")->setCurrentIndex(4);
        w.Pick("range_range_units", "yd");
        w.Pick("range_drag", "1938");
        for (const auto& [field, text] : kGun) w.Enter(field, text);
        QVERIFY(w.WaitUntilIdle());
    }
    static QString Table(const Workbench& w) {
        return Cells(w.Find<QTableView>("rangeTable")->model());
    }

private slots:
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    void init() { QSettings().clear(); }

    // The table cell for cell, the zone word for word, and the study saved
    // from the tab run by the command line: one answer three ways.
    void TheTabAndAStudyGiveTheCommandLinesAnswers() {
        Workbench w;
        QVERIFY(w.Show());
        TypeGun(w);
        const QString table = Table(w);
        QCOMPARE(table, Cli(QStringList{"range"} + kGunOptions +
                            QStringList{"--ranges", "10000:30000:5000"}));
        QCOMPARE(w.Text("rangeZone") + "\n", Cli(QStringList{"zone"} + kGunOptions +
                                                 QStringList{"--belt", "12 in", "--deck", "6 in"}));
        QVERIFY(w.Text("rangeZone").startsWith("immune from "));
        // The chart is zone --plot's, titled with the verdict.
        QCOMPARE(w.Find<QChartView>("rangeChart")->chart()->title(), w.Text("rangeZone"));

        const QString path = files_.filePath("range.demarre.json");
        QVERIFY(w.window->SaveTo(path));
        QCOMPARE(Cli({"run", path, "--table", "range"}), table);
        QCOMPARE(Cli({"run", path, "--table", "zone"}), w.Text("rangeZone") + "\n");
        // And it opens again as typed.
        Workbench again(path);
        QVERIFY(again.Show());
        QVERIFY(again.WaitUntilIdle());
        QCOMPARE(again.Text("range_ranges"), QString("10000:30000:5000"));
        QCOMPARE(Table(again), table);
    }

    // A bad input names itself, marks its field and leaves no answer of the
    // inputs before it on screen.
    void ABadInputIsNamedAndClearsTheAnswer() {
        struct Case {
            const char* field;
            QString text;
            QString message;  // part of the status
            bool zoneToo;     // the zone cannot be worked out either
        };
        const Case cases[] = {
            {"range_ranges", "10000:60000:10000", "is past the maximum range", false},
            {"range_muzzle", "fast", "muzzle velocity: ", true},
            {"range_kfactor", "-1", "belt kfactor must be a positive number", true},
        };
        Workbench w;
        QVERIFY(w.Show());
        TypeGun(w);
        const QString good = Table(w);
        for (const Case& c : cases) {
            const QString was = w.Text(c.field);
            w.Enter(c.field, c.text);
            QVERIFY(w.WaitUntilIdle());
            QVERIFY2(w.Text("rangeStatus").contains(c.message), qPrintable(w.Text("rangeStatus")));
            QCOMPARE(w.Find<QTableView>("rangeTable")->model()->rowCount(), 0);
            QVERIFY(w.Edit(c.field)->property("invalid").toBool());
            QCOMPARE(w.Edit(c.field)->toolTip(), w.Text("rangeStatus"));
            if (c.zoneToo) {
                QVERIFY(w.Text("rangeZone").contains(c.message));
                QVERIFY(w.Find<QChartView>("rangeChart")->chart()->series().isEmpty());
            }
            w.Enter(c.field, was);
            QVERIFY(w.WaitUntilIdle());
            QCOMPARE(Table(w), good);
            QVERIFY(!w.Edit(c.field)->property("invalid").toBool());
        }
    }

    // Metric to imperial and back: the ranges keep their own unit, the
    // belt and deck are the same plates, the K the same K in its convention.
    void ASwitchOfUnitsKeepsThePhysicalAnswers() {
        Workbench w;
        QVERIFY(w.Show());
        TypeGun(w);
        const QString metricTable = Table(w), zone = w.Text("rangeZone");
        w.Pick("units", "Imperial");  // on the Solve tab
        QVERIFY(w.WaitUntilIdle());
        QCOMPARE(w.Text("rangeZone"), zone);
        const auto* metric = w.Find<QTableView>("rangeTable")->model();
        const QStringList before = metricTable.split('\n');
        QCOMPARE(metric->headerData(6, Qt::Horizontal).toString(), QString("deck_in"));
        QCOMPARE(metric->rowCount(), before.size() - 2);
        for (int r = 0; r < metric->rowCount(); ++r) {
            const QStringList was = before[r + 1].split(',');
            const auto cell = [&](int c) {
                return demarre::workbench::ExactText(metric->index(r, c)).toDouble();
            };
            // range, elevation, time and fall as they were; strike in ft/s, plates in inches.
            for (const int c : {0, 1, 2, 4}) QCOMPARE(cell(c), was[c].toDouble());
            const std::pair<int, double> scaled[] = {{3, 0.3048}, {5, 25.4}, {6, 25.4}};
            for (const auto& [c, factor] : scaled)
                QVERIFY2(std::abs(cell(c) * factor / was[c].toDouble() - 1) < 1e-9,
                         qPrintable(QString("row %1 column %2").arg(r).arg(c)));
        }
        w.Pick("units", "Metric");
        QVERIFY(w.WaitUntilIdle());
        QCOMPARE(Table(w), metricTable);
        QCOMPARE(w.Text("range_kfactor"), QString("2400"));
    }
};

QTEST_MAIN(RangeTabTest)
#include "range_tab_test.moc"
