// Fuzzes the number reader against its own invariants:
//  - it never crashes (the sanitizers watch);
//  - IsNumber agrees with an independent regular-expression model of the
//    number grammar;
//  - a value read agrees with glibc's correctly rounding strtold wherever
//    both grammars apply;
//  - a value that passes a range check lies within it, and a text with a
//    written exponent of 5120 or more never passes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "solver/number_reader.h"

namespace {

const std::regex& GrammarModel() {
    // Blanks, an optional sign, then something (checked separately), all of
    // it digits, an optional point with digits, an optional exponent.
    static const std::regex model("^ *[+-]?[0-9]*(\\.[0-9]*)?([eE][+-]?[0-9]+)?$");
    return model;
}

bool ModelAccepts(const std::string& text) {
    if (text.empty() || !std::regex_match(text, GrammarModel())) return false;
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return false;
    if (text[i] == '+' || text[i] == '-') ++i;
    return i < text.size();
}

// The written exponent, saturated, or 0 without one.
long WrittenExponent(const std::string& text) {
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos) return 0;
    std::size_t i = e + 1;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    long value = 0;
    for (; i < text.size(); ++i) value = std::min(value * 10 + (text[i] - '0'), 1000000L);
    return negative ? -value : value;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    demarre::IsNumber(text, ok);
    Check(ok == ModelAccepts(text));
    const auto value = demarre::ReadNumber(text);
    Check(value.has_value() == ok);

    if (ok) {
        const long exponent = WrittenExponent(text);
        const bool hasDigits = text.find_first_of("0123456789") < text.find_first_of("eE");
        if (hasDigits && std::labs(exponent) < demarre::kExponentGiveUp && size < 2000) {
            const long double expected = std::strtold(text.c_str(), nullptr);
            Check(*value == expected || (std::isnan(*value) && std::isnan(expected)));
            Check(std::signbit(*value) == std::signbit(expected));
        }
        if (exponent >= demarre::kExponentGiveUp) Check(std::isinf(*value));
    }

    static const double kRanges[][2] = {{20, 240}, {0.2, 200},   {0, 45},
                                        {20, 300}, {2000, 3000}, {200, 1200}};
    for (const auto& range : kRanges) {
        double read = -1;
        bool inRange = false;
        demarre::ReadInRange(text, read, inRange, range[0], range[1]);
        if (inRange) {
            Check(read >= range[0] && read <= range[1]);
            Check(WrittenExponent(text) < demarre::kExponentGiveUp);
        } else {
            Check(read == 0);
        }
    }
    return 0;
}
