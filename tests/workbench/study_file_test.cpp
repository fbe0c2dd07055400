// The study kept: saving and opening studies, a bad file refused without
// losing what is open, the title's file name and unsaved mark, the prompt
// on close, and the last study and geometry coming back on the next start.

#include <sys/stat.h>

#include <QFile>

#include "workbench_fixture.h"

using demarre::testing::AnswerNextBox;
using demarre::testing::SeenBox;
using demarre::testing::Workbench;

class StudyFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;
    QTemporaryDir files_;

    QString File(const QString& name) const { return files_.filePath(name); }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    void init() { QSettings().clear(); }

    void AStudySurvivesASaveAndOpenRoundTrip();
    void ABadFileIsRefusedAndNothingOpenIsLost_data();
    void ABadFileIsRefusedAndNothingOpenIsLost();
    void TheTitleShowsTheFileAndAnUnsavedMark();
    void ClosingWithUnsavedChangesAsksFirst();
    void TheLastStudyAndTheGeometryComeBack();
    void AStudyNamedOnTheCommandLineOpens();
    void SaveRefusesToReplaceWhatIsNoRegularFile();
};

void StudyFileTest::AStudySurvivesASaveAndOpenRoundTrip() {
    const QString path = File("round.demarre.json");
    {
        Workbench w;
        QVERIFY(w.Show());
        w.Pick("units", "I");
        w.Pick("kConvention", "I");
        w.Enter("diameterValue", "16");
        w.Enter("weightValue", "2700");
        w.Enter("thicknessValue", "12");
        w.Click("kfactorSolveFor");
        w.Enter("strikeValue", "2500");
        w.Enter("obliquityExponent", "1.5");
        w.Enter("angleValue", "2x");  // half-typed text is kept too
        QVERIFY(w.window->SaveTo(path));
    }
    QSettings().clear();  // start afresh rather than with the last study
    Workbench w;
    QVERIFY(w.Show());
    QCOMPARE(w.Text("diameterValue"), QString("57"));
    QVERIFY(w.window->Open(path));
    QCOMPARE(w.Text("units"), QString("Imperial"));
    QVERIFY(w.Text("kConvention").startsWith("Imperial"));
    QCOMPARE(w.Text("diameterValue"), QString("16"));
    QCOMPARE(w.Text("diameterUnit"), QString("in"));
    QCOMPARE(w.Text("strikeValue"), QString("2500"));
    QCOMPARE(w.Text("obliquityExponent"), QString("1.5"));
    QCOMPARE(w.Text("angleValue"), QString("2x"));
    QCOMPARE(w.Result(), QString("Angle: unknown unit 'x'"));
    w.Enter("angleValue", "0");
    QCOMPARE(w.Result(), QString("kfactor 2851.71 (imperial K: in, lb, ft/s)"));
}

void StudyFileTest::ABadFileIsRefusedAndNothingOpenIsLost_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QTest::newRow("not JSON") << QByteArray("{\"format\": \"demarre-scenario\",")
                              << "not valid JSON";
    QTest::newRow("newer version") << QByteArray(R"({"format": "demarre-scenario", "version": 7})")
                                   << "newer than this program reads";
    QTest::newRow("another JSON file")
        << QByteArray(R"({"name": "package"})") << "this is not a DeMarre study";
    QTest::newRow("wrong field") << QByteArray(R"({"format": "demarre-scenario", "version": 1,
        "solve": {"rows": {"weight": {"unit": "mm"}}}})")
                                 << "solve.rows.weight.unit: 'mm' is not a unit of weight";
}

void StudyFileTest::ABadFileIsRefusedAndNothingOpenIsLost() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString good = File("good.demarre.json");
    const QString bad = File("bad.demarre.json");
    Write(bad, bytes);
    Workbench w;
    QVERIFY(w.Show());
    QVERIFY(w.window->SaveTo(good));
    w.Enter("diameterValue", "60");  // an unsaved change
    const QString title = w.Title();
    const QString result = w.Result();

    SeenBox box;
    AnswerNextBox(box);
    QVERIFY(!w.window->Open(bad));
    QVERIFY(box.shown);
    QVERIFY2(box.text.contains(why), qPrintable(box.text));
    QVERIFY(box.text.contains("Nothing that was open has changed"));
    QCOMPARE(w.Text("diameterValue"), QString("60"));
    QCOMPARE(w.Result(), result);
    QCOMPARE(w.Title(), title);
    QVERIFY(w.window->GetStudy()->IsModified());
    QCOMPARE(w.window->GetStudy()->Path(), good);

    SeenBox missing;
    AnswerNextBox(missing);
    QVERIFY(!w.window->Open(File("nowhere.demarre.json")));
    QVERIFY(missing.shown);
    QCOMPARE(w.Text("diameterValue"), QString("60"));
}

void StudyFileTest::TheTitleShowsTheFileAndAnUnsavedMark() {
    Workbench w;
    QVERIFY(w.Show());
    QCOMPARE(w.Title(), QString("DeMarre Workbench"));
    w.Enter("diameterValue", "6");
    QCOMPARE(w.Title(), QString("Untitled* — DeMarre Workbench"));
    QVERIFY(w.window->SaveTo(File("mark.demarre.json")));
    QCOMPARE(w.Title(), QString("mark.demarre.json — DeMarre Workbench"));
    w.Type("0");
    QCOMPARE(w.Title(), QString("mark.demarre.json* — DeMarre Workbench"));
    w.Press(Qt::Key_S, Qt::ControlModifier);  // saves to the same file, no dialog
    QCOMPARE(w.Title(), QString("mark.demarre.json — DeMarre Workbench"));
}

void StudyFileTest::ClosingWithUnsavedChangesAsksFirst() {
    Workbench w;
    QVERIFY(w.Show());
    w.Enter("weightValue", "4");

    SeenBox box;
    AnswerNextBox(box, QMessageBox::Cancel);
    QVERIFY(!w.window->close());
    QVERIFY(box.shown);
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.Text("weightValue"), QString("4"));

    SeenBox again;
    AnswerNextBox(again, QMessageBox::Discard);
    QVERIFY(w.window->close());
    QVERIFY(again.shown);

    // Nothing changed: no question.
    Workbench clean;
    QVERIFY(clean.Show());
    QVERIFY(clean.window->close());
}

void StudyFileTest::TheLastStudyAndTheGeometryComeBack() {
    const QString path = File("last.demarre.json");
    QRect geometry;
    {
        Workbench w;
        QVERIFY(w.Show());
        w.Enter("thicknessValue", "150");
        QVERIFY(w.window->SaveTo(path));
        w.window->resize(900, 700);
        geometry = w.window->geometry();
        QVERIFY(w.window->close());
    }
    Workbench w;
    QVERIFY(w.Show());
    QCOMPARE(w.Title(), QString("last.demarre.json — DeMarre Workbench"));
    QCOMPARE(w.Text("thicknessValue"), QString("150"));
    QCOMPARE(w.window->size(), geometry.size());

    // A last study that has gone since starts afresh, without a dialog.
    QFile::remove(path);
    Workbench fresh;
    QVERIFY(fresh.Show());
    QCOMPARE(fresh.Title(), QString("DeMarre Workbench"));
    QCOMPARE(fresh.Text("thicknessValue"), QString("114"));
}

void StudyFileTest::AStudyNamedOnTheCommandLineOpens() {
    const QString path = File("named.demarre.json");
    Write(path, R"({"format": "demarre-scenario", "version": 1,
        "solve": {"unknown": "thickness", "rows": {"strike": {"text": "973.836291959284"}}}})");
    Workbench w(path);
    QVERIFY(w.Show());
    QCOMPARE(w.Title(), QString("named.demarre.json — DeMarre Workbench"));
    QCOMPARE(w.Result(), QString("thickness 114 mm"));
}

// A symbolic link to a device would have the device node replaced by a
// file (as root, /dev/full); a FIFO stands in for the device here.
void StudyFileTest::SaveRefusesToReplaceWhatIsNoRegularFile() {
    const QString fifo = File("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = File("link.demarre.json");
    QVERIFY(QFile::link(fifo, link));
    Workbench w;
    QVERIFY(w.Show());
    for (const QString& path : {fifo, link}) {
        demarre::testing::SeenBox box;
        demarre::testing::AnswerNextBox(box);
        QVERIFY(!w.window->SaveTo(path));
        QVERIFY(box.shown);
        QVERIFY2(box.text.contains("is not a regular file"), qPrintable(box.text));
    }
    QVERIFY(QFileInfo(link).isSymLink());
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

QTEST_MAIN(StudyFileTest)
#include "study_file_test.moc"
