#include "cli/messages.h"

#include <cerrno>
#include <cstring>

#include "cli/exit_status.h"

namespace demarre::cli {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
// Overlong forms, surrogates and code points past U+10FFFF are not well formed.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

void AppendHex(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            if (byte == '\\') out += '\\';
            out += text[i++];
            continue;
        }
        switch (byte) {
            case '\t':
                out += "\\t";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case 0x1B:
                out += "\\e";
                ++i;
                continue;
            default:
                break;
        }
        const std::size_t length = byte >= 0x80 ? Utf8Length(text.substr(i)) : 0;
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c1) {
            AppendHex(out, byte);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    out += '"';
}

void Put(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

int ReportUsageError(std::string_view message, std::string_view usage, bool json) {
    if (json) {
        std::string object = "{\"error\": ";
        AppendJsonString(object, message);
        object += ", \"field\": null, \"usage\": true}\n";
        Put(stdout, object);
    }
    std::string text = "demarre-cli: ";
    text.append(message).append("\n").append(usage);
    Put(stderr, text);
    return kExitUsage;
}

std::string WriteFailureMessage(int error) {
    std::string text = "demarre-cli: cannot write the output";
    if (error != 0) text.append(": ").append(std::strerror(error));
    return text + "\n";
}

int FinishOutput(int status) {
    // An error may have been met by an earlier write, whose errno is gone;
    // the flush's own failure says why.
    const bool earlier = std::ferror(stdout) != 0;
    errno = 0;
    const bool now = std::fflush(stdout) != 0;
    if (!earlier && !now) return status;
    Put(stderr, WriteFailureMessage(now ? errno : 0));
    return kExitWriteFailed;
}

}  // namespace demarre::cli
