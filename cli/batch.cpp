#include "cli/batch.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "classic/cell_go.h"
#include "engine/io/csv_reader.h"
#include "engine/io/csv_writer.h"

namespace demarre::cli {

using classic::CellGo;
using classic::FieldName;
using classic::GoAnswer;
using classic::kFieldNames;
using classic::TrimPadding;
using engine::AppendCsvCell;
using engine::CsvReader;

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

// Where each field, the status and the added columns go: read from the
// header once, used for every row.
struct Layout {
    std::size_t width = 0;  // cells in the header
    std::array<int, kFields> column{};
    int statusColumn = kAbsent;
    std::vector<Quantity> added;  // solvable fields the header lacks, in output order
    std::string_view lineEnd;
};

// Reads the header: false with `fault` set when it cannot be used.
bool ReadHeader(const std::vector<std::string_view>& header, long line, Layout& layout,
                BatchFault& fault) {
    layout.width = header.size();
    layout.column.fill(kAbsent);
    bool anyKnown = false;
    for (std::size_t i = 0; i < layout.width; ++i) {
        const std::string_view name = HeaderName(header[i]);
        // A status column of its own (as in this program's output) takes the
        // status again, so output read back in keeps its shape.
        if (layout.statusColumn == kAbsent && SameNameIgnoringCase(name, "status"))
            layout.statusColumn = static_cast<int>(i);
        for (std::size_t f = 0; f < kFields; ++f) {
            if (!SameNameIgnoringCase(name, kFieldNames[f])) continue;
            if (layout.column[f] != kAbsent)
                return FaultAt(
                    fault, line,
                    "the column " + std::string(kFieldNames[f]) + " appears twice in the header");
            layout.column[f] = static_cast<int>(i);
            anyKnown = true;
        }
    }
    if (!anyKnown)
        return FaultAt(fault, line,
                       "the header names none of the columns diameter, weight, angle, thickness, "
                       "kfactor, strike");
    // Without these every row would fail its first check. (A missing angle
    // is a blank one, which reads as 0 degrees, as a left-out --angle does.)
    for (const Quantity f : {Quantity::diameter, Quantity::weight})
        if (layout.column[static_cast<int>(f)] == kAbsent)
            return FaultAt(fault, line,
                           "the header has no column " + std::string(FieldName(f)) +
                               ", which every row needs");
    // A quantity the Go may solve but the header lacks gets a column of its
    // own after the file's columns, so that no answer is dropped on the way out.
    for (const Quantity f : {Quantity::thickness, Quantity::kfactor, Quantity::strike})
        if (layout.column[static_cast<int>(f)] == kAbsent) layout.added.push_back(f);
    return true;
}

void WriteHeader(const Layout& layout, const std::vector<std::string_view>& header,
                 bool byteOrderMark, OutputBuffer& out) {
    AppendHeaderCells(header, byteOrderMark, out);
    for (const Quantity f : layout.added) {
        out.Append(',');
        out.Append(FieldName(f));
    }
    if (layout.statusColumn == kAbsent) out.Append(",status");
    out.Append(layout.lineEnd);
}

// Solves one data row and writes its line. `plain` says the cells lie one
// after the other in memory with a comma between each (CsvReader::Plain), so
// the row's own bytes can be copied around the cells that change.
void AnswerRow(const Layout& layout, CellGo& form, const std::vector<std::string_view>& cells,
               bool plain, OutputBuffer& out, std::string& scratch) {
    // A blank line stays a blank line: it holds no row to answer.
    if (cells.size() == 1 && cells[0].empty() && plain) {
        out.Append(layout.lineEnd);
        return;
    }
    const std::size_t width = layout.width;
    const int statusColumn = layout.statusColumn;

    // The row's answer: the solved cell's text, or the status. A row wider
    // than the header is not solved: its cells cannot be matched to the
    // columns (an unquoted comma in a name, say).
    std::string_view solvedText, status;
    Quantity solvedField = Quantity::diameter;
    int solvedColumn = kAbsent;
    if (cells.size() > width) {
        scratch = WiderThanHeader(cells.size(), width);
        status = scratch;
    } else {
        std::array<std::string_view, kFields> texts;
        for (std::size_t f = 0; f < kFields; ++f) {
            const int at = layout.column[f];
            texts[f] = at != kAbsent && static_cast<std::size_t>(at) < cells.size()
                           ? cells[at]
                           : std::string_view{};
        }
        const GoAnswer answer = form.Go(texts);
        if (answer.outcome.kind == GoOutcome::Kind::Solved) {
            solvedField = answer.outcome.field;
            solvedColumn = layout.column[static_cast<int>(solvedField)];
            solvedText = TrimPadding(answer.text);
        } else {
            status = answer.text;
        }
    }
    const bool solved = !solvedText.empty();

    // The file's columns, with the solved cell and the status cell replaced.
    std::array<CellReplacement, 2> replaced = {
        {{solvedColumn, solvedText}, {statusColumn, status}}};
    if (replaced[1].column < replaced[0].column) std::swap(replaced[0], replaced[1]);
    AppendRowCells(cells, plain, width, replaced, out);
    for (const Quantity f : layout.added) {
        out.Append(',');
        if (solved && solvedField == f) out.Append(solvedText);
    }
    if (statusColumn == kAbsent) {
        out.Append(',');
        AppendCsvCell(out, status);
    }
    out.Append(layout.lineEnd);
}

// One core: every row straight from the reader's block to the output.
bool RunInOrder(CsvReader& reader, RowAnswerer& answerer, OutputBuffer& out, BatchFault& fault) {
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Error) {
            if (!out.Flush()) return WriteFailed(fault);
            return FaultAt(fault, reader.Line(), reader.ErrorText());
        }
        answerer.Answer(reader.Cells(), reader.Plain(), reader.Line(), out);
        if (out.Failed()) return WriteFailed(fault);
    }
    if (!out.Flush()) return WriteFailed(fault);
    return true;
}

// Several cores. The reading thread cuts the input into chunks of whole
// records, about `chunkBytes` each, as their bytes lie in the input: runs of
// lines without quotes are found by a search for LFs alone, and a record with
// a quote is read whole first. Workers read and answer whole chunks, each into
// its own text; the reading thread writes the finished chunks in input order.
// At most 2 * jobs + 2 chunks are held at once, so memory stays flat. The
// workers start with the second chunk: an input of one chunk is answered on
// the reading thread, without threads.
class ChunkPipeline {
public:
    ChunkPipeline(const RowAnswererFactory& make, int jobs, std::size_t chunkBytes)
        : make_(make), jobs_(jobs), chunkBytes_(chunkBytes), limit_(2 * jobs + 2) {}
    ~ChunkPipeline() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workAvailable_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    bool Run(CsvReader& reader, ByteSink& sink, BatchFault& fault) {
        std::unique_ptr<Chunk> chunk = TakeSpare();
        for (;;) {
            if (chunk->rows == 0) chunk->firstLine = reader.NextLine();
            chunk->rows +=
                reader.TakeQuoteFreeLines(chunk->bytes, chunkBytes_, kChunkRows - chunk->rows);
            CsvReader::Result result = CsvReader::Result::Record;
            if (chunk->bytes.size() < chunkBytes_ && chunk->rows < kChunkRows) {
                result = reader.Next();
                if (result == CsvReader::Result::Record) {
                    chunk->bytes.append(reader.RecordBytes());
                    ++chunk->rows;
                    continue;
                }
            }
            if (chunk->rows > 0) {
                const bool last = result != CsvReader::Result::Record;
                if (last && workers_.empty()) {
                    // The whole input in one chunk: no threads.
                    const std::unique_ptr<RowAnswerer> answerer = make_();
                    OutputBuffer out(sink);
                    Answer(*chunk, *answerer, out);
                    if (!out.Flush()) return WriteFailed(fault);
                } else if (!Submit(std::move(chunk), sink)) {
                    return WriteFailed(fault);
                }
                chunk = TakeSpare();
            }
            if (result == CsvReader::Result::Record) continue;
            if (!WriteFinished(sink, 0)) return WriteFailed(fault);
            if (result == CsvReader::Result::Error)
                return FaultAt(fault, reader.Line(), reader.ErrorText());
            return true;
        }
    }

private:
    static constexpr std::size_t kChunkRows = 8192;

    struct Chunk {
        std::string bytes;  // whole records, as they lie in the input
        std::size_t rows = 0;
        long firstLine = 0;  // of the first record
        std::string out;
        bool done = false;

        // Empties the chunk for reuse, keeping its memory.
        void Clear() {
            bytes.clear();
            rows = 0;
            out.clear();
            done = false;
        }
    };

    // Reads the chunk's records and writes their answers. The reading thread
    // has read every one of them once already: none fails here.
    static void Answer(const Chunk& chunk, RowAnswerer& answerer, OutputBuffer& out) {
        CsvReader reader(chunk.bytes, false);
        while (reader.Next() == CsvReader::Result::Record)
            answerer.Answer(reader.Cells(), reader.Plain(), chunk.firstLine + reader.Line() - 1,
                            out);
    }

    // Hands `chunk` to the workers, first writing finished chunks until there
    // is room for it. False when a write failed.
    bool Submit(std::unique_ptr<Chunk> chunk, ByteSink& sink) {
        if (workers_.empty())
            for (int i = 0; i < jobs_; ++i) workers_.emplace_back([this] { Work(); });
        if (!WriteFinished(sink, limit_ - 1)) return false;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(chunk));
        }
        workAvailable_.notify_one();
        return true;
    }

    // A written chunk's memory serves again: no page is freed and faulted in
    // anew for every chunk.
    std::unique_ptr<Chunk> TakeSpare() {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return std::make_unique<Chunk>();
        std::unique_ptr<Chunk> chunk = std::move(spare_.back());
        spare_.pop_back();
        chunk->Clear();
        return chunk;
    }

    // Writes finished chunks in order until at most `keep` are held.
    bool WriteFinished(ByteSink& sink, std::size_t keep) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!held_.empty() && held_.front()->done) {
                std::unique_ptr<Chunk> finished = std::move(held_.front());
                held_.pop_front();
                lock.unlock();
                const bool written = sink.Write(finished->out);
                lock.lock();
                if (!written) return false;
                spare_.push_back(std::move(finished));
                continue;
            }
            if (held_.size() + queue_.size() <= keep) return true;
            chunkDone_.wait(lock);
        }
    }

    void Work() {
        const std::unique_ptr<RowAnswerer> answerer = make_();
        StringSink text;
        OutputBuffer out(text);  // one for all chunks: its block is not made anew for each
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock lock(mutex_);
                workAvailable_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                held_.push_back(std::move(queue_.front()));
                queue_.pop_front();
                chunk = held_.back().get();
            }
            text.text.clear();
            Answer(*chunk, *answerer, out);
            out.Flush();
            {
                std::lock_guard lock(mutex_);
                chunk->out.swap(text.text);
                chunk->done = true;
            }
            chunkDone_.notify_all();
        }
    }

    const RowAnswererFactory& make_;
    const int jobs_;
    const std::size_t chunkBytes_;
    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable workAvailable_, chunkDone_;
    std::deque<std::unique_ptr<Chunk>> queue_;   // not yet taken by a worker
    std::deque<std::unique_ptr<Chunk>> held_;    // taken, in input order
    std::vector<std::unique_ptr<Chunk>> spare_;  // written, to be filled again
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The classic Go on each row.
class ClassicAnswerer final : public RowAnswerer {
public:
    explicit ClassicAnswerer(const Layout& layout) : layout_(layout) {}
    void Answer(const std::vector<std::string_view>& cells, bool plain, long,
                OutputBuffer& out) override {
        AnswerRow(layout_, form_, cells, plain, out, scratch_);
    }

private:
    const Layout& layout_;
    CellGo form_;
    std::string scratch_;
};

}  // namespace

void AppendHeaderCells(const std::vector<std::string_view>& header, bool byteOrderMark,
                       OutputBuffer& out) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (byteOrderMark) out.Append(kByteOrderMark);
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (i > 0) out.Append(',');
        // A first cell that itself starts with a byte order mark is quoted,
        // so that reading the output again does not take it for one.
        AppendCsvCell(out, header[i], i == 0 && header[i].substr(0, 3) == kByteOrderMark);
    }
}

void AppendRowCells(const std::vector<std::string_view>& cells, bool plain, std::size_t width,
                    std::span<const CellReplacement> replaced, OutputBuffer& out) {
    const std::size_t kept = cells.size() < width ? cells.size() : width;
    const auto replacement = [&](std::size_t i) -> const CellReplacement* {
        for (const CellReplacement& r : replaced)
            if (r.column >= 0 && static_cast<std::size_t>(r.column) == i) return &r;
        return nullptr;
    };
    if (plain) {
        // The row's own bytes, around the replaced cells.
        const char* at = cells.front().data();
        for (const CellReplacement& r : replaced) {
            if (r.column < 0 || static_cast<std::size_t>(r.column) >= kept) continue;
            out.Append({at, static_cast<std::size_t>(cells[r.column].data() - at)});
            AppendCsvCell(out, r.text);
            at = cells[r.column].data() + cells[r.column].size();
        }
        const char* const rowEnd = cells[kept - 1].data() + cells[kept - 1].size();
        out.Append({at, static_cast<std::size_t>(rowEnd - at)});
    }
    for (std::size_t i = plain ? kept : 0; i < width; ++i) {
        if (i > 0) out.Append(',');
        if (const CellReplacement* r = replacement(i))
            AppendCsvCell(out, r->text);
        else if (i < kept)
            AppendCsvCell(out, cells[i]);
    }
}

std::string WiderThanHeader(std::size_t cells, std::size_t width) {
    return "a row of " + std::to_string(cells) + " cells, more than the " + std::to_string(width) +
           " of the header";
}

bool FaultAt(BatchFault& fault, long line, std::string text) {
    fault.line = line;
    fault.text = std::move(text);
    return false;
}

bool ReadHeaderRow(CsvReader& reader, BatchFault& fault) {
    const CsvReader::Result first = reader.Next();
    if (first == CsvReader::Result::Error) return FaultAt(fault, reader.Line(), reader.ErrorText());
    if (first == CsvReader::Result::End)
        return FaultAt(fault, 1, "the input is empty: no header row");
    return true;
}

bool WriteFailed(BatchFault& fault) {
    fault.writeFailed = true;
    fault.error = errno;
    return FaultAt(fault, 0, std::string("cannot write the output: ") + std::strerror(errno));
}

bool StreamRows(CsvReader& reader, OutputBuffer& out, ByteSink& output, BatchFault& fault,
                const BatchOptions& options, const RowAnswererFactory& make) {
    if (options.jobs <= 1) return RunInOrder(reader, *make(), out, fault);
    if (!out.Flush()) return WriteFailed(fault);
    ChunkPipeline pipeline(make, options.jobs, options.chunkBytes);
    return pipeline.Run(reader, output, fault);
}

bool RunCsvBatch(ByteSource& input, ByteSink& output, BatchFault& fault,
                 const BatchOptions& options) {
    CsvReader reader(input);
    OutputBuffer out(output);

    if (!ReadHeaderRow(reader, fault)) return false;

    Layout layout;
    if (!ReadHeader(reader.Cells(), reader.Line(), layout, fault)) return false;
    layout.lineEnd = reader.LineEnd();
    WriteHeader(layout, reader.Cells(), reader.HadByteOrderMark(), out);

    return StreamRows(reader, out, output, fault, options,
                      [&layout] { return std::make_unique<ClassicAnswerer>(layout); });
}

}  // namespace demarre::cli
