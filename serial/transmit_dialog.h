#pragma once
// Main-menu item "TRANSMISSION": sends the text to the videotex server over
// a COM port, once the server has given the go-ahead "#".
#include <array>
#include <cstdint>
#include <string_view>

#include "serial/com_port.h"

namespace serial {

struct ComAddress {
  std::uint16_t Base;
  std::uint8_t Irq;
};

// COM1 to COM4.
extern const std::array<ComAddress, 4> ComTable;

void TransmitText();
// Hands text to the port byte by byte, offering a refused byte again until
// the transmit ring takes it.
void SendString(ComPort& port, std::string_view text);

}  // namespace serial
