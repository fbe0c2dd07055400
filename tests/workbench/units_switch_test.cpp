// The Units selector changes how every value is written, never what it is:
// each tab's answers are the same physical numbers before and after a switch,
// both ways, and the values come back as typed.

#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <cmath>

#include "engine/core/k_convention.h"
#include "engine/core/units.h"
#include "workbench/fit_tab.h"
#include "workbench/solve_model.h"
#include "workbench_fixture.h"

using demarre::testing::Cells;
using demarre::testing::Workbench;

namespace {

// A table's cells in SI, from the units its column headers name
// ("strike_ft_s", "thickness_in=57 mm AP"), and K as a metric K
// ("kfactor_imperial"); text cells as they are.
QStringList SiCells(const QString& csv) {
    QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return {};
    std::vector<double> factors;
    for (QString header : lines.takeFirst().split(',')) {
        header = header.section('=', 0, 0);
        const auto unit = demarre::engine::UnitByColumnSuffix(header.section('_', 1).toStdString());
        const auto k = demarre::engine::UnitSystemByName(header.section('_', 1).toStdString());
        factors.push_back(
            unit ? static_cast<double>(demarre::engine::Info(*unit).inBase)
            : header.startsWith("kfactor_") && k
                ? static_cast<double>(demarre::engine::KConversionFactor(
                      *k, demarre::engine::UnitSystem::metric, demarre::engine::Exponents{}))
                : 1.0);
    }
    QStringList cells;
    for (const QString& line : lines) {
        const QStringList row = line.split(',');
        for (int c = 0; c < row.size(); ++c) {
            bool number = false;
            const double value = row[c].toDouble(&number);
            // Eleven digits: far past any display, short of the last bits
            // that a conversion may move.
            cells << (number ? QString::number(value * factors[c], 'g', 11) : row[c]);
        }
    }
    return cells;
}

void ShowTab(Workbench& w, int index) { w.Find<QTabWidget>("tabs")->setCurrentIndex(index); }

struct CliRun {
    QString out, err;
};

CliRun Cli(const QStringList& args) {
    QProcess cli;
    cli.start(DEMARRE_CLI_PATH, args);
    if (!cli.waitForFinished(30000)) qFatal("demarre-cli did not finish");
    return {QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// The warnings a command printed on standard error, without its prefix.
QString Warnings(const QString& err) {
    QStringList lines;
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
        lines << line.section(": warning: ", 1);
    return lines.join('\n');
}

// The text of the label that names `field`.
QString LabelOf(Workbench& w, const char* field) {
    for (QLabel* label : w.window->findChildren<QLabel*>())
        if (label->buddy() == w.Find(field)) return label->text();
    qFatal("nothing names %s", field);
}

}  // namespace

class UnitsSwitchTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;
    QTemporaryDir files_;

private slots:
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    void init() { QSettings().clear(); }

    void EveryTabAnswersTheSameBeforeAndAfterASwitch_data();
    void EveryTabAnswersTheSameBeforeAndAfterASwitch();
    void ARoundTripGivesBackTheValueTyped();
    void KFollowsTheUnitsUnlessSetApart();
};

void UnitsSwitchTest::EveryTabAnswersTheSameBeforeAndAfterASwitch_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("kConvention");  // as picked: K follows the units, or is set apart
    QTest::newRow("metric, imperial, metric; metric K") << "M"
                                                        << "I"
                                                        << "Metric";
    QTest::newRow("imperial, metric, imperial; metric K") << "I"
                                                          << "M"
                                                          << "Metric";
    QTest::newRow("metric, imperial, metric; K follows") << "M"
                                                         << "I"
                                                         << "Follows";
    QTest::newRow("imperial, metric, imperial; K follows") << "I"
                                                           << "M"
                                                           << "Follows";
}

void UnitsSwitchTest::EveryTabAnswersTheSameBeforeAndAfterASwitch() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, kConvention);
    // A fit's file with bare columns: read in the units chosen for it,
    // whatever the study's.
    const QString shots = files_.filePath("bare.csv");
    QFile file(shots);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "diameter,weight,angle,thickness,strike\n37,0.68,0,40,748.8\n47,1.5,30,50,766.9\n"
        "57,3.14,0,80,853\n75,6.8,30,80,790\n88,10.2,0,120,830\n");
    file.close();

    Workbench w;
    QVERIFY(w.Show());
    w.Pick("kConvention", kConvention);
    w.Pick("units", first);
    // Values typed on every tab in the first system: ranges, lists, fixed
    // values, shells with their own diameters, weights and K.
    ShowTab(w, 1);
    w.Enter("firstValues", first == "M" ? "500:1000:50" : "1600:3300:100");
    w.Enter("fixed_diameter", first == "M" ? "75" : "3");
    w.Enter("fixed_weight", first == "M" ? "6.8" : "15");
    ShowTab(w, 2);
    w.Enter("commonDiameter", first == "M" ? "57" : "2.25");
    w.Enter("commonWeight", first == "M" ? "3.14" : "7");
    w.Enter("comparedValues", first == "M" ? "400:900:100" : "1300:3000:300");
    ShowTab(w, 3);
    w.window->findChild<demarre::workbench::FitTab*>()->OpenCsv(shots);
    QVERIFY(w.FitSettled());
    ShowTab(w, 0);

    const auto answers = [&w, &kConvention] {
        QStringList all;
        if (!w.FitSettled()) return QStringList{"the fit was still being read"};
        const auto* solve = w.window->findChild<demarre::workbench::SolveModel*>();
        const demarre::engine::Unit unit = w.window->GetStudy()->Study().solve.rows[5].unit;
        all << w.Result().section(' ', 0, 0)  // the quantity solved
            << QString::number(
                   solve->View().answer * static_cast<double>(demarre::engine::Info(unit).inBase),
                   'g', 11);
        all << SiCells(Cells(w.Find<QTableView>("sweepTable")->model()));
        all << SiCells(Cells(w.Find<QTableView>("compareTable")->model()));
        all << SiCells(Cells(w.Find<QTableView>("residualTable")->model()));
        // A fitted K is in the convention in force: when that follows the
        // units, its lines are the one part of the report that changes.
        QString report = w.Find<QPlainTextEdit>("fitResults")->toPlainText();
        if (kConvention == "Follows") report = report.section('\n', 2);
        all << report;
        return all;
    };
    const QStringList before = answers();
    QVERIFY(before.size() > 100);

    w.Pick("units", second);
    QCOMPARE(answers(), before);
    w.Pick("units", first);
    QCOMPARE(answers(), before);
}

void UnitsSwitchTest::ARoundTripGivesBackTheValueTyped() {
    Workbench w;
    QVERIFY(w.Show());
    w.Enter("diameterValue", "273.283966985694");
    w.Pick("diameterUnit", "in");
    w.Pick("diameterUnit", "mm");
    QCOMPARE(w.Text("diameterValue"), QString("273.283966985694"));
    w.Pick("units", "I");
    w.Pick("units", "M");
    QCOMPARE(w.Text("diameterValue"), QString("273.283966985694"));
    QCOMPARE(w.Text("weightValue"), QString("3.14"));

    ShowTab(w, 1);
    w.Enter("firstValues", "500:1000:50");
    w.Pick("units", "I");
    QCOMPARE(w.Text("firstValues"),
             QString("1640.4199475065616:3280.839895013123:164.04199475065616"));
    w.Pick("units", "M");
    QCOMPARE(w.Text("firstValues"), QString("500:1000:50"));
}

void UnitsSwitchTest::KFollowsTheUnitsUnlessSetApart() {
    Workbench w;
    QVERIFY(w.Show());
    QCOMPARE(w.Text("kConvention"), QString("Follows the units (metric K)"));
    QCOMPARE(w.Text("kfactorUnit"), QString("metric K"));

    // The K moves to the imperial convention with the units, so the answer
    // stays the same physical answer.
    w.Pick("units", "I");
    QCOMPARE(w.Text("kConvention"), QString("Follows the units (imperial K)"));
    QCOMPARE(w.Text("kfactorUnit"), QString("imperial K"));
    QCOMPARE(w.Text("kfactorValue").left(8), QString("1602.774"));  // 0.6678225 per metric K
    QCOMPARE(w.Result(), QString("strike 3195 ft/s"));

    // Five values typed under Imperial answer as the command line answers
    // them under --units imperial, K and its plausibility warning included.
    w.Click("thicknessSolveFor");
    const QStringList given = {"--diameter", "3",  "--weight",  "15",
                               "--angle",    "30", "--kfactor", "2400"};
    w.Enter("diameterValue", "3");
    w.Enter("weightValue", "15");
    w.Enter("angleValue", "30");
    w.Enter("kfactorValue", "2400");
    w.Enter("strikeValue", "2000");
    CliRun cli = Cli(QStringList{"solve", "--units", "imperial", "--strike", "2000"} + given);
    QCOMPARE(w.Result() + "\n", cli.out);
    QVERIFY(cli.err.contains("plausible range 1335.65 to 2003.47 of an imperial K"));
    QCOMPARE(w.Text("warnings"), Warnings(cli.err));

    // Solved for, K names its convention as the command line does.
    w.Click("kfactorSolveFor");
    w.Enter("thicknessValue", "4");
    cli = Cli(QStringList{"solve", "--units", "imperial", "--strike", "2000", "--thickness", "4"} +
              given.mid(0, 6));
    QCOMPARE(w.Result() + "\n", cli.out);
    QVERIFY(w.Result().endsWith("(imperial K: in, lb, ft/s)"));

    // So does every other place a K shows.
    ShowTab(w, 1);
    QCOMPARE(LabelOf(w, "fixed_kfactor"), QString("K factor (imperial K):"));
    QVERIFY(Cells(w.Find<QTableView>("sweepTable")->model()).contains(",kfactor_imperial,"));
    ShowTab(w, 2);
    QCOMPARE(LabelOf(w, "commonKFactor"), QString("K factor (imperial K):"));
    QCOMPARE(w.Find<QTableView>("shells")->model()->headerData(3, Qt::Horizontal).toString(),
             QString("K factor (imperial K)"));
    ShowTab(w, 0);

    // Set apart, K keeps both its convention and its number through a switch.
    w.Click("thicknessSolveFor");
    w.Enter("kfactorValue", "2400");
    w.Pick("kConvention", "Imperial");
    w.Pick("units", "M");
    QCOMPARE(w.Text("kConvention"), QString("Imperial (in, lb, ft/s)"));
    QCOMPARE(w.Text("kfactorUnit"), QString("imperial K"));
    QCOMPARE(w.Text("kfactorValue"), QString("2400"));
    ShowTab(w, 2);
    QCOMPARE(LabelOf(w, "commonKFactor"), QString("K factor (imperial K):"));
}

QTEST_MAIN(UnitsSwitchTest)
#include "units_switch_test.moc"
