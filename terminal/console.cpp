#include "terminal/console.h"

namespace korvane {

int ConsoleNumber = -1;

} // namespace korvane
