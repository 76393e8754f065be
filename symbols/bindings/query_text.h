// Reading the ? command's argument text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace melotax {

// Position of the last ',' outside brackets and quotes: what follows it is a
// scope address. None when there is no such comma.
std::optional<size_t> FindScopeComma(std::string_view text);

// One plain name and nothing after it: a first character that is a letter or
// one of [ \ ] ^ _, then name characters, then blanks at most.
bool IsPlainName(std::string_view text);

}  // namespace melotax
