// SPDX-License-Identifier: MIT
#pragma once
// Linux errors as the DOS error codes that the program reports.
namespace host {

// The DOS code for the errno of a failed call.
int DosErrorOf(int error);

}  // namespace host
