// What the demo program (target/demo) prints on the console when it runs to
// its end: the shop's stock, a day's orders and the stock left.
#pragma once

namespace melotax::test {

inline constexpr const char* kDemoConsoleText =
    "MELOTAX demo shop\n"
    "Stock:\n"
    "  apple: 20 at 0.45\n"
    "  pear: 15 at 0.60\n"
    "  plum: 25 at 0.30\n"
    "  total value 25.50\n"
    "3 x apple: filled, charged 1.35\n"
    "12 x pear: filled, charged 6.48\n"
    "1 x banana: unknown item\n"
    "40 x plum: not enough stock\n"
    "6 x apple: filled, charged 2.57\n"
    "Orders filled: 3, takings 10.40\n"
    "Stock:\n"
    "  apple: 11 at 0.45\n"
    "  pear: 3 at 0.60\n"
    "  plum: 25 at 0.30\n"
    "  total value 14.25\n";

}  // namespace melotax::test
