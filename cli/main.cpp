/*
 * Calls InstallLastResort before RunCommandLine, whose result becomes the process's exit status.
 */
#include "cli/command_line.h"
#include "engine/process/last_resort.h"

int main(int argc, char** argv) {
    demarre::engine::InstallLastResort("demarre-cli");
    return demarre::cli::RunCommandLine(argc, argv);
}
