// SPDX-License-Identifier: MIT
#pragma once
// One fuzz case of the serial receive path, shared by the fuzz target and
// the unit test that replays its corpus and regressions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzz {

// Runs the sending engine on COM1 of a test machine while the far end
// sends the bytes in pieces at times that the bytes themselves choose,
// through the line, the UART, the driver and the go-ahead wait. Checks
// that nothing is sent before a "#" came, that the text is sent when the
// last byte that came is "#", and that what is sent is the whole text,
// exactly. Returns the first rule broken.
std::optional<std::string> CheckSerialReceive(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
