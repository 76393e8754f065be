// The interactive pick of the code window (the pick key in source view).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace melotax {

// Starts with the character at position of the cursor row's line (text) and
// lets the user widen, narrow and use it (see PickWordFromSource). 1 and the
// text in out when accepted, else 0 and out empty.
int RunInteractivePick(std::string_view line, std::size_t position, std::string& out);

}  // namespace melotax
