// Writes a CSV table of guns, plates and velocities for the batch benchmark:
// `csv_generate ROWS [SEED] [DIGITS]` to standard output. The mix: a third of
// the rows solve each of strike velocity, K factor and thickness; about one
// row in a hundred fails a range check and one in two hundred stops at the
// gate. Values have the few decimals a person types, or with DIGITS (such as
// 9) that many significant digits each, as a spreadsheet's export gives them.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// A value in [low, high] with `decimals` digits after the point, as a person
// would type it.
int significantDigits = 0;  // 0: `decimals` after the point

std::string Typed(std::mt19937_64& random, double low, double high, int decimals) {
    const double value = std::uniform_real_distribution<double>(low, high)(random);
    char text[48];
    if (significantDigits > 0)
        std::snprintf(text, sizeof text, "%#.*g", significantDigits, value);  // zeros kept
    else
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: csv_generate ROWS [SEED] [DIGITS]\n");
        return 2;
    }
    if (argc > 3) significantDigits = std::atoi(argv[3]);
    const long rows = std::atol(argv[1]);
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261215);
    std::string out = "name,diameter,weight,angle,thickness,kfactor,strike\n";
    for (long row = 0; row < rows; ++row) {
        // One statement per draw, so the table is the same whatever the compiler.
        const int diameterDecimals = static_cast<int>(random() % 2);
        std::string diameter = Typed(random, 20, 240, diameterDecimals);
        const std::string weight = Typed(random, 0.2, 200, 2);
        const bool square = random() % 3 == 0;
        const int angleDecimals = static_cast<int>(random() % 2);
        const std::string angle = !square                 ? Typed(random, 0, 45, angleDecimals)
                                  : significantDigits > 0 ? "0.00000000"
                                                          : "0";
        const int thicknessDecimals = static_cast<int>(random() % 2);
        std::string thickness = Typed(random, 20, 300, thicknessDecimals);
        std::string kfactor = Typed(random, 2000, 3000, 0);
        std::string strike = Typed(random, 200, 1200, 1);
        switch (row % 3) {
            case 0:
                strike.clear();
                break;
            case 1:
                kfactor.clear();
                break;
            default:
                thickness.clear();
                break;
        }
        const unsigned odd = random() % 1000;
        if (odd < 10)
            diameter = "300";  // fails its check
        else if (odd < 15)
            strike = kfactor = "";  // stops at the gate
        out += "gun " + std::to_string(row) + ',' + diameter + ',' + weight + ',' + angle + ',' +
               thickness + ',' + kfactor + ',' + strike + '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
