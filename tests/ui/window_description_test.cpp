// The window as built: every control where the layout puts it, with its
// text, the Tab sequence, the window's own properties, font, icon and what
// assistive technology is told.

#include <QAccessible>
#include <QFontInfo>
#include <QSet>

#include "ui/qt_controls.h"
#include "window_fixture.h"

using demarre::testing::Window;

// Builds the real window and compares what it shows with values written out here: rectangles,
// captions, fonts, the focus sequence, the icon's pixels and the accessible names. Each test makes
// its own Window, so text, focus and status from one never reach the next. Where a test has a
// _data partner, QtTest runs it once per row, and the row's tag is the object name the test looks
// up. Apart from the icon test, each shows the window first, to have focus and a native window to
// look at.
class WindowDescriptionTest : public QObject {
    Q_OBJECT

private slots:
    void ControlsSitWhereTheLayoutSays_data();
    void ControlsSitWhereTheLayoutSays();
    void LabelsShowTheirWholeCaptionWithoutTouchingAControl();
    void TabVisitsTheTabOrderAndWraps();
    void WindowProperties();
    void IconIs32By32InAtMost16Colours();
    void AccessibleNamesSayWhatEachControlIsFor_data();
    void AccessibleNamesSayWhatEachControlIsFor();
    void StatusTextReachesAssistiveTechnology();
};

// Edit boxes, buttons and the status bar: position and size in the client
// area, text, and the widget class a person would recognise.
void WindowDescriptionTest::ControlsSitWhereTheLayoutSays_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    // clang-format off
    QTest::newRow("Edit1")      << "edit"   << QRect(16, 24, 49, 21)    << "57"    << false;
    QTest::newRow("Edit2")      << "edit"   << QRect(128, 72, 41, 21)   << "114"   << false;
    QTest::newRow("Edit3")      << "edit"   << QRect(16, 72, 49, 21)    << "3.14"  << false;
    QTest::newRow("Edit4")      << "edit"   << QRect(16, 120, 49, 21)   << "0"     << false;
    QTest::newRow("Edit5")      << "edit"   << QRect(128, 24, 41, 21)   << "2400"  << false;
    QTest::newRow("Edit6")      << "edit"   << QRect(128, 120, 41, 21)  << ""      << false;
    QTest::newRow("Button1")    << "button" << QRect(80, 160, 75, 25)   << "Go"    << true;
    QTest::newRow("Button2")    << "button" << QRect(192, 24, 49, 17)   << "Clear" << false;
    QTest::newRow("Button3")    << "button" << QRect(192, 72, 49, 17)   << "Clear" << false;
    QTest::newRow("Button4")    << "button" << QRect(192, 120, 49, 17)  << "Clear" << false;
    // 195 + 17 = 212 and the width is 298, so the bar fills the bottom edge of the 298 by 212
    // client area that WindowProperties expects.
    QTest::newRow("StatusBar1") << "status" << QRect(0, 195, 298, 17)   << ""      << false;
    // clang-format on
}

void WindowDescriptionTest::ControlsSitWhereTheLayoutSays() {
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    Window w;
    QVERIFY(w.Show());
    const QByteArray name = QTest::currentDataTag();
    QWidget* control = w.Find(name.constData());

    // mapTo adds up the offsets of the parents between control and window, so the expected
    // rectangles hold however deeply a control is nested. geometry() alone would be relative to
    // the direct parent.
    const QRect inClient(control->mapTo(w.form.get(), QPoint(0, 0)), control->size());
    QCOMPARE(inClient, geometry);
    if (kind == "edit") {
        QVERIFY(qobject_cast<QLineEdit*>(control));
        QCOMPARE(w.Edit(name)->text(), text);
        // The shift binds tighter than the comparison, so the bound is 1073741824; QLineEdit's own
        // default of 32767 would fail.
        QVERIFY(w.Edit(name)->maxLength() >= 1 << 30);  // no length limit
    } else if (kind == "button") {
        QCOMPARE(w.Button(name)->text(), text);
        QVERIFY(!w.Button(name)->isDefault());
        QCOMPARE(control->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    } else {
        QCOMPARE(w.Status(), QString());
        QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(control->font().bold(), bold);
    // pixelSize() is -1 for a font set in points, so this also requires a size given in pixels.
    if (kind != "status") QCOMPARE(control->font().pixelSize(), 11);
}

void WindowDescriptionTest::LabelsShowTheirWholeCaptionWithoutTouchingAControl() {
    const struct {
        const char* name;
        QPoint at;
        const char* caption;
    } labels[] = {
        {"Label1", {16, 8}, "Diameter (mm)"},   {"Label2", {128, 56}, "Thickness (mm)"},
        {"Label3", {16, 56}, "Weight (kg.)"},   {"Label4", {16, 104}, "Angle\u00b0"},
        {"Label5", {128, 104}, "Strike (m/s)"}, {"Label6", {128, 8}, "K factor"},
    };
    Window w;
    QVERIFY(w.Show());
    const auto others = w.form->findChildren<QWidget*>();
    for (const auto& l : labels) {
        auto* label = w.Find<QLabel>(l.name);
        QCOMPARE(label->text(), QString::fromUtf8(l.caption));
        QCOMPARE(label->mapTo(w.form.get(), QPoint(0, 0)), l.at);
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), l.name);
        QVERIFY2(label->height() >= label->fontMetrics().height(), l.name);
        QVERIFY(label->autoFillBackground());  // opaque
        for (QWidget* other : others) {
            // geometry() is in the parent's coordinates, so only rectangles under the same parent
            // can be compared.
            if (other == label || other->parentWidget() != label->parentWidget()) continue;
            // Sharing one pixel counts as an overlap, bare adjacency does not: Label1 starts at y
            // 8 and Edit1 at y 24, so a label 16 pixels high passes and one of 17 fails.
            QVERIFY2(!label->geometry().intersects(other->geometry()),
                     qPrintable(QString("%1 overlaps %2").arg(l.name, other->objectName())));
        }
    }
}

void WindowDescriptionTest::TabVisitsTheTabOrderAndWraps() {
    const QStringList order = {"Edit1", "Edit2", "Edit3",   "Edit4",   "Button1",
                               "Edit5", "Edit6", "Button2", "Button3", "Button4"};
    Window w;
    QVERIFY(w.Show());
    QCOMPARE(w.Focused(), order.front());
    QStringList forward;
    for (int i = 0; i < order.size(); ++i) {
        w.Press(Qt::Key_Tab);
        forward << w.Focused();
    }
    QCOMPARE(forward, order.mid(1) + order.mid(0, 1));  // Button4 wraps to Edit1

    // Starts from Edit1, where the forward round ended: the first step goes back to Button4 and
    // the tenth reaches Edit1, which is the order read from its end.
    QStringList backward;
    for (int i = 0; i < order.size(); ++i) {
        w.Press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward << w.Focused();
    }
    QStringList reversed(order.rbegin(), order.rend());
    QCOMPARE(backward, reversed);
}

void WindowDescriptionTest::WindowProperties() {
    Window w;
    QVERIFY(w.Show());
    QCOMPARE(w.form->objectName(), QString("Form1"));
    QCOMPARE(w.form->windowTitle(), QString("Tarvik DeMarre"));
    QCOMPARE(w.form->size(), QSize(298, 212));  // the client area
    // For a top-level window pos() counts the frame, while size() above leaves it out.
    QCOMPARE(w.form->pos(), QPoint(659, 255));
    // windowHandle() is null until the native window has been created, so Show has to come before
    // this.
    const Qt::WindowFlags frame = w.form->windowHandle()->flags();
    QVERIFY(!(frame & Qt::FramelessWindowHint));
    QVERIFY(!(frame & Qt::MSWindowsFixedSizeDialogHint));
    // The window's colour is the button face, and the controls sit on it.
    QCOMPARE(w.form->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Button));
    QCOMPARE(w.Find("Label1")->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Button));

    // A sans-serif face at 11 pixels (8 points at 96 dots per inch) for the
    // window; the status bar keeps the system's own.
    const QFontInfo face(w.Edit("Edit1")->font());
    // QFontInfo describes the face the system matched, which may differ from the family the QFont
    // asked for; hence the list of accepted faces below.
    QCOMPARE(face.pixelSize(), 11);
    QVERIFY2(!face.fixedPitch(), qPrintable(face.family()));
    const QStringList sans = {"Liberation Sans",       "Arial",      "Helvetica", "Nimbus Sans",
                              "DejaVu Sans Condensed", "DejaVu Sans"};
    QVERIFY2(sans.contains(face.family()), qPrintable(face.family()));
    QCOMPARE(w.Find<QLabel>("StatusPanel")->font().family(),
             QApplication::font("QStatusBar").family());
    qInfo("window font: %s", qPrintable(face.family()));
}

void WindowDescriptionTest::IconIs32By32InAtMost16Colours() {
    Window w;
    const QIcon icon = w.form->windowIcon();
    // Checked first because pixmap() may scale a larger picture down, which would give 32 by 32 as
    // well.
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QSet<QRgb> colours;
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(image.pixel(x, y)) == 255) {
                // Only fully opaque pixels count, so a transparent surround adds no colour; at
                // least 201 of the 32 * 32 = 1024 must be opaque.
                colours.insert(image.pixel(x, y));
                ++opaque;
            }
    QVERIFY(colours.size() <= 16);
    QVERIFY(colours.size() >= 4);  // a picture, not a blank
    QVERIFY(opaque > 200);
}

void WindowDescriptionTest::AccessibleNamesSayWhatEachControlIsFor_data() {
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::newRow("Edit1") << "Diameter (mm)";
    QTest::newRow("Edit2") << "Thickness (mm)";
    QTest::newRow("Edit3") << "Weight (kg.)";
    QTest::newRow("Edit4") << "Angle\u00b0";
    // The pairing follows the layout, not the numbers: Edit5 belongs to Label6 and Edit6 to
    // Label5.
    QTest::newRow("Edit5") << "K factor";
    QTest::newRow("Edit6") << "Strike (m/s)";
    QTest::newRow("Button1") << "Go";
    // On screen these three buttons all say just Clear; the accessible name adds the field, so
    // they can be told apart.
    QTest::newRow("Button2") << "Clear K factor";
    QTest::newRow("Button3") << "Clear Thickness (mm)";
    QTest::newRow("Button4") << "Clear Strike (m/s)";
    // clang-format on
}

void WindowDescriptionTest::AccessibleNamesSayWhatEachControlIsFor() {
    QFETCH(QString, name);
    Window w;
    QVERIFY(w.Show());
    // Qt owns the interface and caches it, so the test must not delete it. The result is null for
    // an object without accessibility support.
    QAccessibleInterface* control =
        QAccessible::queryAccessibleInterface(w.Find(QTest::currentDataTag()));
    QVERIFY(control);
    QCOMPARE(control->text(QAccessible::Name), name);
}

void WindowDescriptionTest::StatusTextReachesAssistiveTechnology() {
    Window w;
    QVERIFY(w.Show());
    w.Enter("Edit1", "300");
    w.Click("Button1");
    QCOMPARE(w.Status(), QString("Diameter error"));

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.Find("StatusBar1"));
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    bool read = false;
    // Any child may carry the message, so the test does not depend on how many parts the bar has
    // or on their order.
    for (int i = 0; i < bar->childCount(); ++i)
        read |= bar->child(i)->text(QAccessible::Name) == "Diameter error";
    QVERIFY(read);
}

QTEST_MAIN(WindowDescriptionTest)
#include "window_description_test.moc"
