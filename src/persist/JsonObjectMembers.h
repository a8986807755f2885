#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The top-level members of a flat JSON object (a saved record, the configuration reply), read without
// building a document: a SAX parse in place, no parse stack, nesting beyond `maxDepth` refused rather
// than recursed into.
namespace JsonObjectMembers {

// An integer member's value as the text has it: negative numbers as int64_t, others as uint64_t; any
// other value (string, fraction, out-of-range number, bool, null, object, array) as monostate.
using Value = std::variant<std::monostate, int64_t, uint64_t>;

struct Member {
    std::string name;
    Value value;
};

// The members in text order (repeated names kept), or none when the text is not one JSON object: not
// JSON, another kind of value, nested deeper than `maxDepth`, or holding a zero byte. `problem`, when
// given, then says which, for a log line.
std::optional<std::vector<Member>> read(std::string_view text, int maxDepth, std::string* problem = nullptr);

}  // namespace JsonObjectMembers
