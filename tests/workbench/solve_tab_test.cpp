// The Solve tab as a person uses it: typing, picking units, choosing what
// to solve for, and reading the answer, the marks on bad fields, the
// warnings strip and the working.

#include <QPlainTextEdit>
#include <QRadioButton>

#include "workbench_fixture.h"

using demarre::testing::Workbench;

class SolveTabTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    void initTestCase() { demarre::testing::UsePrivateSettings(settings_); }
    void init() { QSettings().clear(); }

    void TheAnswerFollowsTheTypingAndConvertsWithItsUnit();
    void SolvingForAnotherQuantityKeepsTheAnswerAsItsValue();
    void UnitsSelectorConvertsTheShownValues();
    void AFieldThatCannotBeReadIsMarkedAndTheResultSaysWhy_data();
    void AFieldThatCannotBeReadIsMarkedAndTheResultSaysWhy();
    void RangeWarningsShowInAStripNotADialog();
    void ExponentsAndTheirClassicReset();
    void AllSixGivenAreCheckedAsSolveCheckPrintsIt();
    void NoAngleSaysWhyAndTheWorkingIsSolves();
};

void SolveTabTest::TheAnswerFollowsTheTypingAndConvertsWithItsUnit() {
    Workbench w;
    QVERIFY(w.Show());
    QCOMPARE(w.Result(), QString("strike 973.836 m/s"));
    QCOMPARE(w.Text("strikeValue"), QString("973.836"));
    QVERIFY(w.Edit("strikeValue")->isReadOnly());
    QVERIFY(!w.Find<QPlainTextEdit>("working")->toPlainText().isEmpty());

    // No Go button: each key press re-solves.
    w.Enter("diameterValue", "7");
    QVERIFY(w.Result().startsWith("strike "));
    w.Type("5");
    QCOMPARE(w.Result(), QString("strike 1196.4 m/s"));
    QCOMPARE(w.Text("diameterValue"), QString("75"));

    // The same length typed in another unit gives the same answer.
    w.Enter("diameterValue", "7.5 cm");
    QCOMPARE(w.Result(), QString("strike 1196.4 m/s"));
    w.Enter("diameterValue", "57");

    w.Pick("strikeUnit", "f");
    QCOMPARE(w.Text("strikeUnit"), QString("ft/s"));
    QCOMPARE(w.Result(), QString("strike 3195 ft/s"));
    QCOMPARE(w.Text("strikeValue"), QString("3195"));
    QVERIFY(w.Find<QPlainTextEdit>("working")->toPlainText().contains("answer: strike = 973.836"));
}

void SolveTabTest::SolvingForAnotherQuantityKeepsTheAnswerAsItsValue() {
    Workbench w;
    QVERIFY(w.Show());
    w.Click("thicknessSolveFor");
    QVERIFY(w.Find<QRadioButton>("thicknessSolveFor")->isChecked());
    QVERIFY(w.Edit("thicknessValue")->isReadOnly());
    QVERIFY(!w.Edit("strikeValue")->isReadOnly());
    // The answer becomes a value to full precision, not as rounded for show.
    QVERIFY(w.Text("strikeValue").startsWith("973.83629195928"));
    QCOMPARE(w.Result(), QString("thickness 114 mm"));

    w.Click("angleSolveFor");
    w.Enter("strikeValue", "1200");
    QVERIFY(w.Result().startsWith("angle "));
    QVERIFY(w.Result().endsWith(" deg"));
    w.Enter("strikeValue", "500");
    QCOMPARE(w.Result(), QString("no angle: the plate is not perforated even at 0°"));
    QCOMPARE(w.Text("angleValue"), QString());
}

void SolveTabTest::UnitsSelectorConvertsTheShownValues() {
    Workbench w;
    QVERIFY(w.Show());
    w.Pick("units", "I");
    QCOMPARE(w.Text("units"), QString("Imperial"));
    QCOMPARE(w.Text("diameterValue"), QString("2.2440944881889764"));
    QCOMPARE(w.Text("diameterUnit"), QString("in"));
    QCOMPARE(w.Text("weightValue"), QString("6.9225150326051565"));
    QCOMPARE(w.Text("weightUnit"), QString("lb"));
    QCOMPARE(w.Text("angleUnit"), QString("deg"));
    QCOMPARE(w.Result(), QString("strike 3195 ft/s"));

    // And back: the digits typed come back.
    w.Pick("units", "M");
    QCOMPARE(w.Text("diameterValue"), QString("57"));
    QCOMPARE(w.Text("weightValue"), QString("3.14"));
    QCOMPARE(w.Result(), QString("strike 973.836 m/s"));

    // One row's unit converts that row alone.
    w.Pick("thicknessUnit", "c");
    QCOMPARE(w.Text("thicknessValue"), QString("11.4"));
    QCOMPARE(w.Result(), QString("strike 973.836 m/s"));
}

void SolveTabTest::AFieldThatCannotBeReadIsMarkedAndTheResultSaysWhy_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("not a number") << "diameterValue"
                                  << "abc"
                                  << "Diameter: 'abc' is not a number";
    QTest::newRow("half typed unit") << "weightValue"
                                     << "3 k"
                                     << "Weight: unknown unit 'k'";
    QTest::newRow("wrong kind of unit") << "thicknessValue"
                                        << "114 kg"
                                        << "Thickness: 'kg' is a unit of mass, not of length";
    QTest::newRow("emptied") << "kfactorValue"
                             << ""
                             << "K factor: is empty";
    QTest::newRow("not physical") << "angleValue"
                                  << "95"
                                  << "angle must be at least 0° and below 90° (got 95 deg)";
}

void SolveTabTest::AFieldThatCannotBeReadIsMarkedAndTheResultSaysWhy() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, why);
    Workbench w;
    QVERIFY(w.Show());
    QLineEdit* edit = w.Edit(qPrintable(field));
    w.Enter(qPrintable(field), text);
    QCOMPARE(w.Result(), why);
    QVERIFY(edit->property("invalid").toBool());
    QVERIFY(!edit->toolTip().isEmpty());
    QVERIFY(!edit->styleSheet().isEmpty());
    QCOMPARE(w.Text("strikeValue"), QString());
    // Nothing interrupted the typing: no dialog, the focus stayed.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(QApplication::focusWidget(), edit);

    w.Enter(qPrintable(field), field == "kfactorValue" ? "2400"
                               : field == "angleValue" ? "0"
                                                       : "57");
    QVERIFY(!edit->property("invalid").toBool());
    QCOMPARE(edit->toolTip(), QString());
    QVERIFY(w.Result().startsWith("strike "));
}

void SolveTabTest::RangeWarningsShowInAStripNotADialog() {
    Workbench w;
    QVERIFY(w.Show());
    QLabel* strip = w.Find<QLabel>("warnings");
    QVERIFY(!strip->isVisible());
    w.Enter("diameterValue", "16 in");
    QVERIFY(strip->isVisible());
    QVERIFY(strip->text().contains("diameter 406.4 mm is outside the classic range 20 to 240 mm"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(w.Result().startsWith("strike "));  // a warning, not a refusal
    w.Enter("diameterValue", "57");
    QVERIFY(!strip->isVisible());

    // In the units of the study, whatever the row's own: as the command
    // line warns in those of --units.
    w.Pick("units", "I");
    w.Enter("diameterValue", "300 mm");
    QVERIFY(strip->text().startsWith(
        "diameter 11.811 in is outside the classic range 0.787402 to 9.44882 in, "
        "where the relation was fitted: an extrapolation\n"));
    QVERIFY(strip->text().contains(" ft/s is outside the classic range 656.168 to 3937.01 ft/s"));
    QVERIFY(!strip->text().contains(" mm") && !strip->text().contains(" m/s"));
}

void SolveTabTest::ExponentsAndTheirClassicReset() {
    Workbench w;
    QVERIFY(w.Show());
    w.Enter("obliquityExponent", "1.5");
    w.Enter("angleValue", "60");
    // cos^1.5 60° = 2^-1.5: the strike is 2^1.5 times the one at 0°.
    QCOMPARE(w.Result(),
             QString("strike %1 m/s").arg(973.836291959284 * std::pow(2, 1.5), 0, 'g', 6));
    w.Enter("weightExponent", "0");
    QVERIFY(w.Edit("weightExponent")->property("invalid").toBool());
    QCOMPARE(w.Result(), QString("the weight exponent must be positive and finite (got 0)"));
    w.Click("classicExponents");
    QCOMPARE(w.Text("weightExponent"), QString("0.5"));
    QCOMPARE(w.Text("obliquityExponent"), QString("1"));
    QVERIFY(!w.Edit("weightExponent")->property("invalid").toBool());
    QCOMPARE(w.Result(), QString("strike 1947.67 m/s"));
}

void SolveTabTest::AllSixGivenAreCheckedAsSolveCheckPrintsIt() {
    Workbench w;
    QVERIFY(w.Show());
    auto* working = w.Find<QPlainTextEdit>("working");
    w.Click("checkAll");
    QVERIFY(w.Find<QRadioButton>("checkAll")->isChecked());
    // The answer solved until now stays as the strike's value, now given.
    QVERIFY(!w.Edit("strikeValue")->isReadOnly());
    QVERIFY(w.Text("strikeValue").startsWith("973.83629195928"));
    w.Enter("strikeValue", "1000");
    // demarre-cli solve --diameter 57 --weight 3.14 --angle 0 --thickness 114 --kfactor 2400
    // --strike 1000 --check
    QCOMPARE(
        working->toPlainText(),
        QString("strike given V = 1000 m/s\n"
                "strike needed K·d^D·b^B/(m^M·cos^A θ) = 973.836 m/s\n"
                "relative difference 0.0268666\n"
                "perforated, with 4.40049 mm of thickness and 26.1637 m/s of velocity to spare"));
    QCOMPARE(
        w.Result(),
        QString("perforated, with 4.40049 mm of thickness and 26.1637 m/s of velocity to spare"));
    w.Enter("strikeValue", "900");
    QVERIFY(w.Result().startsWith("not perforated: "));
    QVERIFY(w.Result().endsWith(" m/s of velocity short"));
    w.Enter("kfactorValue", "x");
    QCOMPARE(w.Result(), QString("K factor: 'x' is not a number"));
    w.Enter("kfactorValue", "2400");

    // Solving again: the row chosen is solved from the other five.
    w.Click("strikeSolveFor");
    QVERIFY(!w.Find<QRadioButton>("checkAll")->isChecked());
    QCOMPARE(w.Result(), QString("strike 973.836 m/s"));
    QVERIFY(w.Edit("strikeValue")->isReadOnly());
}

void SolveTabTest::NoAngleSaysWhyAndTheWorkingIsSolves() {
    Workbench w;
    QVERIFY(w.Show());
    auto* working = w.Find<QPlainTextEdit>("working");
    // demarre-cli solve --diameter 57 --angle 0 --thickness 114 --kfactor 2400 --strike 800
    // --working | sed -n 9,12p (its first line is the answer, which the panel leaves to the result
    // line)
    w.Click("weightSolveFor");
    w.Enter("strikeValue", "800");
    QCOMPARE(working->toPlainText().split('\n').mid(7, 4),
             QStringList({"rearranged for the weight:", "  √m = K·d^0.75·b^0.7 / (V·cos θ)",
                          "     = 2400·0.57^0.75·1.14^0.7 / (800·cos 0°)",
                          "     = 2.15705, so m = 4.65288 kg"}));

    // demarre-cli solve --diameter 57 --weight 3.14 --thickness 114 --kfactor 2400 --strike 900
    w.Click("angleSolveFor");
    w.Enter("weightValue", "3.14");
    w.Enter("strikeValue", "900");
    QCOMPARE(w.Result(), QString("no angle: the plate is not perforated even at 0°"));
    QCOMPARE(working->toPlainText(),
             QString("at 0° the shot perforates 101.856 mm; 114 mm needs a strike of 973.836 m/s"));
}

QTEST_MAIN(SolveTabTest)
#include "solve_tab_test.moc"
