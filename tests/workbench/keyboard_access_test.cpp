// Keyboard and accessibility: the names a screen reader announces, every
// control on every tab reached by Tab, the shortcuts, and the charts
// following a dark palette.

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtCharts/QChartView>

#include "workbench_fixture.h"

using demarre::testing::Workbench;

class KeyboardAccessTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

    // The controls of the window's current tab (and the tab bar) a person
    // should reach by keyboard.
    static QList<QWidget*> Reachable(Workbench& w) {
        QList<QWidget*> controls;
        for (QWidget* widget : w.window->findChildren<QWidget*>())
            if (widget->isVisibleTo(w.window.get()) && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr)
                controls << widget;
        return controls;
    }

private slots:
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    void init() { QSettings().clear(); }

    void TheSolveTabsControlsHaveTheirNames();
    void EveryControlIsNamedAndReachedByTab();
    void ShortcutsOpenSaveExportCopy();
    void ChartsFollowADarkPalette();
    void TheWindowShrinksToASmallScreen();
};

void KeyboardAccessTest::TheSolveTabsControlsHaveTheirNames() {
    Workbench w;
    QVERIFY(w.Show());
    QStringList names = {"Units", "K convention", "Classic", "Result", "Working"};
    for (const char* label :
         {"Diameter", "Weight", "Angle", "Thickness", "K factor", "Strike velocity"})
        names << label << QString(label) + " unit" << QString("Solve for ") + label;
    for (const QString& name : names) QVERIFY2(w.Accessible(name), qPrintable(name));
}

void KeyboardAccessTest::EveryControlIsNamedAndReachedByTab() {
    Workbench w;
    QVERIFY(w.Show());
    auto* tabs = w.Find<QTabWidget>("tabs");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        const QList<QWidget*> controls = Reachable(w);
        QVERIFY(controls.size() > 5);
        for (QWidget* control : controls) {
            const auto* button = qobject_cast<QAbstractButton*>(control);
            const bool named = !control->accessibleName().isEmpty() ||
                               (button && !button->text().isEmpty()) ||
                               qobject_cast<QTabBar*>(control);
            QVERIFY2(named, qPrintable(QString("%1 on tab %2 has no name")
                                           .arg(control->metaObject()->className())
                                           .arg(tab)));
        }
        QSet<QWidget*> reached;
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3 * controls.size(); ++i) {
            w.Press(Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        for (QWidget* control : controls) {
            // Radio buttons of one group are one stop, as on every desktop:
            // Tab reaches the checked one and the arrow keys move between them.
            if (auto* radio = qobject_cast<QRadioButton*>(control); radio && radio->group()) {
                bool groupReached = false;
                for (QAbstractButton* member : radio->group()->buttons())
                    groupReached = groupReached || reached.contains(member);
                QVERIFY2(groupReached, qPrintable(radio->accessibleName()));
                continue;
            }
            QVERIFY2(
                reached.contains(control),
                qPrintable(QString("Tab never reaches %1 '%2' on tab %3")
                               .arg(control->metaObject()->className(), control->accessibleName())
                               .arg(tab)));
        }
    }
}

void KeyboardAccessTest::ShortcutsOpenSaveExportCopy() {
    Workbench w;
    QVERIFY(w.Show());
    QStringList shortcuts;
    for (QAction* action : w.window->findChildren<QAction*>())
        shortcuts << action->shortcut().toString();
    for (const char* key : {"Ctrl+O", "Ctrl+S", "Ctrl+E", "Ctrl+C"})
        QVERIFY2(shortcuts.contains(key), key);
}

void KeyboardAccessTest::ChartsFollowADarkPalette() {
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    Workbench w;
    QVERIFY(w.Show());
    auto* chart = w.Find<QChartView>("compareChart");
    QVERIFY(chart->chart()->backgroundBrush().color().lightness() > 128);
    QApplication::setPalette(dark);
    QTRY_VERIFY(chart->chart()->backgroundBrush().color().lightness() < 128);
    QCOMPARE(chart->chart()->theme(), QChart::ChartThemeDark);
    QApplication::setPalette(light);
    QTRY_VERIFY(chart->chart()->backgroundBrush().color().lightness() > 128);
}

// At QT_SCALE_FACTOR=2 a 1024 × 768 screen is 512 × 384 in the window's
// pixels: the window's least size fits it, and each tab scrolls instead.
void KeyboardAccessTest::TheWindowShrinksToASmallScreen() {
    Workbench w;
    QVERIFY(w.Show());
    const QSize least = w.window->minimumSizeHint().expandedTo(w.window->minimumSize());
    QVERIFY2(least.width() <= 512 && least.height() <= 384,
             qPrintable(QString("%1 × %2").arg(least.width()).arg(least.height())));
}

QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
