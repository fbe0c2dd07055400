// The calculator's entry: one window, Qt's event loop, exit code 0 when the
// window is closed. The program reads no command line of its own; Qt's
// options are left to Qt.

#include <QApplication>
#include <QList>
#include <QPair>
#include <cstdio>
#include <cstdlib>

#include "ui/appearance.h"
#include "ui/form1_window.h"

namespace {

QtMessageHandler qtHandler = nullptr;
// What Qt said while it started its platform, held back until we know
// whether the start failed.
QList<QPair<QtMsgType, QString>> startupMessages;

// While the application object is being made, Qt reports a display it cannot
// open with a fatal message, which aborts the program. Turn that into one
// plain message and exit status 1.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        startupMessages.append({type, text});
        return;
    }
    // Qt's fatal text is generic ("no Qt platform plugin could be
    // initialized..."); its first warning names the display.
    QString reason = text.section('\n', 0, 0);
    for (const auto& [kind, message] : startupMessages)
        if (kind >= QtWarningMsg) {
            reason = message;
            break;
        }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        reason += " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    std::fprintf(stderr, "demarre: cannot open a display: %s\n", qPrintable(reason));
    std::fflush(stderr);
    Q_UNUSED(context);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    qtHandler = qInstallMessageHandler(StartupMessages);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const auto& [type, text] : startupMessages) qtHandler(type, QMessageLogContext(), text);
    startupMessages.clear();
    QApplication::setWindowIcon(demarre::AppIcon());
    QGuiApplication::setDesktopFileName("demarre");

    demarre::Form1Window form1;
    form1.show();
    return QApplication::exec();
}
