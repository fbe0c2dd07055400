#include "cli/fit_rows.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace demarre::cli {
namespace {

static_assert(std::is_trivially_copyable_v<engine::FitRow> &&
              std::is_trivially_copyable_v<engine::FitLogRow>);

// What a worker writes for each record, read back on the calling thread:
// a row's logarithms, with or without the row as read, or a skipped row's
// line and why.
constexpr char kRow = 'R';
constexpr char kLogs = 'L';
constexpr char kSkip = 'S';

class FitRowReader final : public RowAnswerer {
public:
    FitRowReader(const engine::FitTable& table, const engine::FitLogReader& logs, bool everyRow)
        : table_(table), logs_(logs), everyRow_(everyRow) {}

    void Answer(const std::vector<std::string_view>& cells, bool, long line,
                OutputBuffer& out) override {
        if (engine::IsBlankRecord(cells)) return;
        const std::string why = table_.ReadRow(cells, line, row_);
        if (why.empty()) {
            const engine::FitLogRow taken = logs_.Of(row_);
            // Each reader takes its chunks in input order, so the reader that
            // meets the input's first usable row has met none before it, and
            // sends it whole.
            const bool whole = everyRow_ || !sentOne_;
            sentOne_ = true;
            out.Append(whole ? kRow : kLogs);
            if (whole) out.Append({reinterpret_cast<const char*>(&row_), sizeof row_});
            out.Append({reinterpret_cast<const char*>(&taken), sizeof taken});
            return;
        }
        const std::int64_t at = line;
        const std::uint32_t size = static_cast<std::uint32_t>(why.size());
        out.Append(kSkip);
        out.Append({reinterpret_cast<const char*>(&at), sizeof at});
        out.Append({reinterpret_cast<const char*>(&size), sizeof size});
        out.Append(why);
    }

private:
    const engine::FitTable& table_;
    const engine::FitLogReader& logs_;
    const bool everyRow_;
    bool sentOne_ = false;
    engine::FitRow row_;
};

// Hands what the workers wrote to the handlers. The workers' text comes in
// whole chunks; on one thread it comes in blocks that may end inside a
// record, whose start waits for the next block.
class FitRowDispatch final : public ByteSink {
public:
    FitRowDispatch(const engine::FitSkipHandler& onSkip, const FitTakenRowHandler& onRow)
        : onSkip_(onSkip), onRow_(onRow) {}

    bool Write(std::string_view data) override {
        if (carry_.empty()) {
            carry_.append(data.substr(Dispatch(data)));
        } else {
            carry_.append(data);
            carry_.erase(0, Dispatch(carry_));
        }
        return true;
    }

private:
    // Hands on the whole records at the start of `data`; returns their size.
    std::size_t Dispatch(std::string_view data) {
        std::size_t at = 0;
        for (;;) {
            const std::size_t left = data.size() - at;
            if (left == 0) return at;
            if (data[at] == kRow || data[at] == kLogs) {
                const bool whole = data[at] == kRow;
                const std::size_t rowSize = whole ? sizeof row_ : 0;
                if (left < 1 + rowSize + sizeof taken_) return at;
                if (whole) std::memcpy(&row_, data.data() + at + 1, sizeof row_);
                std::memcpy(&taken_, data.data() + at + 1 + rowSize, sizeof taken_);
                at += 1 + rowSize + sizeof taken_;
                onRow_(whole ? &row_ : nullptr, taken_);
                continue;
            }
            std::int64_t line = 0;
            std::uint32_t size = 0;
            if (left < 1 + sizeof line + sizeof size) return at;
            std::memcpy(&line, data.data() + at + 1, sizeof line);
            std::memcpy(&size, data.data() + at + 1 + sizeof line, sizeof size);
            const std::size_t whole = 1 + sizeof line + sizeof size + size;
            if (left < whole) return at;
            why_.assign(data.substr(at + whole - size, size));
            at += whole;
            onSkip_(line, why_);
        }
    }

    const engine::FitSkipHandler& onSkip_;
    const FitTakenRowHandler& onRow_;
    std::string carry_, why_;
    engine::FitRow row_;
    engine::FitLogRow taken_;
};

}  // namespace

std::string ReadFitRows(ByteSource& source, const std::string& name, engine::FitTable& table,
                        engine::UnitSystem kConvention, const BatchOptions& options,
                        const engine::FitSkipHandler& onSkip, const FitTakenRowHandler& onRow,
                        bool everyRow) {
    engine::CsvReader reader(source);
    if (std::string error = engine::ReadFitHeader(reader, name, table); !error.empty())
        return error;
    FitRowDispatch dispatch(onSkip, onRow);
    OutputBuffer out(dispatch);
    BatchFault fault;
    const engine::FitTable& rows = table;
    const engine::FitLogReader logs(table.Units(), kConvention);
    if (!StreamRows(reader, out, dispatch, fault, options, [&rows, &logs, everyRow] {
            return std::make_unique<FitRowReader>(rows, logs, everyRow);
        }))
        return engine::FitFileFault(name, fault.line, fault.text);
    return {};
}

}  // namespace demarre::cli
