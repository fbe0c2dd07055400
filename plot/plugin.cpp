// The shared library demarre-cli loads for --plot (see plugin.h).
#include <QApplication>
#include <cstdio>

#include "chart/plot_plugin.h"
#include "plot/chart.h"

namespace {

// Qt's warnings about its surroundings (no runtime directory, no session)
// mean nothing to someone writing a chart to a file; real failures still show.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "demarre-cli: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int demarre_plot_render_v3(
    const demarre::plot::ChartData& data, const std::string& path, std::string& error) {
    if (!QApplication::instance()) {
        // No display is needed to draw into a file.
        qInstallMessageHandler(QuietMessages);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "demarre-cli";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }
    return static_cast<int>(demarre::plot::RenderChart(data, path, error));
}
