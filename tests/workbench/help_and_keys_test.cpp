// The Help menu (the keys, where the README is, the version and licence),
// the File menu's keys shown and working (Save As, and Export from inside a
// text field), the Fit tab's file field opened by Enter, and a value set
// through the accessibility interface answered as typing is.

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAction>
#include <QFileDialog>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

#include "workbench_fixture.h"

using demarre::testing::Workbench;

namespace {

// The File or Help menu's action whose text starts with `text`.
QAction* Action(Workbench& w, const QString& text) {
    for (QAction* menu : w.window->menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->text().remove('&').startsWith(text)) return action;
    qFatal("no menu entry %s", qPrintable(text));
}

// Closes the next modal dialog (a file dialog) once it is up.
void CancelNextDialog(QString& title) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&title, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(10, *poll);
            return;
        }
        title = dialog->windowTitle();
        dialog->reject();
        *poll = nullptr;
    };
    QTimer::singleShot(0, *poll);
}

// Sets a field's text as a screen reader's "set text" does: through the
// editable-text interface Qt gives assistive technology.
void SetThroughAccessibility(QWidget* field, const QString& text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    QVERIFY(accessible && accessible->editableTextInterface() && accessible->textInterface());
    accessible->editableTextInterface()->replaceText(
        0, accessible->textInterface()->characterCount(), text);
}

}  // namespace

class HelpAndKeysTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    void initTestCase() {
        demarre::testing::UsePrivateSettings(settings_);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }
    void init() { QSettings().clear(); }

    void TheHelpMenuNamesTheKeysTheReadmeAndTheLicence();
    void SaveAsAndExportAnswerTheirKeysEvenInATextField();
    void AValueSetThroughAccessibilityIsAnsweredAsTypingIs();
};

void HelpAndKeysTest::TheHelpMenuNamesTheKeysTheReadmeAndTheLicence() {
    Workbench w;
    QVERIFY(w.Show());
    QVERIFY(Action(w, "Keys"));
    QVERIFY(Action(w, "Read Me"));
    QVERIFY(Action(w, "About"));
    const QString keys = w.window->KeysText();
    for (const char* line : {"Ctrl+N\tNew", "Ctrl+O\tOpen", "Ctrl+S\tSave", "Ctrl+Shift+S\tSave As",
                             "Ctrl+E\tExport", "Ctrl+Q\tQuit", "Ctrl+C\tCopy", "F1\t"})
        QVERIFY2(keys.contains(line), line);
    QVERIFY(QFileInfo(demarre::workbench::MainWindow::ReadmePath()).isFile());
    const QString about = demarre::workbench::MainWindow::AboutText();
    QVERIFY(about.contains(DEMARRE_VERSION));
    QVERIFY(about.contains("GPL-3.0-or-later"));
}

void HelpAndKeysTest::SaveAsAndExportAnswerTheirKeysEvenInATextField() {
    Workbench w;
    QVERIFY(w.Show());
    QAction* saveAs = Action(w, "Save As");
    QCOMPARE(saveAs->shortcut(), QKeySequence("Ctrl+Shift+S"));
    QString title;
    CancelNextDialog(title);
    w.Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(title, QString("Save study"));

    // In a text field Ctrl+E would move the caret to the end of the line.
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.Find<QTabWidget>("tabs")->setCurrentIndex(1);
    w.Edit("firstValues")->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(w.Edit("firstValues")->hasFocus());
    title.clear();
    CancelNextDialog(title);
    w.Press(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(title, QString("Export"));
}

void HelpAndKeysTest::AValueSetThroughAccessibilityIsAnsweredAsTypingIs() {
    Workbench w;
    QVERIFY(w.Show());
    QCOMPARE(w.Result(), QString("strike 973.836 m/s"));
    SetThroughAccessibility(w.Edit("diameterValue"), "75");
    QCOMPARE(w.Result(), QString("strike 1196.4 m/s"));
    QVERIFY(w.window->GetStudy()->IsModified());

    // The other tabs' fields too.
    w.Find<QTabWidget>("tabs")->setCurrentIndex(1);
    auto* sweep = w.Find<QTableView>("sweepTable")->model();
    SetThroughAccessibility(w.Edit("firstValues"), "600:700:100");
    QCOMPARE(sweep->rowCount(), 6);  // two strikes at three angles
    SetThroughAccessibility(w.Edit("fixed_diameter"), "x");
    QCOMPARE(sweep->rowCount(), 0);
    w.Find<QTabWidget>("tabs")->setCurrentIndex(2);
    auto* compare = w.Find<QTableView>("compareTable")->model();
    SetThroughAccessibility(w.Edit("comparedValues"), "500,600");
    QCOMPARE(compare->rowCount(), 2);
}

QTEST_MAIN(HelpAndKeysTest)
#include "help_and_keys_test.moc"
