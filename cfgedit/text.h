// Number fields of the configuration screens.
#pragma once

#include <string>

#include "platform/text.h"

namespace cfgedit {

using plat::RightAligned;
using plat::ZeroPadded;

// The two channels of channel pair n: "01/02" for pair 1, "00/00" for none.
inline std::string PairText(int n) {
    if (n <= 0) return "00/00";
    return ZeroPadded(2 * n - 1, 2) + "/" + ZeroPadded(2 * n, 2);
}

} // namespace cfgedit
