// A catalogue of shells read as the shells of a study's comparison.

#include "engine/study/shell_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace demarre::engine {
namespace {

std::string Read(const std::string& text, ShellCatalogue& catalogue, CatalogueOptions options = {},
                 std::size_t chunk = 1 << 16) {
    MemorySource source(text, chunk);
    return ReadShellCatalogue(source, "shells.csv", options, catalogue);
}

TEST(ShellCatalogue, ReadsEachShellAsTheTextsAStudyHolds) {
    // Columns in any order and case, units from suffixes or the cell itself,
    // a blank line, other columns (a strike) ignored, a quoted name kept whole.
    const std::string text =
        "Strike_ft_s, DIAMETER_in ,weight_lb,kfactor,name\r\n"
        "2700,3,13,1500,A-3in HE\r\n"
        "\r\n"
        "2600,75 mm,15,1650.25,\"B, capped\"\r\n"
        "2500,0.1,2 kg,1e3,\r\n";
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
        ShellCatalogue catalogue;
        ASSERT_EQ(Read(text, catalogue, {}, chunk), "");
        ASSERT_EQ(catalogue.shells.size(), 3u);
        EXPECT_EQ(catalogue.shells[0], (Shell{"A-3in HE", "3 in", "13 lb", "1500"}));
        EXPECT_EQ(catalogue.shells[1], (Shell{"B, capped", "75 mm", "15 lb", "1650.25"}));
        EXPECT_EQ(catalogue.shells[2], (Shell{"", "0.1 in", "2 kg", "1000"}));
        EXPECT_EQ(catalogue.lines, (std::vector<std::int64_t>{2, 4, 5}));
    }
    // Bare columns are in the catalogue's units.
    ShellCatalogue imperial;
    ASSERT_EQ(Read("name,diameter,weight,kfactor\nX,16,2700,1500\n", imperial,
                   {UnitSystem::imperial, UnitSystem::imperial}),
              "");
    EXPECT_EQ(imperial.shells[0], (Shell{"X", "16 in", "2700 lb", "1500"}));
}

TEST(ShellCatalogue, LeavesEmptyCellsToTheCommonValues) {
    CatalogueOptions options;
    options.commonKfactor = true;
    options.commonWeight = true;
    ShellCatalogue catalogue;
    // No K column at all, and one weight left empty: both take the common values.
    ASSERT_EQ(Read("name,diameter,weight\nA,57,\nB,75,6.8\n", catalogue, options), "");
    EXPECT_EQ(catalogue.shells[0], (Shell{"A", "57 mm", "", ""}));
    EXPECT_EQ(catalogue.shells[1], (Shell{"B", "75 mm", "6.8 kg", ""}));
}

TEST(ShellCatalogue, NamesTheLineAndColumnAtFault) {
    struct Case {
        const char* text;
        const char* error;
    } const cases[] = {
        {"", "shells.csv: no header"},
        {"name,diameter,weight,kfactor\n\n", "shells.csv: no shells"},
        {"name,weight,kfactor\nA,1,2000\n",
         "shells.csv: the header has no diameter column (diameter, diameter_mm, diameter_cm, "
         "diameter_m, "
         "diameter_in) and no diameter is given for every shell"},
        {"name,diameter,diameter_in,weight,kfactor\n",
         "shells.csv: two diameter columns: 'diameter' and 'diameter_in'"},
        {"name,Name,diameter,weight,kfactor\n", "shells.csv: two name columns: 'name' and 'Name'"},
        {"name,diameter,weight,kfactor\nA,57,3.14,2400\nB,57,abc,2400\n",
         "shells.csv: line 3, column weight: 'abc' is not a number"},
        {"name,diameter,weight_lb,kfactor\nA,57,0,2400\n",
         "shells.csv: line 2, column weight_lb: weight must be positive and finite (got 0 lb)"},
        {"name,diameter,weight,kfactor\nA,57,3.14,\n",
         "shells.csv: line 2, column kfactor: shell 'A' has no kfactor, and no kfactor is given "
         "for every shell"},
        {"name,diameter,weight,kfactor\n,57,3.14,2400\n,57,,2400\n",
         "shells.csv: line 3, column weight: shell 2 has no weight, and no weight is given for "
         "every shell"},
        {"name,diameter,weight,kfactor\nA,57,3.14,2400,extra\n",
         "shells.csv: line 2: 5 cells, but the header has 4"},
        {"name,diameter,weight,kfactor\n\"A,57,3.14,2400\n", "shells.csv: line 2: "},
        {"name,diameter,weight,kfactor,k_convention\nA,57,3.14,2400,imperial\n",
         "shells.csv: line 2, column k_convention: an imperial K, but the comparison's K "
         "convention is metric "
         "(one convention holds for every shell)"},
        {"name,diameter,weight,kfactor,weight_exponent\nA,57,3.14,2400,0.5\nB,57,3.14,2400,\nC,57,"
         "3.14,2400,0.6\n",
         "shells.csv: line 4, column weight_exponent: 0.6 differs from 0.5 on line 2: one set of "
         "exponents "
         "holds for every shell"},
    };
    for (const Case& c : cases) {
        ShellCatalogue catalogue;
        const std::string error = Read(c.text, catalogue);
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
        EXPECT_FALSE(error.empty()) << c.text;
    }
}

TEST(ShellCatalogue, RefusesMoreShellsThanTheComparisonHolds) {
    CatalogueOptions options;
    options.maxShells = 2;
    ShellCatalogue catalogue;
    EXPECT_EQ(Read("name,diameter,weight,kfactor\nA,57,3,2400\nB,57,3,2400\nC,57,3,2400\n",
                   catalogue, options),
              "shells.csv: line 4: more than 2 shells: a comparison holds at most 2000000 cells "
              "(shells × values)");
}

TEST(ShellCatalogue, ExponentsJoinTheGivenOnesOnlyWhereTheyAgree) {
    ShellCatalogue catalogue;
    ASSERT_EQ(Read("name,diameter,weight,kfactor,Weight_Exponent,obliquity_exponent\n"
                   "A,57,3.14,2400,,1.5\nB,57,3.14,2400,0.55,\n",
                   catalogue),
              "");
    Exponents exponents;
    EXPECT_EQ(MergeCatalogueExponents(catalogue, {false, false, false, false}, exponents), "");
    EXPECT_EQ(exponents.weight, 0.55);
    EXPECT_EQ(exponents.obliquity, 1.5);
    EXPECT_EQ(exponents.diameter, 0.75);
    // An option that set the weight exponent to the same value agrees; another does not.
    Exponents same;
    same.weight = 0.55;
    EXPECT_EQ(MergeCatalogueExponents(catalogue, {true, true, true, false}, same), "");
    Exponents other;
    EXPECT_EQ(MergeCatalogueExponents(catalogue, {true, true, true, false}, other),
              "weight_exponent 0.55 (line 3) differs from the 0.5 given");
}

// A study's shells written as a catalogue and read back: the same shells,
// under either units and either K convention: bare values, values in a unit
// of their own (the other system's), blank ones and names that need quotes.
TEST(StudyShells, WrittenAndReadBackAreTheSameShells) {
    CompareSection compare;  // its common values take the blank fields
    for (const UnitSystem units : {UnitSystem::metric, UnitSystem::imperial})
        for (const std::optional<UnitSystem> k :
             {std::optional<UnitSystem>{}, std::optional{UnitSystem::imperial}}) {
            const bool metric = units == UnitSystem::metric;
            const std::vector<Shell> shells = {
                {"57 mm AP", "57", "3.14", "2400"},
                {"B, \"capped\"", metric ? "3 in" : "75 mm", "", "1650.25"},
                {"", "", metric ? "15 lb" : "6.8 kg", ""}};
            SettingsSection settings;
            settings.units = units;
            settings.kConvention = k;
            settings.exponents.weight = "0.55";
            std::string csv;
            ASSERT_EQ(WriteStudyShells(shells, settings, csv), "");
            const std::string suffixes =
                units == UnitSystem::metric ? "diameter_mm,weight_kg" : "diameter_in,weight_lb";
            EXPECT_EQ(csv.substr(0, csv.find('\n')),
                      "name," + suffixes +
                          ",kfactor,k_convention,diameter_exponent,thickness_exponent,"
                          "weight_exponent,obliquity_exponent");
            MemorySource source(csv);
            std::vector<Shell> back;
            ASSERT_EQ(ReadStudyShells(source, "shells.csv", compare, settings, false, back), "")
                << csv;
            EXPECT_EQ(back, shells) << csv;
        }
}

TEST(StudyShells, PastedRowsComeWithOrWithoutTheirHeader) {
    CompareSection compare;
    SettingsSection metric, imperial;
    imperial.units = UnitSystem::imperial;
    struct Case {
        const char* text;
        const SettingsSection& settings;
        std::vector<Shell> shells;
    } const cases[] = {
        // Without a header, the table's columns in its order; a short row's
        // missing cells, like empty ones, take the common values.
        {"A\t57\t3.14\t2400\r\nB\t3 in\t\t1650\r\nC\t75\r\n",
         metric,
         {{"A", "57", "3.14", "2400"}, {"B", "3 in", "", "1650"}, {"C", "75", "", ""}}},
        // With one, by name in any order; values in the study's units are bare.
        {"Weight_lb\tname\tdiameter_in\tkfactor\n15\t\"X\tY\"\t3\t1500\n",
         imperial,
         {{"X\tY", "3", "15", "1500"}}},
        {"Weight_lb\tname\tdiameter_in\tkfactor\n15\tX\t3\t1500\n",
         metric,
         {{"X", "3 in", "15 lb", "1500"}}},
    };
    for (const Case& c : cases) {
        MemorySource source(c.text);
        std::vector<Shell> shells;
        ASSERT_EQ(ReadStudyShells(source, "pasted", compare, c.settings, true, shells), "")
            << c.text;
        EXPECT_EQ(shells, c.shells) << c.text;
    }
}

TEST(StudyShells, RefusesWhatCannotBeReadOrWrittenAndChangesNothing) {
    CompareSection compare;
    compare.kfactor = "";  // no common K: a shell needs its own
    const SettingsSection settings;
    struct Case {
        const char* text;
        bool pasted;
        const char* error;
    } const cases[] = {
        {"A\t57\t3.14\t2400\t900\n", true,
         "pasted: line 1: 5 cells, but rows without a header have 4 (name, diameter, weight, "
         "kfactor)"},
        {"A\t57\t3.14\n", true,
         "pasted: line 1, column kfactor: shell 'A' has no kfactor, and no kfactor is given for "
         "every shell"},
        {"name,diameter,weight,kfactor,weight_exponent\nA,57,3.14,2400,0.6\n", false,
         "pasted: weight_exponent 0.6 (line 2) differs from the 0.5 given by the study"},
        {"name,diameter,weight,kfactor\nA,57,3.14,2400\nB,57,heavy,2400\n", false,
         "pasted: line 3, column weight: 'heavy' is not a number"},
    };
    for (const Case& c : cases) {
        MemorySource source(c.text);
        std::vector<Shell> shells = {{"kept", "", "", "2400"}};
        EXPECT_EQ(ReadStudyShells(source, "pasted", compare, settings, c.pasted, shells), c.error);
        EXPECT_EQ(shells, (std::vector<Shell>{{"kept", "", "", "2400"}}));
    }
    std::string csv = "kept";
    EXPECT_EQ(
        WriteStudyShells({{"A", "57", "3.14", "2400"}, {"", "57", "0 kg", "2400"}}, settings, csv),
        "shell 2, weight: weight must be positive and finite (got 0 kg)");
    EXPECT_EQ(WriteStudyShells({{"A", "57 yd", "3.14", "2400"}}, settings, csv),
              "shell 'A', diameter: unknown unit 'yd'");
    EXPECT_EQ(csv, "kept");
}

}  // namespace
}  // namespace demarre::engine
