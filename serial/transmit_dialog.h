// SPDX-License-Identifier: MIT
#pragma once
// Main-menu item "TRANSMISSION": asks for the port, the speed and the line
// count, then sends the text to the videotex server with the sending engine.

namespace serial {

void TransmitText();

}  // namespace serial
