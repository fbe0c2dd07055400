#pragma once
// The last resort of every program: an exception nothing caught (or any
// other call of std::terminate) ends the program with one line on standard
// error and exit status 1, instead of an abort and a core dump.

namespace demarre::engine {

// Installs the handler; `program` ("demarre-cli") starts its message and
// must outlive the program (a string literal).
void InstallLastResort(const char* program);

}  // namespace demarre::engine
