#include "cli/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "cli/exit_status.h"
#include "engine/io/json_line.h"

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

std::string JsonString(std::string_view text) {
    // Plain printable ASCII is its own literal; the rest is left to the JSON
    // library. Either way the bytes are the library's. ordered_json, the
    // commands' one JSON type, so the web page links no other.
    const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
        return ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\';
    });
    if (plain) return "\"" + std::string(text) + "\"";
    return engine::JsonLine(nlohmann::ordered_json(std::string(text)));
}

bool Write(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::string JsonError(std::string_view message, std::string_view jsonFields) {
    std::string object = "{\"error\": " + JsonString(message);
    if (!jsonFields.empty()) object.append(", ").append(jsonFields);
    return object + "}\n";
}

int UsageError(std::string_view program, std::string_view usage, std::string_view message,
               bool json) {
    if (json) Write(stdout, JsonError(message, "\"field\": null, \"usage\": true"));
    std::string text(program);
    text.append(": ").append(Printable(message)).append("\n").append(usage);
    Write(stderr, text);
    return kExitUsage;
}

int Fail(std::string_view program, int status, std::string_view message, bool json,
         std::string_view jsonFields) {
    if (json) {
        Write(stdout, JsonError(message, jsonFields));
    } else {
        std::string text(program);
        Write(stderr, text.append(": ").append(Printable(message)).append("\n"));
    }
    return status;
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
    Write(stderr, WriteFailureMessage(now ? errno : 0));
    return kExitWriteFailed;
}

}  // namespace demarre::cli
