// demarre-cli solve, run as a script runs it: answers in each unit system and
// K convention, JSON, the working, and every exit status.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"

namespace demarre::testing {
namespace {

// Runs the solve command through RunCli and checks the exit status, standard output and standard
// error that come back. A table of Case values feeds one parameterised test that compares plain
// text output, while the later tests loop over small local tables for JSON, search the working for
// chosen lines, and hold solve against the program run with no command name. Many argument lists
// grow from kShot, which leaves both the K factor and the strike open, so adding one of them makes
// the other the unknown. Args then puts the command name in front. Expected numbers are literal
// text, so a change in rounding or wording shows up as a failure.
std::vector<std::string> Args(std::vector<std::string> rest) {
    rest.insert(rest.begin(), "solve");
    return rest;
}

// One run of solve and what it must give. The fields are filled by position in the table below, so
// their order matters, and the text pointers refer to string literals, which outlive the tests.
struct Case {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    std::vector<std::string> args;  // after "solve"
    // In this table 0 is an answer, with or without a warning, 1 a value that cannot be used, 2 a
    // usage error, 3 the wrong number of quantities left out, and 4 a well-formed question that
    // has no solution.
    int status;
    const char* out;      // the whole of standard output
    const char* errPart;  // must appear in standard error ("" for none expected)
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so it
// has to stay in the same namespace as Case. Without it a failing case would be shown as a dump of
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own: TestWithParam supplies GetParam, and the cases come from the
// instantiation further down.
class Solve : public ::testing::TestWithParam<Case> {};

// The body runs once for each Case. The checks are EXPECTs, so a wrong status still lets both
// output streams be compared in the same run.
TEST_P(Solve, PrintsAndExitsAsExpected) {
    const Case& c = GetParam();
    const CliRun run = RunCli(Args(c.args));
    // Standard error is added to the failure message because it usually says why the program left
    // with another status.
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    // Tests the first character, so "" means that standard error must be completely empty, not
    // that it goes unchecked. A case that starts to warn therefore fails until its errPart says
    // so.
    if (*c.errPart)
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    else
        EXPECT_EQ(run.err, "");
}

const std::vector<std::string> kShot = {"--diameter", "57", "--weight",    "3.14",
                                        "--angle",    "0",  "--thickness", "114"};

// Appends to a copy, so kShot stays the same for the next case. One more quantity makes a solvable
// request, while none or two more give the wrong number of unknowns, unless --check is there to
// ask for all six.
std::vector<std::string> Shot(std::vector<std::string> more) {
    std::vector<std::string> all = kShot;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// The expected values follow from the 973.836 m/s of kShot. At 30° it is divided by cos 30°,
// giving 1124.49, and at 60° with obliquity exponent 1.5 by 0.5^1.5, giving 2754.42. A strike of
// 1200 needs cos θ = 973.836 / 1200 = 0.8115, so θ is 35.7543°, and twice the figure gives 60°. A
// strike of 900 would need a cosine of 1.082, hence status 4. For --check, 1000 / 973.836 - 1 is
// 0.0268666. The lambda at the end takes each test's name from the case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Solve,
    ::testing::Values(
        Case{"strike", Shot({"--kfactor", "2400"}), 0, "strike 973.836 m/s\n", ""},
        Case{"strike_in_imperial_units",
             {"--diameter", "57mm", "--weight", "3.14kg", "--angle", "0", "--thickness", "114mm",
              "--kfactor", "2400", "--units", "imperial", "--k-units", "metric"},
             0,
             "strike 3195 ft/s\n",
             ""},
        Case{"imperial_values_without_units",
             {"--diameter", "2.2440944881889764", "--weight", "6.922515032605156", "--angle", "0",
              "--thickness", "4.488188976377953", "--kfactor", "2400", "--units", "imperial",
              "--k-units", "metric"},
             0,
             "strike 3195 ft/s\n",
             ""},
        Case{"imperial_k", Shot({"--strike", "973.836291959284", "--k-units", "imperial"}), 0,
             "kfactor 1602.77 (imperial K: in, lb, ft/s)\n", ""},
        Case{"units_written_with_values",
             {"--diameter", "5.7cm", "--weight", "3140 g", "--angle", "0rad", "--thickness",
              "0.114 m", "--kfactor", "2400"},
             0,
             "strike 973.836 m/s\n",
             ""},
        Case{"diameter",
             {"--weight", "3.14", "--angle", "0", "--thickness", "114", "--kfactor", "2400",
              "--strike", "973.836291959284"},
             0,
             "diameter 57 mm\n",
             ""},
        Case{"weight",
             {"--diameter", "57", "--angle", "0", "--thickness", "114", "--kfactor", "2400",
              "--strike", "973.836291959284"},
             0,
             "weight 3.14 kg\n",
             ""},
        Case{"angle",
             {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400",
              "--strike", "1200"},
             0,
             "angle 35.7543 deg\n",
             ""},
        Case{"greatest_angle",
             {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400",
              "--strike", "1947.672583918568"},
             0,
             "angle 60 deg\n",
             "warning: angle 60 deg is outside the classic range 0 to 45 deg"},
        Case{"obliquity_exponent",
             {"--diameter", "57", "--weight", "3.14", "--angle=60", "--thickness", "114",
              "--kfactor", "2400", "--obliquity-exponent", "1.5"},
             0,
             "strike 2754.42 m/s\n",
             "strike 2754.42 m/s is outside the classic range 200 to 1200 m/s"},
        // K's classic range means nothing with other exponents: no warning.
        Case{"exponents", Shot({"--kfactor", "1500", "--exponents", "1,1,1"}), 0,
             "strike 310.414 m/s\n", ""},
        Case{"no_angle",
             {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400",
              "--strike", "900"},
             4,
             "",
             "no angle: the plate is not perforated even at 0°"},
        Case{"nothing_left_out", Shot({"--kfactor", "2400", "--strike", "900"}), 3, "",
             "leave exactly one"},
        Case{"two_left_out",
             {"--diameter", "57", "--weight", "3.14", "--angle", "0", "--kfactor", "2400"},
             3,
             "",
             "leave exactly one"},
        Case{"invalid_value",
             {"--diameter", "0", "--weight", "3.14", "--angle", "0", "--thickness", "114",
              "--kfactor", "2400"},
             1,
             "",
             "diameter must be positive and finite (got 0 mm)"},
        Case{"unit_of_another_kind",
             {"--diameter", "57kg", "--weight", "3.14", "--angle", "0", "--thickness", "114",
              "--kfactor", "2400"},
             1,
             "",
             "diameter: 'kg' is a unit of mass, not of length"},
        Case{"unknown_unit", Shot({"--kfactor", "2400 furlongs"}), 1, "",
             "kfactor: unknown unit 'furlongs'"},
        Case{"angle_of_90",
             {"--diameter", "57", "--weight", "3.14", "--angle", "90deg", "--thickness", "114",
              "--kfactor", "2400"},
             1,
             "",
             "angle must be at least 0° and below 90°"},
        Case{"unknown_option", Shot({"--kfactor", "2400", "--bogus", "1"}), 2, "", "Usage:"},
        // A value that would retitle the terminal is shown escaped.
        Case{"control_bytes_escaped", Shot({"--kfactor", "x\x1b]0;t\a"}), 1, "",
             "kfactor: 'x\\e]0;t\\x07' is not a number"},
        Case{"control_bytes_escaped_in_usage", Shot({"--kfactor", "2400", "--units", "\x1b[31m"}),
             2, "", "not '\\e[31m'"},
        Case{"bad_units", Shot({"--kfactor", "2400", "--units", "cubits"}), 2, "",
             "--units must be metric or imperial, not 'cubits'"},
        Case{"bad_k_units", Shot({"--kfactor", "2400", "--k-units", ""}), 2, "",
             "--k-units must be"},
        Case{"bad_exponents", Shot({"--kfactor", "2400", "--exponents", "0.75,0.7"}), 2, "",
             "--exponents takes three numbers D,B,M"},
        Case{"zero_exponent", Shot({"--kfactor", "2400", "--exponents", "0.75,0,0.5"}), 2, "",
             "the thickness exponent must be positive"},
        Case{"bad_obliquity_exponent", Shot({"--kfactor", "2400", "--obliquity-exponent", "x"}), 2,
             "", "the obliquity exponent: 'x' is not a number"},
        // Warnings are in the units of the request.
        Case{"imperial_warning",
             {"--diameter", "57mm", "--weight", "3.14kg", "--angle", "0", "--kfactor", "1602.77",
              "--strike", "800ft/s", "--units", "imperial"},
             0,
             "thickness 0.620808 in\n",
             "warning: thickness 0.620808 in is outside the classic range 0.787402 to 11.811 in"},
        // An imperial K is checked against the classic range converted.
        Case{"implausible_imperial_k", Shot({"--strike", "600", "--k-units", "imperial"}), 0,
             "kfactor 987.501 (imperial K: in, lb, ft/s)\n",
             "kfactor 987.501 is outside the plausible range 1335.65 to 2003.47 of an imperial K"},
        Case{"digits", Shot({"--kfactor", "2400", "--digits", "3"}), 0, "strike 974 m/s\n", ""},
        Case{"digits_17", Shot({"--kfactor", "2400", "--digits=17"}), 0,
             "strike 973.83629195928393 m/s\n", ""},
        Case{"digits_out_of_range", Shot({"--kfactor", "2400", "--digits", "0"}), 2, "",
             "--digits"},
        // What people type: a degree sign; a decimal comma is refused with the fix.
        Case{"degree_sign",
             {"--diameter", "57", "--weight", "3.14", "--angle", "30\u00b0", "--thickness", "114",
              "--kfactor", "2400"},
             0,
             "strike 1124.49 m/s\n",
             ""},
        Case{"degree_sign_spaced",
             {"--diameter", "57", "--weight", "3.14", "--angle", "30 \u00b0", "--thickness", "114",
              "--kfactor", "2400"},
             0,
             "strike 1124.49 m/s\n",
             ""},
        Case{"decimal_comma",
             {"--diameter", "57", "--weight", "3,14", "--angle", "0", "--thickness", "114",
              "--kfactor", "2400"},
             1,
             "",
             "weight: '3,14' has a decimal comma: write it with a point, '3.14'"},
        // No angle says what the shot does at 0°.
        Case{"no_angle_explained",
             {"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400",
              "--strike", "900"},
             4,
             "",
             "at 0° the shot perforates 101.856 mm; 114 mm needs a strike of 973.836 m/s"},
        // --check: all six given.
        Case{"check_perforated", Shot({"--kfactor", "2400", "--strike", "1000", "--check"}), 0,
             "strike given V = 1000 m/s\n"
             "strike needed K·d^D·b^B/(m^M·cos^A θ) = 973.836 m/s\n"
             "relative difference 0.0268666\n"
             "perforated, with 4.40049 mm of thickness and 26.1637 m/s of velocity to spare\n",
             ""},
        Case{"check_needs_all_six", Shot({"--kfactor", "2400", "--check"}), 3, "",
             "--check needs all six"},
        // Terms beyond the double's range are named, not taken for "no angle".
        Case{"overflowing_term",
             {"--diameter", "57", "--weight", "3.14", "--angle", "0", "--thickness", "114",
              "--exponents", "1e308,1e308,0.5", "--strike", "973.8"},
             1,
             "",
             "the diameter term d^D (diameter 57 mm) does not fit a double"},
        Case{"option_as_a_value", Shot({"--strike", "--kfactor", "2400"}), 2, "",
             "--strike needs a value"}),
    [](const auto& info) { return std::string(info.param.name); });

// With --json, failures are printed on standard output as objects too, so a script reads one
// stream in either case. Usage errors carry "usage": true and a null field, while a bad value
// names its field.
TEST(SolveJson, ObjectsForAnswersAndFailures) {
    // The whole output is compared, so key order, spacing and the final newline are part of what
    // is fixed here. A K of 1500 scales the strike by 1500 / 2400, giving 608.6476824745525, and a
    // solved K has a null unit.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;
    } cases[] = {
        {Shot({"--kfactor", "2400", "--json"}), 0,
         "{\"solved\": \"strike\", \"value\": 973.8362919592839, \"unit\": \"m/s\", "
         "\"k_convention\": \"metric\", \"warnings\": []}\n"},
        {Shot({"--strike", "973.8362919592839", "--json"}), 0,
         "{\"solved\": \"kfactor\", \"value\": 2400, \"unit\": null, \"k_convention\": \"metric\", "
         "\"warnings\": []}\n"},
        {Shot({"--kfactor", "1500", "--json"}), 0,
         "{\"solved\": \"strike\", \"value\": 608.6476824745525, \"unit\": \"m/s\", "
         "\"k_convention\": \"metric\", \"warnings\": "
         "[\"kfactor 1500 is outside the classic range 2000 to 3000 of a metric K, where the "
         "relation was "
         "fitted: an extrapolation\"]}\n"},
        {{"--diameter", "-1", "--weight", "3.14", "--angle", "0", "--thickness", "114", "--kfactor",
          "2400", "--json"},
         1,
         "{\"error\": \"diameter must be positive and finite (got -1 mm)\", \"field\": "
         "\"diameter\"}\n"},
        {{"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400",
          "--strike", "900", "--json"},
         4,
         "{\"error\": \"no angle: the plate is not perforated even at 0°\", \"solved\": \"angle\", "
         "\"explanation\": \"at 0° the shot perforates 101.856 mm; 114 mm needs a strike of "
         "973.836 m/s\", "
         "\"thickness_at_0\": 101.85577154967419, \"strike_needed_at_0\": 973.8362919592839}\n"},
        {Shot({"--json", "--units", "si"}), 2,
         "{\"error\": \"--units must be metric or imperial, not 'si'\", \"field\": null, "
         "\"usage\": true}\n"},
        {{"--diameter", "57", "--weight", "3.14", "--thickness", "114", "--kfactor", "2400",
          "--angle", "--json"},
         2,
         "{\"error\": \"--angle needs a value\", \"field\": null, \"usage\": true}\n"},
    };
    // No case name is traced here: a failure is recognised by the expected text that gets printed.
    for (const auto& c : cases) {
        const CliRun run = RunCli(Args(c.args));
        // Status is compared even where an error object was printed, because --json must not turn
        // a failure into exit status 0.
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// The input makes the steps easy to follow by hand: 16^0.75 is exactly 8, and at angle 0 the
// cosine term is 1. K is then 2500 · √2700 / (8 · 12^0.7), or about 2851.71.
TEST(SolveWorking, ShowsTheStepsAndAChecksThatCloses) {
    const CliRun run =
        RunCli(Args({"--diameter", "16 in", "--weight", "2700 lb", "--angle", "0", "--thickness",
                     "12 in", "--strike", "2500 ft/s", "--units", "imperial", "--working"}));
    // Fatal, because after a failed run the searches below would only add noise.
    ASSERT_EQ(run.status, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test: the
    // ordinary answer line must come first and the working after it. Unlike find, it does not
    // search the rest of the text.
    EXPECT_EQ(run.out.rfind("kfactor 2851.71 (imperial K: in, lb, ft/s)\nin the units of the "
                            "imperial K (in, lb, ft/s):\n"
                            "  diameter = 16 in\n",
                            0),
              0u)
        << run.out;
    // The line breaks are part of the search text, so the step must end at 8, with no stray digits
    // such as 8.0000001.
    EXPECT_NE(run.out.find("  d^0.75 = 8\n"), std::string::npos);
    // The answer line shows more digits than the summary at the top, where the same K is rounded
    // to 2851.71.
    EXPECT_NE(run.out.find("answer: kfactor = 2851.707852624402 (imperial K)\n"),
              std::string::npos);
    // Putting the solved K back into the relation must return the strike that was given, which
    // ties the printed steps to the answer.
    EXPECT_NE(run.out.find("check: K·d^D·b^B/(m^M·cos^A θ) = 2500 against strike 2500"),
              std::string::npos);

    // The same shot in metric: the working's diameter is 0.57, not 57, because the metric K takes
    // lengths in decimetres.
    const CliRun json = RunCli(Args(Shot({"--kfactor", "2400", "--json", "--working"})));
    EXPECT_NE(json.out.find(
                  "\"working\": {\"k_convention\": \"metric\", \"inputs\": {\"diameter\": 0.57,"),
              std::string::npos)
        << json.out;
}

// In the classic ranges, with the classic exponents and metric K, the general
// solve agrees with the classic one.
TEST(SolveAgreement, WithTheClassicJsonValues) {
    // Several inputs sit at or just inside the limits that the warnings quote, such as diameter
    // 240, weight 0.2, angle 45, thickness 20 and strike 1200 in the second case.
    const struct {
        std::vector<std::string> classic;
        // Looked for only in the output of solve, which has to work out the unknown from what was
        // left out.
        const char* solved;
    } cases[] = {
        {{"--diameter", "57", "--weight", "3.14", "--angle", "0", "--thickness", "114", "--kfactor",
          "2400"},
         "strike"},
        {{"--diameter", "240", "--weight", "0.2", "--angle", "45", "--thickness", "20", "--strike",
          "1200"},
         "kfactor"},
        {{"--diameter", "20.5", "--weight", "199", "--angle", "33.3", "--kfactor", "2999",
          "--strike", "201"},
         "thickness"},
        {{"--diameter", "128", "--weight", "28.3", "--angle", "30", "--kfactor", "2250", "--strike",
          "880"},
         "thickness"},
    };
    // Both runs get identical arguments, and the only difference is the command name that Args
    // adds to the second.
    for (const auto& c : cases) {
        std::vector<std::string> classic = c.classic;
        classic.push_back("--json");
        const CliRun a = RunCli(classic);
        const CliRun b = RunCli(Args(classic));
        // Skips the nine characters of the key, its colon and the space, and lets stod stop at the
        // comma after the number. It relies on the key being there, so the statuses are checked
        // first.
        const auto value = [](const std::string& out) {
            return std::stod(out.substr(out.find("\"value\": ") + 9));
        };
        // These are fatal so that value is not called on an error object, which has no number to
        // read.
        ASSERT_EQ(a.status, 0);
        ASSERT_EQ(b.status, 0) << b.out;
        EXPECT_NE(b.out.find(std::string("\"solved\": \"") + c.solved), std::string::npos);
        // Comparing the ratio makes the tolerance relative, whatever the size of the answer.
        // Neighbouring doubles just above 1 are about 2.2e-16 apart, so 1e-15 allows a difference
        // of a few last digits and no more.
        EXPECT_NEAR(value(b.out) / value(a.out), 1, 1e-15) << a.out << b.out;
    }
}

}  // namespace
}  // namespace demarre::testing
