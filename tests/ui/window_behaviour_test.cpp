// The window at work: Go and Clear through its buttons, colours and the
// status bar, the first activation, scroll bars on a small window, and the
// error box for an exception that leaves a handler.

#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <stdexcept>

#include "ui/error_box.h"
#include "window_fixture.h"

using demarre::Handler;
using demarre::testing::CloseNextBox;
using demarre::testing::SeenBox;
using demarre::testing::Window;

class WindowBehaviourTest : public QObject {
    Q_OBJECT

private slots:
    void GoSolvesTheBlankFieldFromTheDefaults();
    void AFailingFieldTurnsSilverAndIsNamedInTheStatusBar();
    void ALongStatusMessageShowsWhole();
    void ClearWritesOneBlankAndLeavesColoursAndStatus_data();
    void ClearWritesOneBlankAndLeavesColoursAndStatus();
    void FormActivateRunsOnTheFirstActivationOnly();
    void ScrollBarsBelowTheControlsExtentStatusBarStaysAtTheBottom_data();
    void ScrollBarsBelowTheControlsExtentStatusBarStaysAtTheBottom();
    void AnEscapingExceptionShowsTheErrorBoxAndTheWindowGoesOn_data();
    void AnEscapingExceptionShowsTheErrorBoxAndTheWindowGoesOn();
    void ErrorBoxText_data();
    void ErrorBoxText();
    void ApplicationTitle_data();
    void ApplicationTitle();
    void ClosingTheWindowEndsTheEventLoopWithZero();
};

void WindowBehaviourTest::GoSolvesTheBlankFieldFromTheDefaults() {
    Window w;
    QVERIFY(w.Show());
    w.Click("Button1");
    QCOMPARE(w.Edit("Edit6")->text(), QString("973.8"));
    QCOMPARE(w.Status(), QString());

    // All three given now: a second Go changes nothing.
    w.Click("Button1");
    QCOMPARE(w.Edit("Edit6")->text(), QString("973.8"));

    // Clear the K factor and Go: it comes back from the strike velocity.
    w.Click("Button2");
    w.Click("Button1");
    QCOMPARE(w.Edit("Edit5")->text(), QString("2400"));
    w.Click("Button3");
    w.Click("Button1");
    QCOMPARE(w.Edit("Edit2")->text(), QString("114.0"));
}

void WindowBehaviourTest::AFailingFieldTurnsSilverAndIsNamedInTheStatusBar() {
    Window w;
    QVERIFY(w.Show());
    const QColor normalBase = w.Background("Edit1");
    const QColor normalText = w.Edit("Edit1")->palette().color(QPalette::Text);
    QVERIFY(normalBase != QColor(192, 192, 192));

    w.Enter("Edit1", "300");
    w.Click("Button1");
    QCOMPARE(w.Status(), QString("Diameter error"));
    QCOMPARE(w.Background("Edit1"), QColor(192, 192, 192));
    QCOMPARE(w.Edit("Edit1")->palette().color(QPalette::Inactive, QPalette::Base),
             QColor(192, 192, 192));
    QCOMPARE(w.Edit("Edit1")->palette().color(QPalette::Text), normalText);
    QCOMPARE(w.Edit("Edit6")->text(), QString());  // the Go stopped there
    QCOMPARE(w.Background("Edit3"), normalBase);   // later fields untouched

    // Put it right: the field gets its normal background back, the status
    // bar empties and the solve goes through.
    w.Enter("Edit1", "57");
    w.Click("Button1");
    QCOMPARE(w.Background("Edit1"), normalBase);
    QCOMPARE(w.Status(), QString());
    QCOMPARE(w.Edit("Edit6")->text(), QString("973.8"));
}

void WindowBehaviourTest::ALongStatusMessageShowsWhole() {
    Window w;
    QVERIFY(w.Show());
    w.Click("Button2");  // K factor blank
    w.Enter("Edit6", "5000");
    w.Click("Button1");
    QCOMPARE(w.Status(), QString("Strike Velocity error"));
    QCOMPARE(w.Background("Edit6"), QColor(192, 192, 192));

    auto* panel = w.Find<QLabel>("StatusPanel");
    QVERIFY(panel->isVisible());
    QVERIFY(panel->contentsRect().width() - panel->indent() >=
            panel->fontMetrics().horizontalAdvance(w.Status()));
    QVERIFY(panel->contentsRect().height() >= panel->fontMetrics().height() - 1);
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    QVERIFY(panel->alignment() & Qt::AlignLeft);
    // The panel reaches across the bar, up to the size grip at its end.
    auto* bar = w.Find("StatusBar1");
    QCOMPARE(panel->mapTo(bar, QPoint(0, 0)).x(), 0);
    auto* grip = bar->findChild<QSizeGrip*>();
    QVERIFY(grip && grip->isVisible());
    QCOMPARE(grip->geometry().right(), bar->rect().right());
    QCOMPARE(panel->geometry().right() + 1, grip->geometry().left());
}

void WindowBehaviourTest::ClearWritesOneBlankAndLeavesColoursAndStatus_data() {
    // clang-format off
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::newRow("Button2 clears the K factor") << "Button2" << "Edit5";
    QTest::newRow("Button3 clears the thickness") << "Button3" << "Edit2";
    QTest::newRow("Button4 clears the strike velocity") << "Button4" << "Edit6";
    // clang-format on
}

void WindowBehaviourTest::ClearWritesOneBlankAndLeavesColoursAndStatus() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    Window w;
    QVERIFY(w.Show());
    // A failed Go first, so there is a colour and a message to keep.
    w.Enter("Edit5", "1500");
    w.Enter("Edit6", "");
    w.Click("Button1");
    QCOMPARE(w.Status(), QString("Thickness K factor"));
    w.Edit("Edit6")->setText("973.8");

    const char* fields[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};
    QMap<QString, QString> before;
    for (const char* f : fields) before[f] = w.Edit(f)->text();

    w.Click(qPrintable(button));
    for (const char* f : fields) QCOMPARE(w.Edit(f)->text(), f == field ? QString(" ") : before[f]);
    QCOMPARE(w.Background("Edit5"), QColor(192, 192, 192));
    QCOMPARE(w.Status(), QString("Thickness K factor"));
}

void WindowBehaviourTest::FormActivateRunsOnTheFirstActivationOnly() {
    Window w;
    int runs = 0;
    w.form->SetHandler(Handler::FormActivate, [&] {
        ++runs;
        w.form->Form().FormActivate();
    });
    w.form->Form().State().Diameter = 9;  // left over: the first activation clears it
    QVERIFY(w.Show());
    QCOMPARE(runs, 1);
    QCOMPARE(w.form->Form().State().Diameter, 0.0);

    w.form->Form().State().Diameter = 7;
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.form->showMinimized();
    w.form->showNormal();
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QCOMPARE(runs, 1);
    QCOMPARE(w.form->Form().State().Diameter, 7.0);
}

void WindowBehaviourTest::ScrollBarsBelowTheControlsExtentStatusBarStaysAtTheBottom_data() {
    // clang-format off
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("design size") << QSize(298, 212) << false << false;
    QTest::newRow("just large enough") << QSize(241, 202) << false << false;
    QTest::newRow("one pixel too narrow") << QSize(240, 202) << true << true;
    QTest::newRow("one pixel too low") << QSize(241, 201) << false << true;
    QTest::newRow("larger") << QSize(500, 400) << false << false;
    QTest::newRow("small") << QSize(160, 120) << true << true;
    // clang-format on
}

void WindowBehaviourTest::ScrollBarsBelowTheControlsExtentStatusBarStaysAtTheBottom() {
    QFETCH(QSize, client);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    Window w;
    QVERIFY(w.Show());
    w.form->resize(client);
    QTRY_COMPARE(w.form->size(), client);
    auto* scroll = w.Find<QScrollArea>("ScrollBox");
    // A narrower area also loses height to the horizontal bar, so it needs
    // the vertical one too.
    QTRY_COMPARE(scroll->horizontalScrollBar()->isVisible(), horizontal);
    QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), vertical);
    QCOMPARE(w.Find("StatusBar1")->geometry(), QRect(0, client.height() - 17, client.width(), 17));

    // A control scrolled out of sight is brought into view when Tab reaches it.
    if (vertical) {
        for (int i = 0; i < 12 && w.Focused() != "Button1"; ++i) w.Press(Qt::Key_Tab);
        QWidget* go = w.Find("Button1");
        const QPoint at = go->mapTo(scroll->viewport(), QPoint(0, 0));
        QVERIFY(scroll->viewport()->rect().intersects(QRect(at, go->size())));
    }
}

void WindowBehaviourTest::AnEscapingExceptionShowsTheErrorBoxAndTheWindowGoesOn_data() {
    // clang-format off
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("overflow") << 0 << "Floating point overflow.";
    QTest::newRow("message ending in a full stop") << 1 << "Out of range.";
    QTest::newRow("not a std::exception") << 2 << "Unknown error.";
    // clang-format on
}

void WindowBehaviourTest::AnEscapingExceptionShowsTheErrorBoxAndTheWindowGoesOn() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    Window w;
    QVERIFY(w.Show());
    // Go runs for real, then fails on its way out: its result stays.
    w.form->SetHandler(Handler::Button1Click, [&] {
        w.form->Form().Button1Click();
        if (kind == 0) throw std::overflow_error("Floating point overflow");
        if (kind == 1) throw std::range_error("Out of range.");
        throw 42;
    });
    SeenBox seen;
    CloseNextBox(seen);
    w.Click("Button1");

    QVERIFY(seen.shown);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.title, QString("ui_window_behaviour_test"));  // from the program file
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, 1);
    QVERIFY(seen.modal);
    QCOMPARE(seen.parent, w.form.get());
    QCOMPARE(w.Edit("Edit6")->text(), QString("973.8"));
    const double diameter = w.form->Form().State().Diameter;
    QCOMPARE(diameter, 0.57);

    // Still alive: the keyboard and the other buttons work. (A window
    // manager hands the activation back when the box closes; the offscreen
    // platform leaves that to the program.)
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.Click("Button4");
    QCOMPARE(w.Edit("Edit6")->text(), QString(" "));
    w.Enter("Edit1", "300");
    w.Press(Qt::Key_Tab);
    QCOMPARE(w.Focused(), QString("Edit2"));
    // Getting the activation back from the box did not reset the state.
    QCOMPARE(w.form->Form().State().Diameter, diameter);
}

void WindowBehaviourTest::ErrorBoxText_data() {
    // clang-format off
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Floating point overflow" << "Floating point overflow.";
    QTest::newRow("full stop") << "Invalid input." << "Invalid input.";
    QTest::newRow("exclamation sorts before the stop") << "Stop!" << "Stop!";
    QTest::newRow("comma sorts before the stop") << "a," << "a,";
    QTest::newRow("hyphen sorts before the stop") << "x -" << "x -";
    QTest::newRow("trailing blank") << "Blank " << "Blank ";
    QTest::newRow("slash sorts after the stop") << "m/s" << "m/s.";
    QTest::newRow("digit") << "Error 7" << "Error 7.";
    QTest::newRow("question mark sorts after the stop") << "Why?" << "Why?.";
    QTest::newRow("closing parenthesis sorts before") << "(mm)" << "(mm)";
    QTest::newRow("degree sign") << "Angle\u00b0" << "Angle\u00b0.";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void WindowBehaviourTest::ErrorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(demarre::ErrorBoxText(message.toStdString()), shown);
}

void WindowBehaviourTest::ApplicationTitle_data() {
    // clang-format off
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/demarre" << "demarre";
    QTest::newRow("capitals and extension") << "C:/Programs/DeMarre.exe" << "Demarre";
    QTest::newRow("cut at the first dot") << "/opt/TARVIK.BIN.old" << "Tarvik";
    QTest::newRow("lower first letter stays") << "/x/kALC" << "kalc";
    QTest::newRow("dot in the directory only") << "/home/a.b/Calc" << "Calc";
    QTest::newRow("starts with a dot") << "/x/.hidden" << "";
    // clang-format on
}

void WindowBehaviourTest::ApplicationTitle() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(demarre::ApplicationTitle(file), title);
}

void WindowBehaviourTest::ClosingTheWindowEndsTheEventLoopWithZero() {
    Window w;
    QVERIFY(w.Show());
    QTimer::singleShot(0, w.form.get(), [&] { QVERIFY(w.form->close()); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!w.form->isVisible());
}

QTEST_MAIN(WindowBehaviourTest)
#include "window_behaviour_test.moc"
