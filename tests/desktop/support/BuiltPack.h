#pragma once

namespace desktoptest {

// Sanitizer configurations build no pack: the program then draws placeholders, which the checks of
// the pack's own look cannot be made on.
inline bool packBuilt() {
    return BINGO_ASSETS_BUILT != 0;
}

}  // namespace desktoptest
