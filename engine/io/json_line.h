#pragma once
// One line of JSON as the commands write it: compact, and any text that is
// not UTF-8 written with replacement characters instead of failing. The
// engine's JSON pieces (a range request's inputs) and the command line's
// objects around them are dumped alike, so the pieces go in as they are.

#include <nlohmann/json.hpp>
#include <string>

namespace demarre::engine {

inline std::string JsonLine(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace demarre::engine
