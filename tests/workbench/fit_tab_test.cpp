// The Fit tab: a CSV file read and fitted as `demarre-cli fit` does it (the
// report, the residual table, the skipped rows, byte for byte), the fit
// following the free exponents and the settings, outliers marked in words
// as well as shade, a bad file refused without losing the fit shown, a
// dropped file, export and copy, and the fit kept in a saved study.

#include "workbench/fit_tab.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <cmath>
#include <string>

#include "tests/support/scratch_dir.h"
#include "workbench/chart_panel.h"
#include "workbench_fixture.h"

using demarre::testing::AnswerNextBox;
using demarre::testing::Cells;
using demarre::testing::SeenBox;
using demarre::testing::Workbench;

namespace {

// The tests that read this file count on its twelve usable rows: the status line and the chart's
// first series are both checked against 12.
const QString kShots = DEMARRE_EXAMPLES "/illustrative-shots.csv";

// The status starts at -1, so a default-made value is not taken for a run that ended with exit
// code 0.
struct CliRun {
    int status = -1;
    QString out, err;
};

// Blocks until the program ends. A program that fails to start or runs past 30 seconds aborts the
// whole test run, since QVERIFY cannot be used in a function that returns a value. A non-zero exit
// code is not fatal here; it is handed back in `status` for the caller to check.
CliRun Cli(const QStringList& args) {
    QProcess cli;
    cli.start(DEMARRE_CLI_PATH, args);
    if (!cli.waitForFinished(30000)) qFatal("demarre-cli did not finish");
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// Opened without the text flag, so line ends come through as they are on disk and a comparison
// notices a difference in them.
QString Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// A short write is fatal as well as a failed open. Empty `bytes` is allowed: it leaves a file of
// length zero, which the "empty file" row needs.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A fit's file of some megabytes: `rows` shots of three shells on the
// relation, a little off it, so that reading it takes a while.
std::string LargeShots(int rows) {
    std::string csv = "diameter_mm,weight_kg,angle_deg,thickness_mm,strike_m_s\n";
    csv.reserve(static_cast<std::size_t>(rows) * 40);
    for (int i = 0; i < rows; ++i) {
        // Diameter and weight both go by i % 3, which keeps them paired as three shells: 57 mm
        // with 3 kg, 66 with 4.5, 75 with 6. The angle runs through 0, 10, 20 and 30 degrees, so
        // the cosine below stays well above zero, and the thickness runs from 20 to 116 mm.
        const double d = 57 + 9 * (i % 3), m = 3 + 1.5 * (i % 3), angle = 10 * (i % 4),
                     b = 20 + i % 97;
        // The last factor lifts the strike by 0 to 0.6%, so the fit has residuals to report. Row 0
        // has d = 57, m = 3, b = 20, no angle and no lift, which gives about 295 m/s.
        const double v = 2400 * std::pow(d / 100, 0.75) * std::pow(b / 100, 0.7) /
                         std::pow(m, 0.5) / std::cos(angle * M_PI / 180) * (1 + 0.001 * (i % 7));
        csv += std::to_string(d) + "," + std::to_string(m) + "," + std::to_string(angle) + "," +
               std::to_string(b) + "," + std::to_string(v) + "\n";
    }
    return csv;
}

}  // namespace

// Each test builds its own Workbench, so windows share no state; what carries over between tests
// is the files in `files_`. Where the command line gives the same output, it serves as the
// expected value in place of numbers written here.
class FitTabTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;
    // Lives as long as the test object, so files outlast the test that wrote them. Two tests write
    // residuals.csv here, and each reads it back only after writing it anew.
    QTemporaryDir files_;

    QString File(const QString& name) const { return files_.filePath(name); }
    // Has a side effect: it brings the Fit page to the front, and some tests call it for that
    // alone. A test that checks which page is shown must use findChild instead.
    static demarre::workbench::FitTab* Tab(Workbench& w) {
        // Each tab sits in a scroll area: the page to show is the one holding it.
        auto* tab = w.window->findChild<demarre::workbench::FitTab*>();
        auto* tabs = w.Find<QTabWidget>("tabs");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(tab)) tabs->setCurrentIndex(i);
        return tab;
    }
    // Opens `path` on the Fit tab and waits for the read to end.
    static bool Open(Workbench& w, const QString& path) {
        // The open returns while the file is still being read, so the wait is needed before
        // looking at results. True means that the tab settled, not that the file was accepted: it
        // is also true after a refusal.
        Tab(w)->OpenCsv(path);
        return w.FitSettled();
    }
    // Empty when no fit is shown, which the tests use to tell "no fit" from "an older fit".
    static QString Results(Workbench& w) {
        return w.Find<QPlainTextEdit>("fitResults")->toPlainText();
    }

private slots:
    // Qt Test runs this once before everything else, so the settings are already redirected when
    // init() first clears them.
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    // Runs before each test and before each data row, so a setting left by one row cannot change
    // the next.
    void init() { QSettings().clear(); }

    // Qt Test pairs a slot with the one of the same name ending in _data, and runs the test once
    // for each row that adds. Renaming one without the other breaks the pair.
    void TheFitIsTheCommandLines_data();
    void TheFitIsTheCommandLines();
    void SkippedRowsAndOutliersAreShownInWords();
    void ABadFileIsRefusedAndTheFitShownStays_data();
    void ABadFileIsRefusedAndTheFitShownStays();
    void ADroppedCsvOpensInTheFitTab();
    void APathTypedAndEnteredOpens();
    void ExportAndCopyGiveTheCommandLinesFiles();
    void TheFitSurvivesASaveAndOpenRoundTrip();
    void ALargeFileIsReadWhileTheWindowAnswers();
    void AReadCancelledShowsNoFit();
    void ANewerRequestDropsTheOlderRead();
    void TheChartShowsThicknessOrStrikeWithTheFittedCurve();
};

// Within a row, the boxes and the K convention must describe the same fit as `cliArgs`, because
// the test compares the two outputs as they stand.
void FitTabTest::TheFitIsTheCommandLines_data() {
    QTest::addColumn<QStringList>("free");     // the boxes to tick
    QTest::addColumn<QString>("kConvention");  // picked on the Solve tab
    QTest::addColumn<QStringList>("cliArgs");
    QTest::newRow("K alone") << QStringList{} << "M" << QStringList{};
    QTest::newRow("weight free") << QStringList{"freeWeight"} << "M"
                                 << QStringList{"--free", "weight"};
    QTest::newRow("diameter and thickness free")
        << QStringList{"freeDiameter", "freeThickness"} << "M"
        << QStringList{"--free", "diameter,thickness"};
    // With three exponents freed, the report should hold four standard error lines: one for K and
    // one for each exponent.
    QTest::newRow("all free, imperial K")
        << QStringList{"freeDiameter", "freeThickness", "freeWeight"} << "I"
        << QStringList{"--free", "diameter,thickness,weight", "--k-units", "imperial"};
}

void FitTabTest::TheFitIsTheCommandLines() {
    QFETCH(QStringList, free);
    QFETCH(QString, kConvention);
    QFETCH(QStringList, cliArgs);
    Workbench w;
    QVERIFY(w.Show());
    // Picked before the file is opened, so the first fit already has to follow a setting made on
    // another tab.
    w.Pick("kConvention", kConvention);
    QVERIFY(Open(w, kShots));
    // The fit with no exponent freed, kept as the baseline that ticking a box must change.
    const QString fixedOnly = Results(w);
    QVERIFY(fixedOnly.startsWith("kfactor "));
    for (const QString& box : free) w.Click(qPrintable(box));
    QVERIFY(w.FitSettled());
    // The "K alone" row ticks nothing, so its report rightly equals the baseline and is left out
    // of this check.
    if (!free.isEmpty()) QVERIFY(Results(w) != fixedOnly);  // each toggle refits

    const QString residuals = File("residuals.csv");
    const CliRun cli = Cli(QStringList{"fit", kShots, "--residuals", residuals} + cliArgs);
    QCOMPARE(cli.status, 0);
    QCOMPARE(Results(w), cli.out);
    // K and each freed exponent with its standard error and 95% interval.
    QCOMPARE(
        Results(w).count(QRegularExpression("\n  standard error [^\n]+, 95% interval [^\n]+ to ")),
        1 + free.size());
    // The table is flattened to CSV text and held against the file the command line wrote, so
    // header, order and number format all have to agree.
    QCOMPARE(Cells(w.Find<QTableView>("residualTable")->model()), Read(residuals));
    QCOMPARE(w.Text("fitStatus"), QString("12 rows used"));
}

void FitTabTest::SkippedRowsAndOutliersAreShownInWords() {
    // Twenty shots on the relation itself (K 2400, classic exponents) and
    // one 40% fast: it stands out, and so do the two rows that cannot be read.
    QByteArray csv = "diameter_mm,weight_kg,thickness_mm,strike_m_s\n";
    for (int i = 0; i < 20; ++i) {
        // There is no angle column and no cosine in the strike, so the shots are all square on.
        // Diameter runs from 40 to 116 mm, weight from 1 to 10.5 kg and thickness from 30 to 125
        // mm.
        const double d = 40 + 4 * i, m = 1 + 0.5 * i, b = 30 + 5 * i;
        const double v = 2400 * std::pow(d / 100, 0.75) * std::pow(b / 100, 0.7) / std::pow(m, 0.5);
        // Seventeen significant digits bring a double back unchanged, so rounding in the file adds
        // no scatter and the raised shot, i == 7, is the one that stands out.
        csv += QByteArray::number(d) + "," + QByteArray::number(m) + "," + QByteArray::number(b) +
               "," + QByteArray::number(i == 7 ? v * 1.4 : v, 'g', 17) + "\n";
        if (i == 3) csv += "57,,114,900\n";
        if (i == 12) csv += "57,3.14,114,fast\n";
    }
    const QString path = File("outlier.csv");
    Write(path, csv);

    Workbench w;
    QVERIFY(w.Show());
    QVERIFY(Open(w, path));
    const CliRun cli = Cli({"fit", path});
    QCOMPARE(Results(w), cli.out);
    // The command line puts its name before its messages and ends the last with a newline; the
    // pane does neither. The prefix is removed and the newline added so the two can be compared.
    QString skips = cli.err;
    skips.replace("demarre-cli fit: ", "");
    QCOMPARE(w.Find<QPlainTextEdit>("fitSkipped")->toPlainText() + "\n", skips);
    QVERIFY(skips.contains("line 6 skipped:"));
    // The ampersand is the label's keyboard mnemonic, which the raw text still contains.
    QCOMPARE(w.Text("skippedCount"), QString("Rows s&kipped: 2"));

    const QAbstractItemModel* table = w.Find<QTableView>("residualTable")->model();
    // Pins the column number that the loop below reads by index.
    QCOMPARE(table->headerData(4, Qt::Horizontal).toString(), QString("outlier"));
    int outliers = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        const bool outlier = table->index(r, 4).data().toString() == "true";
        // Checked on every row, so shade on an ordinary shot fails just as a missing shade on an
        // outlier does.
        QCOMPARE(table->index(r, 0).data(Qt::BackgroundRole).isValid(), outlier);
        if (outlier) {
            ++outliers;
            QCOMPARE(table->index(r, 0).data().toString(),
                     QString("10"));  // the eighth shot's line
            QVERIFY(table->index(r, 2).data(Qt::ToolTipRole).toString().contains("Outlier"));
        }
    }
    // Without this count the loop would also pass on a table that marks nothing.
    QCOMPARE(outliers, 1);
}

void FitTabTest::ABadFileIsRefusedAndTheFitShownStays_data() {
    QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
    QTest::addColumn<QString>("says");
    QTest::newRow("missing file") << QByteArray() << "cannot open";
    QTest::newRow("empty file") << QByteArray("") << "no header";
    QTest::newRow("no strike column")
        << QByteArray("diameter,weight,thickness\n57,3.14,114\n") << "strike";
    QTest::newRow("unterminated quote")
        << QByteArray("diameter,weight,thickness,strike\n\"57,3,1,9\n") << "line 2";
}

void FitTabTest::ABadFileIsRefusedAndTheFitShownStays() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString path = File(QString("bad-%1.csv").arg(QTest::currentDataTag()).replace(' ', '-'));
    // The row's tag decides whether a file is written, since the bytes are empty for the missing
    // file and for the empty one. Making one side a QString compares the text; two char pointers
    // would compare addresses.
    if (QTest::currentDataTag() != QString("missing file")) Write(path, bytes);

    Workbench w;
    QVERIFY(w.Show());
    QVERIFY(Open(w, kShots));
    // Frees an exponent first, so the test also shows that a refused file leaves the tick box and
    // its refit alone.
    w.Click("freeWeight");
    QVERIFY(w.FitSettled());
    const QString results = Results(w), shownPath = w.Text("csvPath");
    SeenBox seen;
    // Must be set up before the open: the message box can come up during the wait below, and
    // nothing else would answer it.
    AnswerNextBox(seen);
    Tab(w)->OpenCsv(path);
    QVERIFY(w.FitSettled());
    QVERIFY(seen.shown);
    QVERIFY2(seen.text.contains(says) && seen.text.contains("has not changed"),
             qPrintable(seen.text));
    QCOMPARE(Results(w), results);
    // A path given through OpenCsv gives way to the one of the fit still shown. A path typed by
    // the user is treated differently: it stays in the field.
    QCOMPARE(w.Text("csvPath"), shownPath);
    QVERIFY(w.Find<QCheckBox>("freeWeight")->isChecked());
}

void FitTabTest::APathTypedAndEnteredOpens() {
    Workbench w;
    QVERIFY(w.Show());
    // Called to bring the Fit page forward, so that its path field can take the keys.
    Tab(w);
    w.Enter("csvPath", kShots);
    QVERIFY(Results(w).isEmpty());  // not before Enter
    w.Press(Qt::Key_Return);
    QVERIFY(w.FitSettled());
    QCOMPARE(Results(w), Cli({"fit", kShots}).out);

    // A path that cannot be used is refused and stays to be mended.
    const QString results = Results(w);
    w.Enter("csvPath", File("nowhere.csv"));
    SeenBox seen;
    AnswerNextBox(seen);
    w.Press(Qt::Key_Return);
    QVERIFY(w.FitSettled());
    QVERIFY(seen.shown);
    QVERIFY2(seen.text.contains("nowhere.csv"), qPrintable(seen.text));
    QCOMPARE(Results(w), results);
    QCOMPARE(w.Text("csvPath"), File("nowhere.csv"));
}

void FitTabTest::ADroppedCsvOpensInTheFitTab() {
    Workbench w;
    QVERIFY(w.Show());
    auto* tabs = w.Find<QTabWidget>("tabs");
    QCOMPARE(tabs->currentIndex(), 0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(kShots)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the answer can be read on the next line. Enter comes before
    // drop, as in a real drag.
    QApplication::sendEvent(w.window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.window.get(), &drop);
    // Looked up with findChild because Tab() would switch to the page itself and make this check
    // pass whatever the drop did.
    QVERIFY(
        tabs->currentWidget()->isAncestorOf(w.window->findChild<demarre::workbench::FitTab*>()));
    QVERIFY(w.FitSettled());
    QCOMPARE(Results(w), Cli({"fit", kShots}).out);

    // Anything else is not taken.
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(DEMARRE_EXAMPLES "/study.demarre.json")});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    // Starts the event as refused, so that it can end up accepted only if the window says so.
    refused.setAccepted(false);
    QApplication::sendEvent(w.window.get(), &refused);
    QVERIFY(!refused.isAccepted());
}

void FitTabTest::ExportAndCopyGiveTheCommandLinesFiles() {
    Workbench w;
    QVERIFY(w.Show());
    QVERIFY(Open(w, kShots));
    w.Click("freeThickness");
    QVERIFY(w.FitSettled());
    const QString residuals = File("cli-residuals.csv");
    const QStringList args = {"fit", kShots, "--free", "thickness"};
    QCOMPARE(Cli(args + QStringList{"--residuals", residuals}).status, 0);

    // The Fit page is in front since Open(), and the file's ending picks what is written: the
    // residual table for csv, the report for txt and json, the chart for png and svg.
    QVERIFY(w.window->ExportTo(File("residuals.csv")));
    QCOMPARE(Read(File("residuals.csv")), Read(residuals));
    QVERIFY(w.window->ExportTo(File("fit.txt")));
    QCOMPARE(Read(File("fit.txt")), Cli(args).out);
    QVERIFY(w.window->ExportTo(File("fit.json")));
    QCOMPARE(Read(File("fit.json")), Cli(args + QStringList{"--json"}).out);
    // The command line has no image to compare with, so a size above 1000 bytes stands as a rough
    // sign that something was drawn.
    for (const char* image : {"fit.png", "fit.svg"}) {
        QVERIFY(w.window->ExportTo(File(image)));
        QVERIFY(QFileInfo(File(image)).size() > 1000);
    }

    auto* view = w.Find<QTableView>("residualTable");
    // The copy key goes to the widget with focus, so the table needs it before the key is pressed.
    view->setFocus();
    view->selectionModel()->select(
        QItemSelection(view->model()->index(0, 0), view->model()->index(1, 1)),
        QItemSelectionModel::Select);
    w.Press(Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = Read(residuals).split('\n');
    QCOMPARE(QGuiApplication::clipboard()->text(),
             lines[1].section(',', 0, 1).replace(',', '\t') + "\n" +
                 lines[2].section(',', 0, 1).replace(',', '\t') + "\n");
}

void FitTabTest::TheFitSurvivesASaveAndOpenRoundTrip() {
    // The data beside the study is kept by a relative path, so the two move
    // together; the study opens elsewhere with the same fit.
    QDir(files_.path()).mkpath("study");
    QFile::copy(kShots, File("study/shots.csv"));
    QString results;
    {
        // The inner scope closes this window before the folder is renamed, so the second window
        // has nothing but the files to go by.
        Workbench w;
        QVERIFY(w.Show());
        QVERIFY(Open(w, File("study/shots.csv")));
        w.Click("freeDiameter");
        QVERIFY(w.FitSettled());
        results = Results(w);
        QVERIFY(w.window->SaveTo(File("study/fit.demarre.json")));
    }
    QVERIFY(Read(File("study/fit.demarre.json")).contains("\"csv\": \"shots.csv\""));
    // After the rename an absolute path to the data would lead nowhere.
    QVERIFY(QDir(files_.path()).rename("study", "moved"));

    // Settings saved by the first window are dropped, so the tab, the path and the ticked box must
    // come from the study file.
    QSettings().clear();
    Workbench w;
    QVERIFY(w.Show());
    QVERIFY(w.window->Open(File("moved/fit.demarre.json")));
    QVERIFY(w.FitSettled());
    // A new window starts on tab 0, so index 3, the Fit page, shows that the study brought its tab
    // back.
    QCOMPARE(w.Find<QTabWidget>("tabs")->currentIndex(), 3);
    QCOMPARE(w.Text("csvPath"), File("moved/shots.csv"));
    QVERIFY(w.Find<QCheckBox>("freeDiameter")->isChecked());
    QCOMPARE(Results(w), results);
    // Reading the data and fitting again on opening must not count as an edit.
    QVERIFY(!w.window->GetStudy()->IsModified());
}

void FitTabTest::ALargeFileIsReadWhileTheWindowAnswers() {
    const demarre::testing::ScratchDir dir;
    // Declared before the windows, so it is destroyed after them.
    const QString large = QString::fromStdString(dir.Write("large.csv", LargeShots(150000)));
    Workbench w;
    QVERIFY(w.Show());
    Tab(w)->OpenCsv(large);
    // No events have been handled since the open, so the read must still count as running here.
    QVERIFY(Tab(w)->Reading());
    auto* progress = w.Find<QProgressBar>("readProgress");
    QVERIFY(progress->isVisible() && w.Find("cancelRead")->isVisible());
    QVERIFY(w.Text("fitStatus").startsWith("Reading "));
    // The window goes on answering events while the file is read.
    bool answered = false, readingThen = false;
    // The state is noted inside the callback, because the read may have ended by the time
    // QTRY_VERIFY returns.
    QTimer::singleShot(0, [&] {
        answered = true;
        readingThen = Tab(w)->Reading();
    });
    QTRY_VERIFY(answered);
    QVERIFY(readingThen);
    QVERIFY(w.FitSettled());
    QVERIFY(!progress->isVisible() && !w.Find("cancelRead")->isVisible());
    QCOMPARE(w.Text("fitStatus"), QString("150000 rows used"));
    QCOMPARE(Results(w), Cli({"fit", large}).out);

    // A window closed while it reads waits for the read to stop, and only that.
    Workbench closing;
    QVERIFY(closing.Show());
    closing.window->findChild<demarre::workbench::FitTab*>()->OpenCsv(large);
    QElapsedTimer timer;
    timer.start();
    // Destroys the window right after the open, with the read under way. The two-second limit
    // fails if closing hangs on the worker.
    closing.window.reset();
    QVERIFY(timer.elapsed() < 2000);
}

void FitTabTest::AReadCancelledShowsNoFit() {
    const demarre::testing::ScratchDir dir;
    const QString large = QString::fromStdString(dir.Write("large.csv", LargeShots(150000)));
    Workbench w;
    QVERIFY(w.Show());
    // Puts a fit on show first, so that the cancel has an older one it must clear.
    QVERIFY(Open(w, kShots));
    QVERIFY(!Results(w).isEmpty());

    Tab(w)->OpenCsv(large);
    w.Click("cancelRead");
    QVERIFY(w.FitSettled());
    QVERIFY2(w.Text("fitStatus").contains("cancelled"), qPrintable(w.Text("fitStatus")));
    // Neither this file's fit nor the one before it is shown as the fit.
    QVERIFY(Results(w).isEmpty());
    QCOMPARE(w.Find<QTableView>("residualTable")->model()->rowCount(), 0);
    QVERIFY(w.Find<demarre::workbench::ChartPanel>("fitChart")->Data().series.empty());
    QCOMPARE(w.Text("csvPath"), large);  // to be read again by Enter
    QVERIFY(!w.Find("cancelRead")->isVisible());

    // The path is unchanged, so this also checks that Enter reads the same file again after a
    // cancel.
    w.Edit("csvPath")->setFocus();
    w.Press(Qt::Key_Return);
    QVERIFY(w.FitSettled());
    QCOMPARE(w.Text("fitStatus"), QString("150000 rows used"));
}

void FitTabTest::ANewerRequestDropsTheOlderRead() {
    const demarre::testing::ScratchDir dir;
    const QString large = QString::fromStdString(dir.Write("large.csv", LargeShots(150000)));
    Workbench w;
    QVERIFY(w.Show());
    QStringList shown;  // each fit the tab was handed, by its file
    // Notes the file behind each fit as it is announced, which would catch a fit of the older file
    // even if it were replaced a moment later.
    connect(w.window->findChild<demarre::workbench::FitModel*>(),
            &demarre::workbench::FitModel::evaluated, this, [&] {
                shown << QString::fromStdString(
                    w.window->findChild<demarre::workbench::FitModel*>()->View().path);
            });
    Tab(w)->OpenCsv(large);
    // Follows with no event handled in between, so the first read is still running when the second
    // is asked for.
    Tab(w)->OpenCsv(kShots);
    QVERIFY(w.FitSettled());
    QVERIFY2(!shown.contains(large), qPrintable(shown.join('|')));
    QCOMPARE(w.Text("csvPath"), kShots);
    QCOMPARE(Results(w), Cli({"fit", kShots}).out);
    // Nothing of the older read comes in later either.
    QTest::qWait(300);
    QCOMPARE(Results(w), Cli({"fit", kShots}).out);
    QVERIFY(!shown.contains(large));
}

void FitTabTest::TheChartShowsThicknessOrStrikeWithTheFittedCurve() {
    Workbench w;
    QVERIFY(w.Show());
    QVERIFY(Open(w, kShots));
    const auto* chart = w.Find<demarre::workbench::ChartPanel>("fitChart");
    QCOMPARE(chart->Data().xTitle, std::string("fitted strike (m/s)"));
    // Series 0 holds the shots, one point for each row used, and series 1 the fitted curve.
    const std::size_t rows = chart->Data().series[0].x.size();
    QCOMPARE(rows, std::size_t{12});
    // The view is named after what goes on the y axis: "Thickness" plots it against strike, and
    // "Strike" swaps the two.
    w.Pick("fitChartView", "Thickness");
    QCOMPARE(chart->Data().xTitle, std::string("strike (m/s)"));
    QCOMPARE(chart->Data().yTitle, std::string("thickness (mm)"));
    QCOMPARE(chart->Data().series[0].x.size(), rows);
    QCOMPARE(chart->Data().series[1].name, std::string("fitted relation"));
    w.Pick("fitChartView", "Strike");
    QCOMPARE(chart->Data().xTitle, std::string("thickness (mm)"));
    // The view chosen stays through a refit, and the chart follows it.
    const std::string title = chart->Data().title;
    w.Click("freeWeight");
    QVERIFY(w.FitSettled());
    QCOMPARE(chart->Data().xTitle, std::string("thickness (mm)"));
    // The axis title alone would also match a chart that was not redrawn; the changed title shows
    // that it took in the new fit.
    QVERIFY(chart->Data().title != title);
    QVERIFY(w.window->ExportTo(File("strike.svg")));
    QVERIFY(Read(File("strike.svg")).contains("fitted relation"));
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included below for the test to link.
QTEST_MAIN(FitTabTest)
#include "fit_tab_test.moc"
