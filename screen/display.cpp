#include "screen/display.h"

#include "pc/machine.h"

namespace screen {

bool MonoDisplay = false;
int ScreenRows = 25;

void ScreenStart() { MonoDisplay = pc::Current().Video.Mono; }

}  // namespace screen
