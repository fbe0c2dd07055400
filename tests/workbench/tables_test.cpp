// The Sweep and Compare tabs: their tables follow every change, the sweep's
// table is the command line's CSV for the same values, shells are added,
// duplicated, moved and removed, and Copy and Export give what is shown.

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include "workbench_fixture.h"

using demarre::testing::Cells;
using demarre::testing::Workbench;

// Works a live window by clicks and keys, then checks its tables, labels and chart against the
// output of demarre-cli or against texts and counts written in the tests. Each test builds its own
// Workbench and shows it before typing, since key presses need an active window. The tests share
// the two temporary folders and the process-wide QSettings, which is emptied before each of them,
// so none depends on the order they run in. Where the command line is the reference, the fields
// that a test leaves alone must match the options it passes.
class TablesTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;
    QTemporaryDir files_;

    // Blocks until the program ends, for 30 seconds at most. A timeout or a non-zero exit aborts
    // the whole run through qFatal, so a caller can't compare a table with half an output.
    // Standard error is handed back only when `err` is given.
    static QString Cli(const QStringList& args, QString* err = nullptr) {
        QProcess cli;
        cli.start(DEMARRE_CLI_PATH, args);
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0) qFatal("demarre-cli failed");
        if (err) *err = QString::fromUtf8(cli.readAllStandardError());
        return QString::fromUtf8(cli.readAllStandardOutput());
    }
    // Tabs go by position: 1 is the sweep and 2 the comparison, so reordering the tabs breaks
    // these tests.
    static void ShowTab(Workbench& w, int index) {
        w.Find<QTabWidget>("tabs")->setCurrentIndex(index);
    }

private slots:
    // Qt Test calls this once, before the first test, so no window is built while QSettings still
    // points at the person's own configuration.
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    // Qt Test calls this before every test function. Without it, a setting stored by one test,
    // such as the table digits, would reach the next test's window.
    void init() { QSettings().clear(); }

    void TheSweepTableIsTheCommandLinesCsv();
    void TheSweepFollowsTheSettingsAndNamesABadValue();
    void ShellsAreAddedDuplicatedMovedAndRemoved();
    void CopyAndExportGiveWhatIsShown();
    void AVariedValueAtFaultIsMarkedWhereItIsTyped();
    void APasteOfAnyLengthIsKeptWhole();
    void AnEditElsewhereLeavesTheComparisonAlone();
    void PointsOutsideTheClassicRangesAreCountedOnTheTab();
    void PairedValuesGoValueByValueAsSweepZipPairsThem();
    void EveryTickLabelShowsWholeAtTheDefaultSize();
};

void TablesTest::TheSweepTableIsTheCommandLinesCsv() {
    Workbench w;
    QVERIFY(w.Show());
    ShowTab(w, 1);
    w.Enter("firstValues", "600:900:100");
    w.Enter("secondValues", "0,30");
    w.Enter("fixed_diameter", "75");
    auto* table = w.Find<QTableView>("sweepTable");
    const QStringList given = {"--diameter", "75", "--weight", "3.14", "--kfactor", "2400"};
    // One string comparison covers the header, the row order and every digit, because Cells reads
    // the exact text rather than the rounded display. The weight and K passed here are the
    // window's starting values; only the diameter was typed.
    QCOMPARE(Cells(table->model()), Cli(QStringList{"sweep"} << given << "--vary"
                                                             << "strike=600:900:100"
                                                             << "--vary"
                                                             << "angle=0,30"));
    // Four strikes (600, 700, 800, 900) times two angles make 8 rows.
    QCOMPARE(table->model()->rowCount(), 8);

    w.Click("wide");
    QCOMPARE(Cells(table->model()), Cli(QStringList{"sweep"} << given << "--vary"
                                                             << "strike=600:900:100"
                                                             << "--vary"
                                                             << "angle=0,30"
                                                             << "--wide"));
    // In the wide layout the angles become columns. Column 0 holds the strike, so column 1 is the
    // first angle.
    QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QString("angle_deg=0"));

    // A single varied quantity.
    w.Pick("secondVaried", "(none)");
    QCOMPARE(table->model()->rowCount(), 4);
    QVERIFY(!w.Edit("secondValues")->isEnabled());
}

void TablesTest::TheSweepFollowsTheSettingsAndNamesABadValue() {
    Workbench w;
    QVERIFY(w.Show());
    w.Pick("units", "I");  // on the Solve tab
    ShowTab(w, 1);
    auto* table = w.Find<QTableView>("sweepTable");
    QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QString("diameter_in"));
    w.Enter("fixed_weight", "3 kgs");
    // A value that can't be read empties the table, so no rows from the earlier, valid weight stay
    // beside the error.
    QCOMPARE(table->model()->rowCount(), 0);
    QCOMPARE(w.Text("sweepStatus"), QString("Weight: unknown unit 'kgs'"));
    QVERIFY(w.Edit("fixed_weight")->property("invalid").toBool());
    w.Enter("fixed_weight", "7");
    QVERIFY(!w.Edit("fixed_weight")->property("invalid").toBool());
    QVERIFY(table->model()->rowCount() > 0);
}

void TablesTest::ShellsAreAddedDuplicatedMovedAndRemoved() {
    Workbench w;
    QVERIFY(w.Show());
    ShowTab(w, 2);
    auto* shells = w.Find<QTableView>("shells")->model();
    auto* table = w.Find<QTableView>("compareTable")->model();
    QCOMPARE(shells->rowCount(), 2);
    QCOMPARE(table->columnCount(), 3);  // the strike, then a column per shell

    w.Click("addShell");
    QCOMPARE(shells->rowCount(), 3);
    QCOMPARE(table->headerData(3, Qt::Horizontal).toString(), QString("thickness_mm=Shell 3"));
    // A blank field shows the common value, and the shell's column equals the first's.
    QCOMPARE(shells->index(2, 1).data().toString(), QString("57"));
    QCOMPARE(table->index(0, 3).data(), table->index(0, 1).data());
    // Setting the model's data does what typing in the cell would. The shell now has a value of
    // its own in place of the common one, so its column must part from the first shell's, which it
    // equalled just above.
    QVERIFY(shells->setData(shells->index(2, 2), "6.28"));
    QVERIFY(table->index(0, 3).data().toDouble() > table->index(0, 1).data().toDouble());

    // No row is selected by the test: the buttons act on the current shell, which is the one just
    // added, and then the copy that duplicating made.
    w.Click("duplicateShell");
    QCOMPARE(shells->rowCount(), 4);
    QCOMPARE(shells->index(3, 0).data().toString(), QString("Shell 3 (copy)"));
    w.Click("moveShellUp");
    QCOMPARE(shells->index(2, 0).data().toString(), QString("Shell 3 (copy)"));
    QCOMPARE(table->headerData(3, Qt::Horizontal).toString(),
             QString("thickness_mm=Shell 3 (copy)"));
    w.Click("removeShell");
    QCOMPARE(shells->rowCount(), 3);
    QCOMPARE(table->columnCount(), 4);

    // The conditions: a fixed strike, the angle varied.
    w.Pick("comparedVaried", "Fixed strike");
    QCOMPARE(table->headerData(0, Qt::Horizontal).toString(), QString("angle_deg"));
    w.Enter("comparedValues", "0,30,60");
    QCOMPARE(table->rowCount(), 3);
    // A step of -5 can't lead from 0 up to 60, so the range is refused: the table empties and the
    // status names the angle.
    w.Enter("comparedValues", "0:60:-5");
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(w.Text("compareStatus").contains("angle"));
}

void TablesTest::CopyAndExportGiveWhatIsShown() {
    Workbench w;
    QVERIFY(w.Show());
    ShowTab(w, 2);
    auto* view = w.Find<QTableView>("compareTable");
    view->setFocus();
    // Selects the top left 2 × 2 cells. The view was given the focus first, so that Ctrl+C reaches
    // it.
    view->selectionModel()->select(
        QItemSelection(view->model()->index(0, 0), view->model()->index(1, 1)),
        QItemSelectionModel::Select);
    w.Press(Qt::Key_C, Qt::ControlModifier);
    // The table shows six significant digits; Copy takes every digit.
    const auto exact = [view](int row, int column) {
        return view->model()
            ->index(row, column)
            .data(demarre::workbench::kExactTextRole)
            .toString();
    };
    // Tabs part the columns and a newline ends every row, the last included. The headers are not
    // copied.
    const QString expected =
        exact(0, 0) + "\t" + exact(0, 1) + "\n" + exact(1, 0) + "\t" + exact(1, 1) + "\n";
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    // Guards the comparison below: if the exact text were as short as the display, the two could
    // agree without any rounding.
    QVERIFY(exact(0, 1).size() > 10);
    QCOMPARE(view->model()->index(0, 1).data().toString(),
             QString::number(exact(0, 1).toDouble(), 'g', 6));
    // The digits shown are a setting, kept for the next run.
    w.window->SetTableDigits(0);
    QCOMPARE(view->model()->index(0, 1).data().toString(), exact(0, 1));
    w.window->SetTableDigits(3);
    QCOMPARE(view->model()->index(0, 1).data().toString(),
             QString::number(exact(0, 1).toDouble(), 'g', 3));
    QCOMPARE(QSettings().value("tableDigits").toInt(), 3);
    w.window->SetTableDigits(6);

    const QString csv = files_.filePath("compare.csv");
    QVERIFY(w.window->ExportTo(csv));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the whole table, though four cells are still selected.
    QCOMPARE(QString::fromUtf8(file.readAll()), Cells(view->model()));
    for (const char* image : {"compare.png", "compare.svg"}) {
        QVERIFY(w.window->ExportTo(files_.filePath(image)));
        // The size only rules out an empty or stub image; what is drawn is not compared.
        QVERIFY(QFileInfo(files_.filePath(image)).size() > 1000);
    }
}

void TablesTest::AVariedValueAtFaultIsMarkedWhereItIsTyped() {
    Workbench w;
    QVERIFY(w.Show());
    ShowTab(w, 1);  // the strike and the angle varied
    // A weight where a speed is due. The strike also has a fixed field, so the mark must land on
    // the list that was typed in and not on that one.
    w.Enter("firstValues", "5 kg");
    QVERIFY(w.Edit("firstValues")->property("invalid").toBool());
    QVERIFY(!w.Edit("fixed_strike")->property("invalid").toBool());
    w.Enter("firstValues", "500:600:50");
    QVERIFY(!w.Edit("firstValues")->property("invalid").toBool());
}

void TablesTest::APasteOfAnyLengthIsKeptWhole() {
    Workbench w;
    QVERIFY(w.Show());
    ShowTab(w, 1);
    QStringList values;
    // Steps of 1/16 are exact in four decimals, so the values run from 500.0000 to 999.9375. At 8
    // characters each, with 7,999 commas, the list has 71,999 characters, past QLineEdit's default
    // limit of 32,767.
    for (int i = 0; i < 8000; ++i) values << QString::number(500 + i * 0.0625, 'f', 4);
    const QString list = values.join(',');  // more than 32,767 characters
    QVERIFY(list.size() > 40000);
    QGuiApplication::clipboard()->setText(list);
    QTest::mouseClick(w.Edit("firstValues"), Qt::LeftButton);
    // Selecting everything makes the paste replace the starting text; otherwise the field would
    // hold both.
    w.Press(Qt::Key_A, Qt::ControlModifier);
    w.Press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.Edit("firstValues")->text(), list);
}

void TablesTest::AnEditElsewhereLeavesTheComparisonAlone() {
    Workbench w;
    QVERIFY(w.Show());
    // The spies start after the window is shown, so evaluations made before then are not counted.
    // The SIGNAL string form looks the signal up at run time, as QAbstractItemModel, the type at
    // hand, doesn't declare it.
    QSignalSpy compared(w.Find<QTableView>("compareTable")->model(), SIGNAL(evaluated()));
    QSignalSpy swept(w.Find<QTableView>("sweepTable")->model(), SIGNAL(evaluated()));
    w.Enter("diameterValue", "75");  // on the Solve tab
    QCOMPARE(compared.count(), 0);
    QCOMPARE(swept.count(), 0);
    ShowTab(w, 2);
    w.Enter("comparedValues", "500:900:100");
    // "500:900:100" has 11 characters, and each one typed evaluates the comparison again,
    // half-written ranges included.
    QCOMPARE(compared.count(), 11);  // one per key
}

void TablesTest::PointsOutsideTheClassicRangesAreCountedOnTheTab() {
    Workbench w;
    QVERIFY(w.Show());
    ShowTab(w, 1);
    auto* sweepWarnings = w.Find<QLabel>("sweepWarnings");
    w.Enter("firstValues", "600:900:100");
    w.Enter("secondValues", "0,30");
    w.Enter("fixed_diameter", "75");
    QVERIFY(!sweepWarnings->isVisible());
    // 60° lies beyond the classic 45°, and some thicknesses beyond 300 mm:
    // counted as the command line counts them on standard error.
    w.Enter("secondValues", "0,30,60");
    QString err;
    Cli({"sweep", "--diameter", "75", "--weight", "3.14", "--kfactor", "2400", "--vary",
         "strike=600:900:100", "--vary", "angle=0,30,60"},
        &err);
    // Four strikes times three angles make 12 points. With 0 and 30 alone there was no warning, so
    // the 4 are the 60° points; one that is outside in both angle and thickness counts once.
    QCOMPARE(
        err,
        QString("demarre-cli sweep: warning: 4 of 12 points lie outside the classic ranges (angle, "
                "thickness): an extrapolation (see the warnings column)\n"));
    QVERIFY(sweepWarnings->isVisible());
    // Cuts the command's name from the front and the hint about the warnings column from the end,
    // leaving the sentence both share.
    QCOMPARE(sweepWarnings->text(), err.section(": warning: ", 1).section(" (see", 0, 0));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);  // a label, never a dialog
    w.Enter("secondValues", "0,30");
    QVERIFY(!sweepWarnings->isVisible());

    // A comparison counts every shell at every value as a point: the first
    // shell takes the common diameter, outside its range at every strike
    // (and too thin a plate at the slow ones), the second only at 1300 m/s.
    ShowTab(w, 2);
    auto* compareWarnings = w.Find<QLabel>("compareWarnings");
    w.Enter("comparedValues", "400:1200:100");
    QVERIFY(!compareWarnings->isVisible());
    w.Enter("comparedValues", "400:1300:100");
    w.Enter("commonDiameter", "250");
    QVERIFY(compareWarnings->isVisible());
    // Ten strikes times two shells make 20 points: the first shell is outside at all 10 and the
    // second at one, which gives 11. Back at 57, each shell is outside at 1300 alone, which gives
    // 2.
    QCOMPARE(compareWarnings->text(), QString("11 of 20 points lie outside the classic ranges "
                                              "(diameter, thickness, strike): an extrapolation"));
    w.Enter("commonDiameter", "57");
    QCOMPARE(compareWarnings->text(),
             QString("2 of 20 points lie outside the classic ranges (strike): an extrapolation"));
}

void TablesTest::PairedValuesGoValueByValueAsSweepZipPairsThem() {
    Workbench w;
    QVERIFY(w.Show());
    ShowTab(w, 1);
    auto* table = w.Find<QTableView>("sweepTable");
    w.Enter("firstValues", "600,800,900");
    QCOMPARE(table->model()->rowCount(), 9);  // crossed: 3 × 3
    w.Pick("sweepPairing", "P");
    // Paired values form no grid to spread over columns, so the wide layout is not on offer.
    QVERIFY(!w.Find<QCheckBox>("wide")->isEnabled());
    QCOMPARE(Cells(table->model()),
             Cli({"sweep", "--diameter", "57", "--weight", "3.14", "--kfactor", "2400", "--vary",
                  "strike=600,800,900", "--vary", "angle=0,30,45", "--zip"}));
    QCOMPARE(table->model()->rowCount(), 3);
    // Lists of unequal length cannot be paired: the tab says so.
    w.Enter("firstValues", "600,800");
    QCOMPARE(w.Text("sweepStatus"),
             QString("paired quantities need as many values each: strike has 2, angle 3"));
    // Equal lengths again, so that the study saved below has three rows to give back.
    w.Enter("firstValues", "600,800,900");

    // Kept in the study.
    const QString path = files_.filePath("paired.demarre.json");
    QVERIFY(w.window->SaveTo(path));
    Workbench again;
    QVERIFY(again.Show());
    // A new window starts crossed, so the pairing and the three rows read below must come from the
    // file.
    QVERIFY(again.window->Open(path));
    QCOMPARE(again.Text("sweepPairing"), QString("Paired (value by value)"));
    QCOMPARE(again.Find<QTableView>("sweepTable")->model()->rowCount(), 3);
}

// Qt Charts cuts a tick label with too little room to "1…": in feet per
// second (four-digit labels) the default window's sweep chart did.
void TablesTest::EveryTickLabelShowsWholeAtTheDefaultSize() {
    Workbench w;
    QVERIFY(w.Show());
    w.Pick("units", "Imperial");
    ShowTab(w, 1);
    auto* view = w.Find<QChartView>("sweepChart");
    // The chart gets its size only once events have run, so this waits for a plot area with some
    // width before measuring.
    QTRY_VERIFY(view->isVisible() && view->chart()->plotArea().width() > 0);
    const auto axes = view->chart()->axes(Qt::Horizontal);
    QCOMPARE(axes.size(), 1);
    auto* axis = qobject_cast<QValueAxis*>(axes.front());
    QVERIFY(axis);
    // Keeps the test meaningful: with shorter labels it would pass without trying the tight case.
    QVERIFY(axis->max() >= 1000);  // strike in ft/s: four-digit labels
    const QFontMetricsF metrics(axis->labelsFont());
    const int n = axis->tickCount();
    QVERIFY(n >= 2);
    // n ticks leave n - 1 gaps: a plot 600 wide with 7 ticks gives each label 100.
    const qreal room = view->chart()->plotArea().width() / (n - 1);
    for (int i = 0; i < n; ++i) {
        // The axis doesn't hand out its label texts, so each is rebuilt from its position: from
        // 1600 to 3200 with 5 ticks, i = 1 gives 2000.
        const QString label =
            QString::asprintf("%.6g", axis->min() + (axis->max() - axis->min()) * i / (n - 1));
        QVERIFY2(metrics.horizontalAdvance(label) < room,
                 qPrintable(label + " needs more room than a tick has"));
    }
}

QTEST_MAIN(TablesTest)
#include "tables_test.moc"
