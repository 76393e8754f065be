// Name patterns of the ? and X listings: '?' one character, '*' any run.
#pragma once

#include <string_view>

namespace melotax {

enum WildcardResult : int { kNoMatch = 0, kExactMatch = 1, kWildcardMatch = 2 };

// Letters compare ignoring case unless caseSensitive.
int WildcardMatch(std::string_view pattern, std::string_view name, bool caseSensitive);

}  // namespace melotax
