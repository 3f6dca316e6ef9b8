// SPDX-License-Identifier: MIT
#pragma once
// A title followed by a row (or a column) of one-word items, one of them
// highlighted, moved with the keys and the mouse codes.
#include <cstdint>
#include <string_view>

namespace fields {

// Items are separated by spaces; "_" in an item shows as a space; a
// leading "^" stands the items one per row. choice always holds the
// highlighted item; LastKey the key that ended the bar.
void RunMenuBar(std::uint8_t column, std::uint8_t row, std::string_view title, std::string_view items,
                std::uint8_t& choice);

}  // namespace fields
