// SPDX-License-Identifier: MIT
#pragma once
// quendar --preview FILE.ZRT [--lines N]: the bytes of --wire as a 40 × 24
// videotex terminal shows them, page by page, each page from the top of a
// clean screen. To a terminal each page is framed, the characters that
// stand in for others in reverse video; to a pipe or a file, plain UTF-8
// rows under a "--- page N ---" line, for scripts. A page that needs more
// than 24 rows is told on standard error.
#include "app/wire_command.h"

namespace app {

int RunPreview(const StreamOptions& options);

}  // namespace app
