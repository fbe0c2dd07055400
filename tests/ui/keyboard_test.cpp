// The keyboard: where the focus starts, what an edit box selects when the
// focus arrives by keyboard or by mouse, and which keys press which button.

#include "window_fixture.h"

using demarre::testing::Window;

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void StartsInTheDiameterFieldWithItsTextSelected();
    void KeyboardFocusSelectsTheWholeTextAMouseClickOnlyPlacesTheCaret();
    void EnterInAnEditBoxPressesNothing_data();
    void EnterInAnEditBoxPressesNothing();
    void SpaceOrEnterClicksTheFocusedButton_data();
    void SpaceOrEnterClicksTheFocusedButton();
    void ComingBackToTheWindowKeepsTheSelection();
};

void KeyboardTest::StartsInTheDiameterFieldWithItsTextSelected() {
    Window w;
    QVERIFY(w.Show());
    QCOMPARE(w.Focused(), QString("Edit1"));
    QCOMPARE(w.Edit("Edit1")->selectedText(), QString("57"));
    // Typing replaces the selected default.
    w.Type("60");
    QCOMPARE(w.Edit("Edit1")->text(), QString("60"));
}

void KeyboardTest::KeyboardFocusSelectsTheWholeTextAMouseClickOnlyPlacesTheCaret() {
    Window w;
    QVERIFY(w.Show());
    QLineEdit* thickness = w.Edit("Edit2");

    // A click in the middle of "114": the caret goes there, nothing selected.
    QTest::mouseClick(thickness, Qt::LeftButton, {}, thickness->rect().center());
    QCOMPARE(w.Focused(), QString("Edit2"));
    QVERIFY(!thickness->hasSelectedText());
    QVERIFY(thickness->cursorPosition() > 0);

    // Leave a partial selection, go away and come back by Tab and Backtab:
    // the whole text is selected each time.
    thickness->setSelection(0, 1);
    w.Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(w.Focused(), QString("Edit1"));
    QCOMPARE(w.Edit("Edit1")->selectedText(), QString("57"));
    w.Press(Qt::Key_Tab);
    QCOMPARE(thickness->selectedText(), QString("114"));
    w.Press(Qt::Key_Tab);
    QCOMPARE(w.Edit("Edit3")->selectedText(), QString("3.14"));
    w.Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(thickness->selectedText(), QString("114"));

    // An empty field takes the focus by Tab without fuss.
    QTest::mouseClick(w.Edit("Edit5"), Qt::LeftButton);
    w.Press(Qt::Key_Tab);
    QCOMPARE(w.Focused(), QString("Edit6"));
    QVERIFY(!w.Edit("Edit6")->hasSelectedText());
}

void KeyboardTest::EnterInAnEditBoxPressesNothing_data() {
    // clang-format off
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("key");
    for (const char* edit : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) {
        QTest::addRow("%s Return", edit) << edit << int(Qt::Key_Return);
        QTest::addRow("%s keypad Enter", edit) << edit << int(Qt::Key_Enter);
        // clang-format on
    }
}

void KeyboardTest::EnterInAnEditBoxPressesNothing() {
    QFETCH(QString, edit);
    QFETCH(int, key);
    Window w;
    QVERIFY(w.Show());
    QTest::mouseClick(w.Edit(qPrintable(edit)), Qt::LeftButton);
    w.Press(Qt::Key(key));
    // With the defaults a Go would fill the strike velocity; nothing did.
    QCOMPARE(w.Edit("Edit6")->text(), QString());
    QCOMPARE(w.Edit("Edit5")->text(), QString("2400"));
    QCOMPARE(w.Edit("Edit2")->text(), QString("114"));
    QCOMPARE(w.Focused(), edit);
}

void KeyboardTest::SpaceOrEnterClicksTheFocusedButton_data() {
    // clang-format off
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    for (auto [key, keyName] : {std::pair{Qt::Key_Space, "Space"}, {Qt::Key_Return, "Return"},
                                {Qt::Key_Enter, "keypad Enter"}}) {
        QTest::addRow("Go by %s", keyName) << "Button1" << int(key) << "Edit6" << "973.8";
        QTest::addRow("Clear K factor by %s", keyName) << "Button2" << int(key) << "Edit5" << " ";
        QTest::addRow("Clear thickness by %s", keyName) << "Button3" << int(key) << "Edit2" << " ";
        QTest::addRow("Clear strike by %s", keyName) << "Button4" << int(key) << "Edit6" << " ";
        // clang-format on
    }
}

void KeyboardTest::SpaceOrEnterClicksTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, field);
    QFETCH(QString, text);
    Window w;
    QVERIFY(w.Show());
    // Reach the button by Tab, as a keyboard user would.
    for (int i = 0; i < 12 && w.Focused() != button; ++i) w.Press(Qt::Key_Tab);
    QCOMPARE(w.Focused(), button);
    if (button == "Button4") w.Edit("Edit6")->setText("973.8");  // something to clear

    w.Press(Qt::Key(key));
    QCOMPARE(w.Edit(qPrintable(field))->text(), text);
    QCOMPARE(w.Focused(), button);
}

void KeyboardTest::ComingBackToTheWindowKeepsTheSelection() {
    Window w;
    QVERIFY(w.Show());
    QLineEdit* weight = w.Edit("Edit3");
    QTest::mouseClick(weight, Qt::LeftButton, {}, weight->rect().center());
    weight->setSelection(1, 2);

    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QCOMPARE(w.Focused(), QString("Edit3"));
    QCOMPARE(weight->selectedText(), QString(".1"));
}

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
