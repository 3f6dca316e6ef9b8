// SPDX-License-Identifier: MIT
#pragma once
// What goes on the line for one character of a text line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace serial {

// An accented small letter as its SS2 sequence; every other byte from 128
// up as a printable 7-bit stand-in (É as E, æ as ae, « as ", anything
// without a letter as ?), since cut to 7 bits it would reach the server as
// another character or a control byte (Ö as SS2); a byte below 128 as
// itself, control bytes included (they can be videotex attributes put in a
// file on purpose).
std::string_view LineBytes(std::uint8_t ch);

// Whether ch reaches a videotex screen as the letter typed: printable ASCII
// and the accented letters with a sequence; not a stand-in, nor a control
// byte, which the editor shows as a glyph.
bool SentAsTyped(std::uint8_t ch);

// Text line number of the store as a sending puts it on the line, CR LF
// included; a whole page may run past the store's last line, as empty lines.
// standIns, when given, gets one entry a byte: whether it stands in for a
// character not sent as typed.
std::string LineOnTheWire(int number, std::vector<bool>* standIns = nullptr);

}  // namespace serial
