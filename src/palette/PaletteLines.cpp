#include "palette/PaletteLines.h"

#include <algorithm>

namespace kestrane {

int LinesInUse(const PaletteLines& lines) {
    return 1 + *std::max_element(lines.tileLine.begin(), lines.tileLine.end());
}

}  // namespace kestrane
