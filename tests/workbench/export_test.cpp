// Export on a full disk: the window says the export failed, and a file of
// that name already there keeps what it held. A limit on file size stands
// in for the full disk (a write past it fails as one on a full disk does),
// so the test needs no special file system.

#include <sys/resource.h>

#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <csignal>

#include "workbench_fixture.h"

using demarre::testing::AnswerNextBox;
using demarre::testing::SeenBox;
using demarre::testing::Workbench;

namespace {

// Files this process writes stop growing at `bytes` while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    void AFullDiskIsReportedAndTheOldFileKept_data();
    void AFullDiskIsReportedAndTheOldFileKept();
};

void ExportTest::AFullDiskIsReportedAndTheOldFileKept_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::newRow("sweep table") << 1 << "sweep.csv";
    QTest::newRow("comparison") << 2 << "compare.csv";
    QTest::newRow("sweep chart, SVG") << 1 << "sweep.svg";
    QTest::newRow("sweep chart, PNG") << 1 << "sweep.png";
}

void ExportTest::AFullDiskIsReportedAndTheOldFileKept() {
    QFETCH(int, tab);
    QFETCH(QString, name);
    const QTemporaryDir files;
    const QString path = files.filePath(name);
    const QByteArray old = "what the file held before\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    Workbench w;
    QVERIFY(w.Show());
    w.Find<QTabWidget>("tabs")->setCurrentIndex(tab);
    SeenBox box;
    {
        const FileSizeLimit full(64);  // less than any of these files needs
        AnswerNextBox(box);
        QVERIFY(!w.window->ExportTo(path));
    }
    QVERIFY(box.shown);
    QVERIFY2(box.text.contains(name), qPrintable(box.text));
    QCOMPARE(ReadAll(path), old);
    // Nothing half-written is left beside it either.
    QCOMPARE(QDir(files.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    // With room again the same export succeeds.
    QVERIFY(w.window->ExportTo(path));
    QVERIFY(ReadAll(path) != old);
}

QTEST_MAIN(ExportTest)
#include "export_test.moc"
