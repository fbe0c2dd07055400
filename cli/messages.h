#pragma once
// What every command of demarre-cli says, and how, in one place: text from
// outside shown safely, JSON strings, writes to a stream, a usage error and a
// command's failure as text and as JSON, and the check that standard output
// really took what was written to it. Exit statuses are exit_status.h's.

#include <cstdio>
#include <string>
#include <string_view>

namespace demarre::cli {

// `text` safe to show on a terminal: control bytes (C0, DEL and the C1 range),
// bytes that are not UTF-8 and the backslash itself appear as escapes (\e,
// \t, \x9b, \\...), so an argument or a cell cannot move the cursor or retitle
// the terminal. Printable UTF-8 passes unchanged.
std::string Printable(std::string_view text);

// `text` as a JSON string literal: quotes, backslashes and control bytes
// escaped, a byte that is not UTF-8 replaced by U+FFFD, so the object it
// goes into is always valid JSON.
std::string JsonString(std::string_view text);

// Writes all of `text` to `stream`; false on a write error.
bool Write(std::FILE* stream, std::string_view text);

// A usage error: "PROGRAM: MESSAGE" (shown Printable) on standard error,
// then `usage`; with `json`, also {"error": MESSAGE, "field": null,
// "usage": true} on standard output, so a script that asked for JSON always
// gets an object. Returns kExitUsage.
int UsageError(std::string_view program, std::string_view usage, std::string_view message,
               bool json);

// A command that cannot go on: "PROGRAM: MESSAGE" (shown Printable) on
// standard error or, with `json`, {"error": MESSAGE, JSONFIELDS} on standard
// output instead. Returns `status`, one of exit_status.h.
int Fail(std::string_view program, int status, std::string_view message, bool json = false,
         std::string_view jsonFields = {});

// {"error": MESSAGE} (with `jsonFields` after it) and a newline: how every
// command gives a failure as JSON.
std::string JsonError(std::string_view message, std::string_view jsonFields = {});

// Flushes standard output; when it failed now or earlier, says so on standard
// error and returns kExitWriteFailed, otherwise `status`. Every command ends
// through this.
int FinishOutput(int status);

// The message for a failed write of the output, with errno's reason (none
// when `error` is 0).
std::string WriteFailureMessage(int error);

}  // namespace demarre::cli
