// The program started as a user starts it, where it cannot show its window:
// it says so in one line and exits with status 1 instead of aborting.

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

// Runs the built program as a child process, once per data row, and compares how it ended and what
// it wrote to standard error. A row's environment entries are applied to a copy of the current
// environment, so neither this process nor the next row sees them.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void WithoutADisplayExitsOne_data();
    void WithoutADisplayExitsOne();
};

void ProgramTest::WithoutADisplayExitsOne_data() {
    QTest::addColumn<QStringList>("environment");  // NAME=VALUE to set; NAME alone to remove
    QTest::addColumn<QString>("message");
    QTest::newRow("display that does not answer")
        << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:64999", "WAYLAND_DISPLAY"}
        << "demarre: cannot open a display: could not connect to display :64999\n";
    // The two blanks in the message surround an empty display name.
    QTest::newRow("no display at all")
        << QStringList{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}
        << "demarre: cannot open a display: could not connect to display  (neither DISPLAY nor "
           "WAYLAND_DISPLAY is set)\n";
    QTest::newRow("platform that does not exist")
        << QStringList{"QT_QPA_PLATFORM=nonesuch"}
        << "demarre: cannot open a display: Could not find the Qt platform plugin \"nonesuch\" in "
           "\"\"\n";
}

void ProgramTest::WithoutADisplayExitsOne() {
    QFETCH(QStringList, environment);
    QFETCH(QString, message);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf('=');
        // An entry without "=" removes the variable, which differs from setting it to an empty
        // value. Otherwise the first "=" splits it: "DISPLAY=:64999" gives DISPLAY and ":64999".
        if (equals < 0)
            env.remove(entry);
        else
            env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(DEMARRE_PROGRAM, {});
    // Also false when the program could not be started.
    QVERIFY(program.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // no abort
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), message);
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
