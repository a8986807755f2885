/*
 * Keeps one process-wide pointer to the installed screens and falls back to a function-local
 * headless set whenever that pointer is null.
 */
#include "round/RoundScreens.h"

#include "round/HeadlessRoundScreens.h"

namespace {

RoundScreens*& installedScreens() {
    static RoundScreens* screens = nullptr;
    return screens;
}

}  // namespace

RoundScreens& RoundScreens::shared() {
    static HeadlessRoundScreens headless;
    RoundScreens* installed = installedScreens();
    return installed ? *installed : headless;
}

void RoundScreens::install(RoundScreens* screens) {
    installedScreens() = screens;
}
