/*
 * Checks a plot's file name and draws the plot through a shared library opened at run time.
 * RenderPlot looks for the library relative to the executable, not the working directory, resolves
 * one entry point in it and turns that function's result into an exit status.
 */
#include "cli/plot_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "chart/plot_plugin.h"
#include "cli/exit_status.h"

namespace demarre::cli {
namespace {

// The directory of the running program.
std::string ProgramDirectory() {
    std::vector<char> buffer(4096);
    // readlink writes no terminating null, so the path is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

bool IsPlotFileName(const std::string& path) {
    std::string lower = path;
    // The unsigned char parameter keeps bytes above 0x7F from reaching tolower as negative values,
    // which is undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const auto ends = [&](const std::string& e) {
        // Strictly longer, so the bare name \".svg\" is refused; the test also keeps the
        // subtraction from wrapping around.
        return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    return ends(".svg") || ends(".png");
}

int RenderPlot(const plot::ChartData& data, const std::string& path, std::string& error) {
    // Beside the program in the build tree; under lib/demarre once installed.
    const std::string directory = ProgramDirectory();
    const std::string candidates[] = {
        directory + "/" DEMARRE_PLOT_LIBRARY,
        directory + "/" DEMARRE_PLOT_INSTALLED "/" DEMARRE_PLOT_LIBRARY};
    void* library = nullptr;
    std::string reasons;
    for (const std::string& candidate : candidates) {
        library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library) break;
        // dlerror describes the latest failure and the next dlopen may replace it, so each reason
        // is saved at once; the error then tells why both places failed.
        reasons += std::string(reasons.empty() ? "" : "; ") + ::dlerror();
    }
    if (!library) {
        error = "plotting is not available (" + reasons + ")";
        return kExitFailed;
    }
    // The library stays loaded until the program ends: Qt cannot be unloaded.
    const auto render = reinterpret_cast<DemarrePlotRender>(::dlsym(library, DEMARRE_PLOT_ENTRY));
    if (!render) {
        error = "the plot plugin has no " DEMARRE_PLOT_ENTRY;
        return kExitFailed;
    }
    // 0 written, 1 not opened, 2 opened but not written (chart/plot_plugin.h).
    switch (render(data, path, error)) {
        case 0:
            return kExitSolved;
        case 2:
            return kExitWriteFailed;
        default:
            return kExitFailed;
    }
}

}  // namespace demarre::cli
