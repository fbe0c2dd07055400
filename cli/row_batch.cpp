/*
 * Turns the rows of a CSV input into answered CSV rows or JSON lines, solving one quantity per
 * row. RunRowBatch reads the header, builds the solver from it and settles in a Layout where the
 * answer, status and warnings go; then it writes the output header and hands the rest to
 * StreamRows. StreamRows gets a factory for GeneralAnswerers, which share the one Layout read-only
 * and keep their own scratch strings. A row that cannot be solved is still written, with the
 * reason as its status or error, and does not end the run.
 */
#include "cli/row_batch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "engine/io/csv_writer.h"

namespace demarre::cli {
namespace {

using engine::AppendCsvCell;
using engine::CsvReader;
using engine::Quantity;

// The column of `header` named `name` in any case, blanks around ignored.
int ColumnNamed(const std::vector<std::string_view>& header, std::string_view name) {
    // The length is compared first, so std::equal cannot run past the end of `name`. Only the cell
    // is folded to lower case, so `name` must already be in lower case; " Status " then matches
    // "status". The first match wins when a header repeats a name.
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view cell = engine::TrimBlanks(header[i]);
        if (cell.size() == name.size() &&
            std::equal(cell.begin(), cell.end(), name.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
            }))
            return static_cast<int>(i);
    }
    return -1;
}

// Where everything goes: read from the header once, used for every row.
struct Layout {
    explicit Layout(engine::RowSolver s) : solver(std::move(s)) {}
    engine::RowSolver solver;
    std::size_t width = 0;
    std::vector<std::string> names;  // the header's cells, for JSON keys
    // Per quantity: the input's column its answer fills in place, or -1.
    std::array<int, engine::kQuantityCount> inPlace{};
    std::vector<Quantity> added;  // answer columns after the input's, in order
    int statusColumn = -1, warningsColumn = -1;
    std::string_view lineEnd;
    bool json = false;
};

class GeneralAnswerer final : public RowAnswerer {
public:
    explicit GeneralAnswerer(const Layout& layout) : layout_(layout) {}

    void Answer(const std::vector<std::string_view>& cells, bool plain, long line,
                OutputBuffer& out) override {
        // A lone empty cell is a blank line only when `plain` is set too; it is neither solved nor
        // reported as a failure.
        const bool blank = cells.size() == 1 && cells[0].empty() && plain;
        const Layout& layout = layout_;
        engine::Solution solution;
        status_.clear();
        if (!blank) {
            if (cells.size() > layout.width) {
                // Its cells cannot be matched to the columns (an unquoted
                // comma in a name, say).
                status_ = WiderThanHeader(cells.size(), layout.width);
            } else {
                solution = layout.solver.Solve(cells);
                if (!solution.error.empty()) status_ = Printable(solution.error);
            }
        }
        // An empty status_ is the sole mark of success, so every failure above must leave text in
        // it.
        const bool solved = !blank && status_.empty();
        value_.clear();
        if (solved) value_ = engine::ShortestDecimal(solution.result.value);
        warnings_.clear();
        for (const std::string& warning : solution.warnings)
            warnings_.append(warnings_.empty() ? "" : "; ").append(warning);

        if (layout.json) {
            if (!blank) AppendJson(cells, line, solved, solution, out);
            return;
        }
        if (blank) {
            out.Append(layout.lineEnd);  // a blank line stays a blank line
            return;
        }
        // An unsolved row gets column -1 for its answer, so no cell is filled with one. The
        // header's columns come in any order, hence the sort: an answer in column 4, status in
        // column 0 and no warnings column give 4, 0, -1, sorted to -1, 0, 4.
        std::array<CellReplacement, 3> replaced = {{
            {solved ? layout.inPlace[engine::Index(solution.solved)] : -1, value_},
            {layout.statusColumn, status_},
            {layout.warningsColumn, warnings_},
        }};
        std::sort(
            replaced.begin(), replaced.end(),
            [](const CellReplacement& a, const CellReplacement& b) { return a.column < b.column; });
        AppendRowCells(cells, plain, layout.width, replaced, out);
        // Each added column gets its comma whether filled or not, which keeps the cells under
        // their headings: with diameter_in and thickness_in added and a thickness of 8.5 solved,
        // this writes ",,8.5".
        for (const Quantity q : layout.added) {
            out.Append(',');
            if (solved && solution.solved == q) out.Append(value_);
        }
        if (layout.statusColumn < 0) {
            out.Append(',');
            AppendCsvCell(out, status_);
        }
        if (layout.warningsColumn < 0) {
            out.Append(',');
            AppendCsvCell(out, warnings_);
        }
        out.Append(layout.lineEnd);
    }

private:
    void AppendJson(const std::vector<std::string_view>& cells, long line, bool solved,
                    const engine::Solution& solution, OutputBuffer& out) {
        std::string& text = json_;
        text = "{\"line\": " + std::to_string(line) + ", \"row\": {";
        // A short row is padded with empty strings and a wide one cut at the header's width, so
        // the "row" object has the same keys each time: with 6 columns, 4 cells leave two empty
        // values and 8 cells lose two.
        const std::size_t kept = std::min(cells.size(), layout_.width);
        for (std::size_t i = 0; i < layout_.width; ++i) {
            if (i > 0) text += ", ";
            text += JsonString(layout_.names[i]);
            text += ": ";
            text += JsonString(i < kept ? cells[i] : std::string_view{});
        }
        text += "}, ";
        if (solved) {
            text += "\"solved\": ";
            text += JsonString(engine::Info(solution.solved).name);
            text += ", \"value\": " + value_ + ", \"unit\": ";
            if (solution.unit == engine::Unit::none)
                text += "null";
            else
                text += JsonString(engine::Info(solution.unit).symbol);
            text += ", \"warnings\": [";
            for (std::size_t i = 0; i < solution.warnings.size(); ++i) {
                if (i > 0) text += ", ";
                text += JsonString(solution.warnings[i]);
            }
            text += "]}\n";
        } else {
            text += "\"error\": ";
            text += JsonString(status_);
            text += "}\n";
        }
        out.Append(text);
    }

    const Layout& layout_;
    std::string status_, value_, warnings_, json_;
};

}  // namespace

bool RunRowBatch(ByteSource& input, ByteSink& output, BatchFault& fault,
                 const RowBatchOptions& options) {
    CsvReader reader(input);
    OutputBuffer out(output);

    if (!ReadHeaderRow(reader, fault)) return false;
    const std::vector<std::string_view>& header = reader.Cells();

    std::string error;
    std::optional<engine::RowSolver> solver =
        engine::RowSolver::FromHeader(header, options.defaults, error);
    if (!solver) return FaultAt(fault, reader.Line(), error);
    Layout layout(std::move(*solver));
    layout.width = header.size();
    layout.names.assign(header.begin(), header.end());
    layout.json = options.json;
    layout.lineEnd = reader.LineEnd();
    layout.statusColumn = ColumnNamed(header, "status");
    layout.warningsColumn = ColumnNamed(header, "warnings");
    // The array starts as zeros, and 0 would mean the first column; -1 has to be set before the
    // loop, which visits only the solvable quantities.
    layout.inPlace.fill(-1);
    const engine::Settings& settings = layout.solver.TableSettings();
    for (const Quantity q : layout.solver.Solvable()) {
        // The match is on the name with its answer unit: if that is thickness_in, an input column
        // thickness_mm does not match and a new column is added.
        const std::string name = engine::ColumnNameOf(q, engine::AnswerUnit(q, settings));
        layout.inPlace[engine::Index(q)] = ColumnNamed(header, name);
        if (layout.inPlace[engine::Index(q)] < 0) layout.added.push_back(q);
    }

    if (!options.json) {
        AppendHeaderCells(header, reader.HadByteOrderMark(), out);
        for (const Quantity q : layout.added) {
            out.Append(',');
            out.Append(engine::ColumnNameOf(q, engine::AnswerUnit(q, settings)));
        }
        if (layout.statusColumn < 0) out.Append(",status");
        if (layout.warningsColumn < 0) out.Append(",warnings");
        out.Append(layout.lineEnd);
    }
    return StreamRows(reader, out, output, fault, options.batch,
                      [&layout] { return std::make_unique<GeneralAnswerer>(layout); });
}

}  // namespace demarre::cli
