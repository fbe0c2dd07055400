#include "cli/command_line.h"

int main(int argc, char** argv) { return demarre::cli::RunCommandLine(argc, argv); }
