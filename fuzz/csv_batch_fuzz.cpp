// Fuzzes the CSV reader and the batch on top of it against their invariants:
//  - they never crash (the sanitizers watch);
//  - the records, and the fault if any, do not depend on where the input's
//    blocks break (the first byte picks a read size);
//  - every record accepted, written again, reads back as the same cells;
//  - the batch on two threads writes the same bytes as on one;
//  - the batch never loses a row it accepted: its output reads back whole,
//    with one row per accepted row, in order, each as wide as the header plus
//    the added columns and the status (or blank for a blank line), and the
//    columns it does not know passed through unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "classic/go_form.h"
#include "cli/batch.h"
#include "engine/io/csv_reader.h"
#include "engine/io/csv_writer.h"

namespace {

using demarre::engine::CsvReader;

struct Reading {
    std::vector<std::vector<std::string>> records;
    bool failed = false;
    long faultLine = 0;
    bool bom = false;
    bool operator==(const Reading& other) const {
        return records == other.records && failed == other.failed && faultLine == other.faultLine &&
               bom == other.bom;
    }
};

Reading ReadAll(std::string_view text, std::size_t chunk, std::size_t block) {
    demarre::cli::MemorySource source(text, chunk);
    CsvReader reader(source, block);
    Reading reading;
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Error) {
            reading.failed = true;
            reading.faultLine = reader.Line();
            break;
        }
        reading.records.emplace_back(reader.Cells().begin(), reader.Cells().end());
    }
    reading.bom = reader.HadByteOrderMark();
    return reading;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

// The known column a header cell names, or nothing.
std::string_view KnownColumn(std::string_view name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    for (const std::string_view known : demarre::classic::kFieldNames) {
        if (known.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < known.size(); ++i) same = same && (name[i] | 0x20) == known[i];
        if (same) return known;
    }
    return {};
}

bool IsKnownColumn(std::string_view name) { return !KnownColumn(name).empty(); }

bool IsStatusColumn(std::string_view name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    if (name.size() != 6) return false;
    for (std::size_t i = 0; i < 6; ++i)
        if ((name[i] | 0x20) != "status"[i]) return false;
    return true;
}

// The solvable quantities the header lacks: each gets a column before status.
std::size_t AddedColumns(const std::vector<std::string>& header) {
    std::size_t added = 3;
    for (const std::string& cell : header) {
        const std::string_view known = KnownColumn(cell);
        if (known == "thickness" || known == "kfactor" || known == "strike") --added;
    }
    return added;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 17;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Reading whole = ReadAll(text, text.size() + 1, 1 << 16);
    Check(ReadAll(text, chunk, 16) == whole);

    // Written again, the accepted records read back the same.
    demarre::cli::StringSink sink;
    {
        demarre::cli::OutputBuffer out(sink, 7);
        if (whole.bom) out.Append("\xEF\xBB\xBF");
        for (std::size_t r = 0; r < whole.records.size(); ++r) {
            const auto& record = whole.records[r];
            for (std::size_t i = 0; i < record.size(); ++i) {
                if (i > 0) out.Append(',');
                const bool leadingMark =
                    r == 0 && i == 0 && record[i].rfind("\xEF\xBB\xBF", 0) == 0;
                demarre::engine::AppendCsvCell(out, record[i], leadingMark);
            }
            out.Append('\n');
        }
        out.Flush();
    }
    const Reading again = ReadAll(sink.text, sink.text.size() + 1, 1 << 16);
    Check(!again.failed);
    Check(again.records == whole.records);

    // The batch.
    demarre::cli::MemorySource input(text, chunk);
    demarre::cli::StringSink output;
    demarre::cli::BatchFault fault;
    const bool readWhole = demarre::cli::RunCsvBatch(input, output, fault);
    Check(!readWhole || !whole.failed);
    // On several threads, in chunks of any size: the same bytes and fault.
    {
        demarre::cli::MemorySource again(text, chunk);
        demarre::cli::StringSink threaded;
        demarre::cli::BatchFault threadedFault;
        const bool threadedWhole =
            demarre::cli::RunCsvBatch(again, threaded, threadedFault,
                                      {.jobs = 2, .chunkBytes = std::size_t{1} + data[0] % 64});
        Check(threadedWhole == readWhole);
        Check(threaded.text == output.text);
        Check(threadedFault.line == fault.line && threadedFault.text == fault.text);
    }
    const Reading written = ReadAll(output.text, output.text.size() + 1, 1 << 16);
    Check(!written.failed);
    if (written.records.empty()) {
        Check(!readWhole);  // no header could be written
        return 0;
    }
    const auto& header = whole.records.front();
    bool hasStatus = false;
    for (const std::string& cell : header) hasStatus = hasStatus || IsStatusColumn(cell);
    const std::size_t outputWidth = header.size() + AddedColumns(header) + (hasStatus ? 0 : 1);
    Check(written.records.front().size() == outputWidth);
    // One output row per data row read, in order; all of them when the input
    // was read whole.
    Check(written.records.size() <= whole.records.size());
    if (readWhole) Check(written.records.size() == whole.records.size());
    for (std::size_t r = 1; r < written.records.size(); ++r) {
        const auto& in = whole.records[r];
        const auto& out = written.records[r];
        // A blank line stays blank (a quoted empty cell is a row like any other).
        if (in.size() == 1 && in[0].empty() && out.size() == 1 && out[0].empty()) continue;
        Check(out.size() == outputWidth);
        for (std::size_t i = 0; i < header.size(); ++i)
            if (!IsKnownColumn(header[i]) && !IsStatusColumn(header[i]))
                Check(out[i] == (i < in.size() ? in[i] : ""));
    }
    return 0;
}
