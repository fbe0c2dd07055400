#include "engine/io/csv_reader.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace demarre::engine {

namespace {

std::array<bool, 256> SpecialBytes(char delimiter) {
    std::array<bool, 256> special{};
    for (const char ch : {delimiter, '\n', '\r', '"'})
        special[static_cast<unsigned char>(ch)] = true;
    return special;
}

}  // namespace

CsvReader::CsvReader(ByteSource& source, std::size_t blockSize, bool fileStart, char delimiter)
    : source_(&source),
      delimiter_(delimiter),
      special_(SpecialBytes(delimiter)),
      buffer_(blockSize < 16 ? 16 : blockSize),
      data_(buffer_.data()),
      started_(!fileStart) {}

CsvReader::CsvReader(std::string_view bytes, bool fileStart, char delimiter)
    : delimiter_(delimiter),
      special_(SpecialBytes(delimiter)),
      data_(bytes.data()),
      end_(bytes.size()),
      atEnd_(true),
      started_(!fileStart) {}

CsvReader::Result CsvReader::Fail(long line, std::string text) {
    failed_ = true;
    line_ = line;
    error_ = std::move(text);
    return Result::Error;
}

bool CsvReader::Refill() {
    if (atEnd_) return false;
    // Keep only the record being read, at the front.
    if (start_ != 0) {
        noLineBefore_ = noLineBefore_ > start_ ? noLineBefore_ - start_ : 0;
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (end_ == buffer_.size()) {
        if (buffer_.size() >= kMaxRecordBytes) return false;
        buffer_.resize(buffer_.size() * 2);
        data_ = buffer_.data();
    }
    // A record that fills half the block or more is scanned again after each
    // read: fill the block before that, so a long record costs a number of
    // scans that grows with the log of its length, not with the length.
    const bool longRecord = end_ >= buffer_.size() / 2;
    do {
        const std::ptrdiff_t got = source_->Read(buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0) {
            readFailed_ = true;
            error_ = std::string("cannot read the input: ") + std::strerror(errno);
            return false;
        }
        if (got == 0) atEnd_ = true;
        end_ += static_cast<std::size_t>(got);
    } while (longRecord && !atEnd_ && end_ < buffer_.size());
    return true;
}

namespace {

// The LFs in [p, end).
std::size_t CountLineFeeds(const char* p, const char* end) {
    std::size_t count = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time: each lane counts its LFs, up to 255 blocks
    // before the lanes are added up.
    const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i lanes = zero;
        for (int block = 0; block < 255 && end - p >= 16; ++block, p += 16)
            lanes = _mm_sub_epi8(
                lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf));
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; p != end; ++p) count += *p == '\n';
    return count;
}

}  // namespace

inline const char* CsvReader::SkipPlain(const char* p, const char* end) const {
#ifdef __SSE2__
    // Sixteen bytes at a time: most cells end within the first sixteen, and
    // one look at them costs less than a loop whose end is a guess.
    const __m128i delimiter = _mm_set1_epi8(delimiter_), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r'), quote = _mm_set1_epi8('"');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, delimiter), _mm_cmpeq_epi8(bytes, lf)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, quote)));
        if (const int mask = _mm_movemask_epi8(hits); mask != 0)
            return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && !special_[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// Scans one record from start_. NeedMore when the bytes held end before the
// record can be known to end; the scan then starts over once more is read.
CsvReader::Scan CsvReader::ScanRecord() {
    cells_.clear();
    scratch_.clear();
    scanLines_ = 0;
    scanLineEnd_ = "\n";
    scanPlain_ = true;
    recordStart_ = start_;
    const char* const base = data_;
    const char* p = base + start_;
    const char* const end = base + end_;
    for (;;) {
        // One cell, then its delimiter.
        if (p != end && *p == '"') {
            scanPlain_ = false;
            const long openLine = nextLine_ + scanLines_;
            const char* from = ++p;
            std::size_t unquotedFrom = std::string::npos;  // in scratch_, once a "" is seen
            for (;;) {
                const char* quote = static_cast<const char*>(std::memchr(p, '"', end - p));
                const char* stop = quote ? quote : end;
                // Line breaks inside the cell move the line count: LF, CR LF
                // and a lone CR each count once.
                for (const char* q = p; q != stop; ++q)
                    if (*q == '\n' || (*q == '\r' && (q + 1 == stop || q[1] != '\n'))) ++scanLines_;
                if (!quote) {
                    if (!atEnd_) return Scan::NeedMore;
                    faultLine_ = openLine;
                    error_ = "a quoted cell is never closed";
                    return Scan::Fault;
                }
                if (quote + 1 == end && !atEnd_) return Scan::NeedMore;
                if (quote + 1 != end && quote[1] == '"') {
                    if (unquotedFrom == std::string::npos) unquotedFrom = scratch_.size();
                    // Cells unquoted into scratch_ are never longer than the
                    // record's bytes, so with this room, taken before the
                    // record's first such cell, it never moves and views into
                    // it stay valid.
                    if (scratch_.empty()) scratch_.reserve(end_ - start_);
                    scratch_.append(from, quote + 1);  // the text and one quote
                    p = from = quote + 2;
                    continue;
                }
                if (unquotedFrom != std::string::npos) {
                    scratch_.append(from, quote);
                    cells_.emplace_back(scratch_.data() + unquotedFrom,
                                        scratch_.size() - unquotedFrom);
                } else {
                    cells_.emplace_back(from, static_cast<std::size_t>(quote - from));
                }
                p = quote + 1;
                break;
            }
            if (p != end && *p == '\r' && p + 1 == end && !atEnd_) return Scan::NeedMore;
            if (p != end && *p != delimiter_ && *p != '\n' && *p != '\r') {
                faultLine_ = nextLine_ + scanLines_;
                error_ = "text after the closing quote of a cell";
                return Scan::Fault;
            }
        } else {
            const char* from = p;
            for (;;) {
                p = SkipPlain(p, end);
                if (p != end && *p == '"') {
                    scanPlain_ = false;  // a stray quote is cell text
                    ++p;
                    continue;
                }
                if (p == end) {
                    if (!atEnd_) return Scan::NeedMore;
                    break;
                }
                // A CR ends the cell; whether an LF follows is needed to
                // know where the next record starts.
                if (*p == '\r' && p + 1 == end && !atEnd_) return Scan::NeedMore;
                break;
            }
            cells_.emplace_back(from, static_cast<std::size_t>(p - from));
        }
        // The delimiter after the cell.
        if (p == end) {
            start_ = end_;
            return Scan::Done;
        }
        if (*p == delimiter_) {
            ++p;
            continue;
        }
        if (*p == '\r') {
            ++p;
            scanLineEnd_ = "\r";
            if (p != end && *p == '\n') {
                ++p;
                scanLineEnd_ = "\r\n";
            }
        } else {
            ++p;  // the LF
        }
        ++scanLines_;
        start_ = static_cast<std::size_t>(p - base);
        return Scan::Done;
    }
}

CsvReader::Result CsvReader::Next() {
    if (failed_) return Result::Error;
    if (!started_) {
        // Enough bytes to see a byte order mark, or the end.
        while (end_ < 3 && Refill() && !atEnd_) {
        }
        if (readFailed_) return Fail(0, error_);
        started_ = true;
        if (end_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0) {
            bom_ = true;
            start_ = 3;
        }
    }
    for (;;) {
        if (start_ == end_) {
            // Nothing held: the end, or read more to start the next record.
            if (atEnd_) return Result::End;
            if (!Refill()) return Fail(0, error_);
            continue;
        }
        const Scan scan = ScanRecord();
        if (scan == Scan::Fault) return Fail(faultLine_, error_);
        if (scan == Scan::NeedMore) {
            if (!Refill()) {
                if (readFailed_) return Fail(0, error_);
                return Fail(nextLine_, "a record longer than " +
                                           std::to_string(kMaxRecordBytes >> 20) + " MiB");
            }
            continue;
        }
        break;
    }
    line_ = nextLine_;
    nextLine_ += scanLines_;
    lineEnd_ = scanLineEnd_;
    plain_ = scanPlain_;
    return Result::Record;
}

std::size_t CsvReader::TakeQuoteFreeLines(std::string& out, std::size_t maxBytes,
                                          std::size_t maxRecords) {
    if (failed_ || !started_ || start_ < noLineBefore_) return 0;
    std::size_t taken = 0;
    while (taken < maxRecords && out.size() < maxBytes) {
        const char* const from = data_ + start_;
        const std::size_t held = end_ - start_;
        // Records are taken up to the first quote: a quote may open a cell
        // that holds line breaks.
        const char* const quote = static_cast<const char*>(std::memchr(from, '"', held));
        const char* const stop = quote ? quote : from + held;
        // The lines that start within the bytes still wanted and end before
        // the stop: up to the LF of the line holding the last byte wanted, or,
        // without one, the last LF before the stop.
        const std::size_t wanted = maxBytes - out.size();
        const char* const last = wanted <= held ? from + wanted - 1 : stop;
        const char* end = last < stop ? static_cast<const char*>(std::memchr(
                                            last, '\n', static_cast<std::size_t>(stop - last)))
                                      : nullptr;
        if (end) {
            ++end;
        } else {
            for (end = stop; end != from && end[-1] != '\n';) --end;
        }
        const char* p = from;
        long lines = 0;
        if (const std::size_t count = CountLineFeeds(from, end); count <= maxRecords - taken) {
            p = end;
            taken += count;
            lines = static_cast<long>(count);
        } else {
            // More lines than records wanted (short lines): the LFs one by one.
            while (taken < maxRecords) {
                p = static_cast<const char*>(
                        std::memchr(p, '\n', static_cast<std::size_t>(end - p))) +
                    1;
                ++taken;
                ++lines;
            }
        }
        if (p != from) {
            // A lone CR is a line break too (CR LF is one).
            for (const char* cr = from;
                 (cr = static_cast<const char*>(std::memchr(cr, '\r', p - cr))) != nullptr; ++cr)
                if (cr[1] != '\n') ++lines, ++taken;
            out.append(from, p);
            start_ += static_cast<std::size_t>(p - from);
            nextLine_ += lines;
            continue;
        }
        // No whole line before the first quote, or in all the bytes held:
        // none to take until Next() has read past them, so that a file of
        // lone CRs or of quotes is not searched again for every record.
        noLineBefore_ = static_cast<std::size_t>(stop - data_);
        // Long records are for Next(), which grows the block for them.
        if (quote || atEnd_ || (start_ == 0 && end_ == buffer_.size())) break;
        if (!Refill()) {
            if (readFailed_) Fail(0, error_);
            break;
        }
    }
    return taken;
}

std::vector<std::vector<std::string>> CsvRecords(std::string_view csv) {
    MemorySource source(csv);
    CsvReader reader(source);
    std::vector<std::vector<std::string>> records;
    while (reader.Next() == CsvReader::Result::Record)
        records.emplace_back(reader.Cells().begin(), reader.Cells().end());
    return records;
}

}  // namespace demarre::engine
