#include "cli/batch.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/go_form.h"

namespace demarre::cli {
namespace {

constexpr int kAbsent = -1;
constexpr std::size_t kFields = kFieldNames.size();

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ch = a[i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != b[i]) return false;
    }
    return true;
}

// A header cell's name, ignoring the blanks spreadsheets leave around it.
std::string_view HeaderName(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
}

bool Fail(BatchFault& fault, long line, std::string text) {
    fault.line = line;
    fault.text = std::move(text);
    return false;
}

bool WriteFailed(BatchFault& fault) {
    return Fail(fault, 0, std::string("cannot write the output: ") + std::strerror(errno));
}

}  // namespace

bool RunCsvBatch(ByteSource& input, ByteSink& output, BatchFault& fault) {
    CsvReader reader(input);
    OutputBuffer out(output);

    const CsvReader::Result first = reader.Next();
    if (first == CsvReader::Result::Error) return Fail(fault, reader.Line(), reader.ErrorText());
    if (first == CsvReader::Result::End) return Fail(fault, 1, "the input is empty: no header row");

    // Which cell holds which field.
    const std::vector<std::string_view>& header = reader.Cells();
    const std::size_t width = header.size();
    std::array<int, kFields> column;
    column.fill(kAbsent);
    bool anyKnown = false;
    for (std::size_t i = 0; i < width; ++i) {
        const std::string_view name = HeaderName(header[i]);
        for (std::size_t f = 0; f < kFields; ++f) {
            if (!SameNameIgnoringCase(name, kFieldNames[f])) continue;
            if (column[f] != kAbsent)
                return Fail(
                    fault, reader.Line(),
                    "the column " + std::string(kFieldNames[f]) + " appears twice in the header");
            column[f] = static_cast<int>(i);
            anyKnown = true;
        }
    }
    if (!anyKnown)
        return Fail(fault, reader.Line(),
                    "the header names none of the columns diameter, weight, angle, thickness, "
                    "kfactor, strike");

    // A quantity the Go may solve but the header lacks gets a column of its
    // own before "status", so that no answer is dropped on the way out.
    std::vector<Field> added;
    for (const Field f : {Field::Thickness, Field::KFactor, Field::Strike})
        if (column[static_cast<int>(f)] == kAbsent) added.push_back(f);

    const std::string_view lineEnd = reader.EndedWithCrLf() ? "\r\n" : "\n";
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (reader.HadByteOrderMark()) out.Append(kByteOrderMark);
    for (std::size_t i = 0; i < width; ++i) {
        // A first cell that itself starts with a byte order mark is quoted,
        // so that reading the output again does not take it for one.
        AppendCsvCell(out, header[i], i == 0 && header[i].substr(0, 3) == kByteOrderMark);
        out.Append(',');
    }
    for (const Field f : added) {
        out.Append(FieldName(f));
        out.Append(',');
    }
    out.Append("status");
    out.Append(lineEnd);

    GoForm form;
    std::array<std::string_view, kFields> texts;
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Error) {
            if (!out.Flush()) return WriteFailed(fault);
            return Fail(fault, reader.Line(), reader.ErrorText());
        }
        const std::vector<std::string_view>& cells = reader.Cells();
        if (cells.size() > width) {
            if (!out.Flush()) return WriteFailed(fault);
            return Fail(fault, reader.Line(),
                        "a row of " + std::to_string(cells.size()) + " cells, more than the " +
                            std::to_string(width) + " of the header");
        }
        for (std::size_t f = 0; f < kFields; ++f) {
            const int at = column[f];
            texts[f] = at != kAbsent && static_cast<std::size_t>(at) < cells.size()
                           ? cells[at]
                           : std::string_view{};
        }
        const GoAnswer answer = form.Go(texts);
        const bool solved = answer.outcome.kind == GoOutcome::Kind::Solved;
        const int solvedColumn = solved ? column[static_cast<int>(answer.outcome.field)] : kAbsent;
        if (reader.Plain()) {
            // The row's own bytes, around the solved cell.
            const char* const rowBegin = cells.front().data();
            const char* const rowEnd = cells.back().data() + cells.back().size();
            if (solvedColumn != kAbsent && static_cast<std::size_t>(solvedColumn) < cells.size()) {
                const std::string_view solvedCell = cells[solvedColumn];
                out.Append({rowBegin, static_cast<std::size_t>(solvedCell.data() - rowBegin)});
                out.Append(TrimPadding(answer.text));
                const char* const after = solvedCell.data() + solvedCell.size();
                out.Append({after, static_cast<std::size_t>(rowEnd - after)});
            } else {
                out.Append({rowBegin, static_cast<std::size_t>(rowEnd - rowBegin)});
            }
            out.Append(',');
            for (std::size_t i = cells.size(); i < width; ++i) {
                if (static_cast<int>(i) == solvedColumn) out.Append(TrimPadding(answer.text));
                out.Append(',');
            }
        } else {
            for (std::size_t i = 0; i < width; ++i) {
                if (static_cast<int>(i) == solvedColumn)
                    AppendCsvCell(out, TrimPadding(answer.text));
                else if (i < cells.size())
                    AppendCsvCell(out, cells[i]);
                out.Append(',');
            }
        }
        for (const Field f : added) {
            if (solved && answer.outcome.field == f) out.Append(TrimPadding(answer.text));
            out.Append(',');
        }
        if (!solved) AppendCsvCell(out, answer.text);
        out.Append(lineEnd);
        if (out.Failed()) return WriteFailed(fault);
    }
    if (!out.Flush()) return WriteFailed(fault);
    return true;
}

}  // namespace demarre::cli
