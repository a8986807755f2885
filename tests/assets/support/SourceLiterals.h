#pragma once
// The string literals of a C++ source text, as the compiler would see them: comments and character
// literals skipped, escapes decoded, raw strings read whole, adjacent literals joined into one.

#include <string>
#include <string_view>
#include <vector>

namespace resourcescan {

struct SourceLiteral {
    std::string text;
    int line = 0;  // line of the literal's first piece
};

std::vector<SourceLiteral> stringLiterals(std::string_view source);

}  // namespace resourcescan
