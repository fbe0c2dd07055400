#pragma once
// A streaming reader of RFC 4180 CSV: records separated by CRLF or LF, cells
// by commas, a cell either plain or wrapped in double quotes with "" for a
// quote inside (a quoted cell may hold commas and line breaks). It keeps one
// block of the input and the record being read, never the whole file.
// Another delimiter reads the same way: a tab reads the text a spreadsheet
// puts on the clipboard, which quotes a cell holding a tab or a line break.
//
// Leniencies: a lone LF ends a record like CRLF, and so does a lone CR outside
// quotes (old Mac files, as spreadsheets read them); a quote inside a plain
// cell is cell text.
// Refused: a quoted cell that never closes, text after a closing quote, and a
// record longer than kMaxRecordBytes (a quote left open would otherwise pull
// the rest of the file into memory).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/byte_source.h"

namespace demarre::engine {

class CsvReader {
public:
    static constexpr std::size_t kMaxRecordBytes = std::size_t{16} << 20;

    // `fileStart` false: the bytes continue a file after its first record,
    // so a byte order mark at their start is cell text. `delimiter` separates
    // the cells: any byte but a double quote, CR or LF.
    explicit CsvReader(ByteSource& source, std::size_t blockSize = std::size_t{1} << 16,
                       bool fileStart = true, char delimiter = ',');
    // Reads `bytes` where they lie, without a copy; they must outlive the
    // reader.
    explicit CsvReader(std::string_view bytes, bool fileStart = true, char delimiter = ',');

    enum class Result { Record, End, Error };

    // Reads the next record. After Record, Cells() holds its cells, valid
    // until the next call. After Error, ErrorText() says what is wrong.
    Result Next();

    const std::vector<std::string_view>& Cells() const { return cells_; }
    // The line (from 1) on which the last record starts, or on which the
    // fault reported by ErrorText lies; 0 when the input could not be read.
    long Line() const { return line_; }
    // The line on which the next record starts.
    long NextLine() const { return nextLine_; }
    const std::string& ErrorText() const { return error_; }
    // True when the input began with a UTF-8 byte order mark; it is not part
    // of the first cell.
    bool HadByteOrderMark() const { return bom_; }
    // How the last record ended: "\n", "\r\n" or "\r" ("\n" at the end of
    // the input).
    std::string_view LineEnd() const { return lineEnd_; }
    // True when the last record had no quotes in its cells: its
    // cells then lie in the input one after the other, a delimiter between each,
    // and each needs no quotes when written again.
    bool Plain() const { return plain_; }
    // The last record's bytes as they lie in the input, its line end included:
    // read again on their own (with fileStart false), they give the same
    // cells. Valid until the next call.
    std::string_view RecordBytes() const { return {data_ + recordStart_, start_ - recordStart_}; }

    // Takes the records ahead that hold no quote and end in an LF, as they
    // lie in the input, appending them to `out`: at most `maxRecords`, and
    // no more once `out` holds `maxBytes`. Returns the count taken; 0 when
    // the next record holds a quote, does not end in an LF (a lone CR, the
    // end of the input) or cannot be read, which Next() then reads or
    // reports. Read again on their own (with fileStart false), the bytes give
    // the very records Next() would have given; finding where they end needs
    // only a search for quotes and LFs.
    std::size_t TakeQuoteFreeLines(std::string& out, std::size_t maxBytes, std::size_t maxRecords);

private:
    enum class Scan { Done, NeedMore, Fault };

    Scan ScanRecord();
    // The first byte in [p, end) that ends an unquoted cell or is a quote
    // (special_), or end.
    const char* SkipPlain(const char* p, const char* end) const;
    bool Refill();  // more input behind the current record; false at the end or on error
    Result Fail(long line, std::string text);

    ByteSource* source_ = nullptr;  // none for bytes held in memory
    char delimiter_;
    // The bytes that end or change a plain cell: the delimiter, CR, LF and the quote.
    std::array<bool, 256> special_{};
    std::vector<char> buffer_;
    const char* data_ = nullptr;  // the bytes held: buffer_'s, or those read in place
    // Where the last record read began.
    std::size_t recordStart_ = 0;
    // TakeQuoteFreeLines found no whole line to take before this point.
    std::size_t noLineBefore_ = 0;
    std::size_t start_ = 0;  // where the current record begins
    std::size_t end_ = 0;    // end of the bytes held
    bool atEnd_ = false;     // the source has no more
    bool started_ = false;   // the byte order mark check is done
    bool bom_ = false;
    bool failed_ = false;
    bool readFailed_ = false;
    std::string_view lineEnd_ = "\n";
    std::string_view scanLineEnd_ = "\n";
    bool plain_ = false;
    bool scanPlain_ = false;
    long nextLine_ = 1;  // line of the record at start_
    long line_ = 0;
    long scanLines_ = 0;  // line breaks inside the record being scanned
    long faultLine_ = 0;
    std::string scratch_;  // cells that held "", unquoted
    std::vector<std::string_view> cells_;
    std::string error_;
};

// Every record of `csv` as text, for the small tables the programs make and
// show (a sweep's, a comparison's). Reading stops at a fault, keeping the
// records before it.
std::vector<std::vector<std::string>> CsvRecords(std::string_view csv);

}  // namespace demarre::engine
