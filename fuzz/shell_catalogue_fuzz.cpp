// Fuzzes the reading of a catalogue of shells (`demarre-cli compare
// --shells`) and the comparison made of it:
//  - they never crash (the sanitizers watch);
//  - a refusal names the input; an accepted catalogue has shells, each on a
//    later line than the one before;
//  - every accepted shell can be compared: each value the reader kept reads
//    back as a usable one, and an empty one takes a common value that was
//    said to be given;
//  - read as a study reads it (values in its units bare), the shells written
//    as the study's catalogue read back as the very same shells.
// The first byte picks the unit system, the K convention, which common
// values are given, how many bytes each read hands over, whether the text is
// pasted rows (tab-separated, the header optional) and whether values in the
// study's units are written bare.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/byte_source.h"
#include "engine/study/shell_catalogue.h"
#include "engine/study/study.h"

using namespace demarre;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    engine::MemorySource source(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                                1 + options % 5);
    engine::CatalogueOptions read;
    read.units = options & 1 ? engine::UnitSystem::imperial : engine::UnitSystem::metric;
    read.kConvention = options & 2 ? engine::UnitSystem::imperial : engine::UnitSystem::metric;
    read.commonDiameter = (options & 4) != 0;
    read.commonWeight = (options & 8) != 0;
    read.commonKfactor = (options & 16) != 0;
    read.maxShells = 64;
    const bool pasted = (options & 32) != 0;
    read.delimiter = pasted ? '\t' : ',';
    read.headerOptional = pasted;
    read.bareInUnits = (options & 64) != 0;
    engine::ShellCatalogue catalogue;
    const std::string error = engine::ReadShellCatalogue(source, "input", read, catalogue);
    if (!error.empty()) {
        if (error.rfind("input: ", 0) != 0) std::abort();
        return 0;
    }
    if (catalogue.shells.empty() || catalogue.shells.size() != catalogue.lines.size() ||
        catalogue.shells.size() > read.maxShells)
        std::abort();
    for (std::size_t i = 1; i < catalogue.lines.size(); ++i)
        if (catalogue.lines[i] <= catalogue.lines[i - 1]) std::abort();

    engine::CompareSection compare;
    compare.diameter = read.commonDiameter ? "57" : "";
    compare.weight = read.commonWeight ? "3.14" : "";
    compare.kfactor = read.commonKfactor ? "2400" : "";
    compare.fixed = "30";
    compare.values = "500,900";
    compare.shells = catalogue.shells;
    engine::SettingsSection settings;
    settings.units = read.units;
    settings.kConvention = read.kConvention;
    const engine::CompareTable table = engine::EvaluateCompare(compare, settings);
    if (!table.error.empty() || table.shells.size() != catalogue.shells.size()) std::abort();

    if (!read.bareInUnits) return 0;
    // The catalogue's exponents are the study's; exponents no study can hold are not written.
    engine::Exponents exponents;
    if (!engine::MergeCatalogueExponents(catalogue, {false, false, false, false}, exponents)
             .empty())
        std::abort();
    settings.exponents = {
        engine::ShortestDecimal(exponents.diameter), engine::ShortestDecimal(exponents.thickness),
        engine::ShortestDecimal(exponents.weight), engine::ShortestDecimal(exponents.obliquity)};
    std::string csv, unusable;
    if (!engine::ReadSettings(settings, unusable)) return 0;
    if (!engine::WriteStudyShells(catalogue.shells, settings, csv).empty()) std::abort();
    engine::MemorySource written(csv);
    std::vector<engine::Shell> back;
    if (!engine::ReadStudyShells(written, "written", compare, settings, false, back).empty() ||
        back != catalogue.shells)
        std::abort();
    return 0;
}
