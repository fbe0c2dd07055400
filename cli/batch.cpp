#include "cli/batch.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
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
    fault.writeFailed = true;
    fault.error = errno;
    return Fail(fault, 0, std::string("cannot write the output: ") + std::strerror(errno));
}

}  // namespace

bool RunCsvBatch(ByteSource& input, ByteSink& output, BatchFault& fault) {
    CsvReader reader(input);
    OutputBuffer out(output);

    const CsvReader::Result first = reader.Next();
    if (first == CsvReader::Result::Error) return Fail(fault, reader.Line(), reader.ErrorText());
    if (first == CsvReader::Result::End) return Fail(fault, 1, "the input is empty: no header row");

    // Which cell holds which field, and where the status goes.
    const std::vector<std::string_view>& header = reader.Cells();
    const std::size_t width = header.size();
    std::array<int, kFields> column;
    column.fill(kAbsent);
    int statusColumn = kAbsent;
    bool anyKnown = false;
    for (std::size_t i = 0; i < width; ++i) {
        const std::string_view name = HeaderName(header[i]);
        // A status column of its own (as in this program's output) takes the
        // status again, so output read back in keeps its shape.
        if (statusColumn == kAbsent && SameNameIgnoringCase(name, "status"))
            statusColumn = static_cast<int>(i);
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
    // Without these every row would fail its first check. (A missing angle
    // is a blank one, which reads as 0 degrees, as a left-out --angle does.)
    for (const Field f : {Field::Diameter, Field::Weight})
        if (column[static_cast<int>(f)] == kAbsent)
            return Fail(fault, reader.Line(),
                        "the header has no column " + std::string(FieldName(f)) +
                            ", which every row needs");

    // A quantity the Go may solve but the header lacks gets a column of its
    // own after the file's columns, so that no answer is dropped on the way out.
    std::vector<Field> added;
    for (const Field f : {Field::Thickness, Field::KFactor, Field::Strike})
        if (column[static_cast<int>(f)] == kAbsent) added.push_back(f);

    const std::string_view lineEnd = reader.LineEnd();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (reader.HadByteOrderMark()) out.Append(kByteOrderMark);
    for (std::size_t i = 0; i < width; ++i) {
        if (i > 0) out.Append(',');
        // A first cell that itself starts with a byte order mark is quoted,
        // so that reading the output again does not take it for one.
        AppendCsvCell(out, header[i], i == 0 && header[i].substr(0, 3) == kByteOrderMark);
    }
    for (const Field f : added) {
        out.Append(',');
        out.Append(FieldName(f));
    }
    if (statusColumn == kAbsent) out.Append(",status");
    out.Append(lineEnd);

    GoForm form;
    std::array<std::string_view, kFields> texts;
    std::string tooWide;
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Error) {
            if (!out.Flush()) return WriteFailed(fault);
            return Fail(fault, reader.Line(), reader.ErrorText());
        }
        const std::vector<std::string_view>& cells = reader.Cells();
        // A blank line stays a blank line: it holds no row to answer.
        if (cells.size() == 1 && cells[0].empty() && reader.Plain()) {
            out.Append(lineEnd);
            continue;
        }

        // The row's answer: the solved cell's text, or the status. A row
        // wider than the header is not solved: its cells cannot be matched to
        // the columns (an unquoted comma in a name, say).
        std::string_view solvedText, status;
        Field solvedField = Field::Diameter;
        int solvedColumn = kAbsent;
        if (cells.size() > width) {
            tooWide = "a row of " + std::to_string(cells.size()) + " cells, more than the " +
                      std::to_string(width) + " of the header";
            status = tooWide;
        } else {
            for (std::size_t f = 0; f < kFields; ++f) {
                const int at = column[f];
                texts[f] = at != kAbsent && static_cast<std::size_t>(at) < cells.size()
                               ? cells[at]
                               : std::string_view{};
            }
            const GoAnswer answer = form.Go(texts);
            if (answer.outcome.kind == GoOutcome::Kind::Solved) {
                solvedField = answer.outcome.field;
                solvedColumn = column[static_cast<int>(solvedField)];
                solvedText = TrimPadding(answer.text);
            } else {
                status = answer.text;
            }
        }
        const bool solved = !solvedText.empty();

        // The file's columns, with the solved cell and the status cell
        // replaced; the cells of a short row's missing columns are empty.
        const std::size_t kept = cells.size() < width ? cells.size() : width;
        int replaced[2] = {solvedColumn, statusColumn};
        if (replaced[1] < replaced[0]) std::swap(replaced[0], replaced[1]);
        const auto replacement = [&](int i) { return i == solvedColumn ? solvedText : status; };
        if (reader.Plain()) {
            // The row's own bytes, around the replaced cells.
            const char* at = cells.front().data();
            for (const int i : replaced) {
                if (i == kAbsent || static_cast<std::size_t>(i) >= kept) continue;
                out.Append({at, static_cast<std::size_t>(cells[i].data() - at)});
                AppendCsvCell(out, replacement(i));
                at = cells[i].data() + cells[i].size();
            }
            const char* const rowEnd = cells[kept - 1].data() + cells[kept - 1].size();
            out.Append({at, static_cast<std::size_t>(rowEnd - at)});
        }
        for (std::size_t i = reader.Plain() ? kept : 0; i < width; ++i) {
            if (i > 0) out.Append(',');
            if (static_cast<int>(i) == solvedColumn || static_cast<int>(i) == statusColumn)
                AppendCsvCell(out, replacement(static_cast<int>(i)));
            else if (i < kept)
                AppendCsvCell(out, cells[i]);
        }
        for (const Field f : added) {
            out.Append(',');
            if (solved && solvedField == f) out.Append(solvedText);
        }
        if (statusColumn == kAbsent) {
            out.Append(',');
            AppendCsvCell(out, status);
        }
        out.Append(lineEnd);
        if (out.Failed()) return WriteFailed(fault);
    }
    if (!out.Flush()) return WriteFailed(fault);
    return true;
}

}  // namespace demarre::cli
