// SPDX-License-Identifier: MIT
#pragma once
// What goes on the line for one character of a text line.
#include <cstdint>
#include <string_view>

namespace serial {

// An accented small letter as its SS2 sequence; every other byte from 128
// up as a printable 7-bit stand-in (É as E, æ as ae, « as ", anything
// without a letter as ?), since cut to 7 bits it would reach the server as
// another character or a control byte (Ö as SS2); a byte below 128 as
// itself, control bytes included (they can be videotex attributes put in a
// file on purpose).
std::string_view LineBytes(std::uint8_t ch);

}  // namespace serial
