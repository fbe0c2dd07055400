// The Compare tab's shells as catalogues: exported and imported back as the
// same shells, the example catalogue read as `demarre-cli compare --shells`
// reads it, rows pasted from a spreadsheet with or without their header,
// imported shells through a switch of units just like typed ones, and a bad
// file or paste refused with what is wrong, changing nothing.

#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>

#include "workbench/compare_tab.h"
#include "workbench_fixture.h"

using demarre::testing::Cells;
using demarre::testing::Workbench;

namespace {

// Switches to the Compare page before handing out the tab, because widgets on a hidden page cannot
// take the focus. The pointer lets tests call import and export with a path directly.
demarre::workbench::CompareTab* Tab(Workbench& w) {
    w.Find<QTabWidget>("tabs")->setCurrentIndex(2);
    return w.window->findChild<demarre::workbench::CompareTab*>();
}

// The shells as held, one line each: name, diameter, weight, K.
QStringList Shells(Workbench& w) {
    const QAbstractItemModel* model = w.Find<QTableView>("shells")->model();
    QStringList shells;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < model->columnCount(); ++c)
            fields << model->index(r, c).data(Qt::EditRole).toString();
        shells << fields.join('|');
    }
    return shells;
}

// Ends the run on failure, because a QVERIFY in a helper would only return from the helper. An
// existing file is replaced.
void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// Drives the Compare tab in a real workbench window and checks two things: the shells as held,
// read through Shells, and the comparison table worked out from them. An import replaces the list,
// a paste adds to it, and a refused one must leave it alone, so the tests keep a copy of the list
// to compare with wherever that matters. Their files go to files_, one temporary directory shared
// under different file names.
class CompareShellsTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;
    QTemporaryDir files_;

private slots:
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    // Runs before each test, while initTestCase runs once ahead of them all, so the settings
    // directory is handed over before the first clear and nothing an earlier window stored reaches
    // the next.
    void init() { QSettings().clear(); }

    void ExportedShellsImportBackAsTheSameShells();
    void TheExampleCatalogueComparesAsTheCommandLineComparesIt();
    void RowsPasteWithOrWithoutTheirHeader();
    void ImportedShellsSwitchUnitsAsTypedOnesDo();
    void ABadFileOrPasteChangesNothingAndSaysWhatIsWrong();
};

void CompareShellsTest::ExportedShellsImportBackAsTheSameShells() {
    Workbench w;
    QVERIFY(w.Show());
    auto* tab = Tab(w);
    auto* shells = w.Find<QTableView>("shells")->model();
    // A blank field, a value in a unit of its own, a name that needs quotes.
    w.Click("addShell");
    QVERIFY(shells->setData(shells->index(2, 0), "88 mm, \"capped\""));
    QVERIFY(shells->setData(shells->index(2, 1), "3.46 in"));
    QVERIFY(shells->setData(shells->index(2, 2), "10.2"));
    const QStringList before = Shells(w);
    const QString table = Cells(w.Find<QTableView>("compareTable")->model());

    const QString path = files_.filePath("shells.csv");
    QVERIFY(tab->ExportShells(path));
    // A blank field is exported as nothing, not as the common value; 3.46 in keeps its unit under
    // the diameter_mm heading; quotes inside a name are doubled.
    QCOMPARE(ReadAll(path),
             QString("name,diameter_mm,weight_kg,kfactor,k_convention,diameter_exponent,"
                     "thickness_exponent,weight_exponent,obliquity_exponent\n"
                     "57 mm,,,,metric,0.75,0.7,0.5,1\n"
                     "75 mm,75,6.8,2200,metric,0.75,0.7,0.5,1\n"
                     "\"88 mm, \"\"capped\"\"\",3.46 in,10.2,,metric,0.75,0.7,0.5,1\n"));
    // Alters the list, so that the equality after the import can only come from the file. It also
    // shows that an import replaces the list rather than adding to it.
    w.Click("removeShell");
    w.Click("addShell");
    QVERIFY(Shells(w) != before);
    QVERIFY(tab->ImportShells(path));
    QCOMPARE(Shells(w), before);
    QCOMPARE(Cells(w.Find<QTableView>("compareTable")->model()), table);
}

void CompareShellsTest::TheExampleCatalogueComparesAsTheCommandLineComparesIt() {
    Workbench w;
    QVERIFY(w.Show());
    w.Pick("units", "I");
    auto* tab = Tab(w);
    QVERIFY(tab->ImportShells(DEMARRE_EXAMPLES "/shells.csv"));
    // The two starting shells are replaced, so the count is the catalogue's own 30 and not 32.
    QCOMPARE(w.Find<QTableView>("shells")->model()->rowCount(), 30);
    QCOMPARE(Shells(w).front(), QString("A-3in HE|3|13|1500"));
    w.Enter("comparedFixed", "30");
    w.Enter("comparedValues", "1500:2700:600");
    QVERIFY(w.WaitUntilIdle());
    QProcess cli;
    cli.start(DEMARRE_CLI_PATH, {"compare", "--shells", DEMARRE_EXAMPLES "/shells.csv", "--units",
                                 "imperial", "--vary", "strike=1500:2700:600", "--angle", "30"});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(Cells(w.Find<QTableView>("compareTable")->model()),
             QString::fromUtf8(cli.readAllStandardOutput()));
}

void CompareShellsTest::RowsPasteWithOrWithoutTheirHeader() {
    Workbench w;
    QVERIFY(w.Show());
    Tab(w);
    auto* view = w.Find<QTableView>("shells");
    const QStringList start = Shells(w);
    // Without a header, in the table's order; a short row's last fields
    // blank, taking the common values. Ctrl+V on the list adds them.
    QGuiApplication::clipboard()->setText("AP\t57\t3.14\t2400\r\nAPC\t3 in\r\n");
    view->setFocus();
    w.Press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Shells(w), start + QStringList({"AP|57|3.14|2400", "APC|3 in||"}));
    QCOMPARE(view->currentIndex().row(), 2);  // the first row pasted
    // With one, by name in any order, units from the suffixes.
    QGuiApplication::clipboard()->setText(
        "Weight_lb\tkfactor\tName\tdiameter_mm\n15\t2200\t\"Long, \tname\"\t88\n");
    w.Click("pasteShells");
    // Headings match without regard to case. A column in the current unit gives a bare 88, one in
    // another unit a suffix, 15 lb; the quoted name keeps its comma and tab.
    QCOMPARE(Shells(w).last(), QString("Long, \tname|88|15 lb|2200"));
    // One leading column, then one per shell: 2 to start with, 2 from the first paste and 1 from
    // the second.
    QCOMPARE(w.Find<QTableView>("compareTable")->model()->columnCount(), 1 + 5);
}

void CompareShellsTest::ImportedShellsSwitchUnitsAsTypedOnesDo() {
    const QString path = files_.filePath("metric.csv");
    // A unit in a cell outranks its column's: 15 lb under weight_kg stays in pounds.
    Write(path, "name,diameter,weight_kg,kfactor\nAP,57,3.14,2400\nB,3 in,15 lb,2200\n");
    Workbench imported, typed;
    QVERIFY(imported.Show());
    QVERIFY(Tab(imported)->ImportShells(path));
    QVERIFY(typed.Show());
    Tab(typed);
    auto* shells = typed.Find<QTableView>("shells")->model();
    const QStringList fields = {"AP", "57", "3.14", "2400", "B", "3 in", "15 lb", "2200"};
    // Overwrites the two starting rows in order: i = 5 is row 1, column 1, the 3 in.
    for (int i = 0; i < fields.size(); ++i)
        QVERIFY(shells->setData(shells->index(i / 4, i % 4), fields[i]));
    const QStringList asTyped = Shells(typed);
    QCOMPARE(Shells(imported), asTyped);
    for (const char* units : {"I", "M"}) {
        for (Workbench* w : {&imported, &typed}) {
            // Only one of the two windows can be active at a time, so each is activated before its
            // units are picked.
            w->window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
            w->Find<QTabWidget>("tabs")->setCurrentIndex(0);
            w->Pick("units", units);
            QVERIFY(w->WaitUntilIdle());
        }
        // Compared with each other rather than with fixed numbers, which holds both to the same
        // conversion without spelling it out.
        QCOMPARE(Shells(imported), Shells(typed));
        QCOMPARE(Cells(imported.Find<QTableView>("compareTable")->model()),
                 Cells(typed.Find<QTableView>("compareTable")->model()));
    }
    QCOMPARE(Shells(imported), asTyped);  // back as they were
}

void CompareShellsTest::ABadFileOrPasteChangesNothingAndSaysWhatIsWrong() {
    Workbench w;
    QVERIFY(w.Show());
    auto* tab = Tab(w);
    const QStringList start = Shells(w);
    struct Case {
        QByteArray text;
        QString says;
    } const cases[] = {
        {"name,diameter,weight,kfactor\nA,57,3.14,2400\nB,57,heavy,2400\n",
         "bad.csv: line 3, column weight: 'heavy' is not a number"},
        {"name,diameter_in,weight,kfactor,k_convention\nA,3,13,1500,imperial\n",
         "bad.csv: line 2, column k_convention: an imperial K, but the comparison's K "
         "convention is metric"},
        {"name,weight,weight_lb\n", "bad.csv: two weight columns: 'weight' and 'weight_lb'"},
    };
    const QString path = files_.filePath("bad.csv");
    for (const Case& c : cases) {
        Write(path, c.text);
        demarre::testing::SeenBox box;
        // Has to be set up before the import: the box opens inside ImportShells, and with nobody
        // to answer it the call would not return.
        demarre::testing::AnswerNextBox(box);
        QVERIFY(!tab->ImportShells(path));
        QVERIFY(box.shown);
        QVERIFY2(box.text.contains(c.says), qPrintable(box.text));
        QVERIFY(box.text.contains("The shells have not changed."));
        QCOMPARE(Shells(w), start);
    }
    // Nor does a paste that cannot be read, or a directory taken for a file.
    QGuiApplication::clipboard()->setText("A\t57\t3.14\t2400\nB\t57\tx\t2400\n");
    demarre::testing::SeenBox box;
    demarre::testing::AnswerNextBox(box);
    QVERIFY(!tab->PasteShells());
    QVERIFY2(box.text.contains("the pasted rows: line 2, column weight: 'x' is not a number"),
             qPrintable(box.text));
    // box still holds the previous message; the text looked for next is a different one, so a
    // stale message cannot pass.
    demarre::testing::AnswerNextBox(box);
    QVERIFY(!tab->ImportShells(files_.path()));
    QVERIFY2(box.text.contains("is not a regular file"), qPrintable(box.text));
    QCOMPARE(Shells(w), start);
    QVERIFY(!w.Title().contains('*'));
    // A shell that could not be read back is not exported: the file stays.
    auto* shells = w.Find<QTableView>("shells")->model();
    // The cell accepts the text although kgs is no known unit; it is the export that refuses it.
    QVERIFY(shells->setData(shells->index(1, 2), "6.8 kgs"));
    const QString kept = files_.filePath("kept.csv");
    // The old contents show that the shells are checked before the file is opened for writing,
    // which would empty it.
    Write(kept, "old\n");
    demarre::testing::AnswerNextBox(box);
    QVERIFY(!tab->ExportShells(kept));
    QVERIFY2(box.text.contains("shell '75 mm', weight: unknown unit 'kgs'"), qPrintable(box.text));
    QCOMPARE(ReadAll(kept), QString("old\n"));
}

QTEST_MAIN(CompareShellsTest)
#include "compare_shells_test.moc"
