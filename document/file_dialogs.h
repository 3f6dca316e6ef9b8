// SPDX-License-Identifier: MIT
#pragma once
// The save and load dialogs of the main menu: a text and its page format
// kept in FileName + ".ZRT" in the current directory.
namespace document {

// Item 5: writes the format and the first lines, rounded up to whole pages.
// A failure keeps both the file that was there and the text in memory.
void SaveText();
// Item 3: empties the store and reads a file back into it. The file is
// read in full before the store takes it, so a bad file leaves the store
// reset. True only after a complete load.
bool LoadText();

}  // namespace document
