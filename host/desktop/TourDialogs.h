#pragma once

#include <vector>

#include "ScreenshotTour.h"

// The tour's stops for the lobby's dialogs, each shown over whatever scene is running at the end of the
// route (the lobby): options, payout, the daily bonus before and after its pair, the collections book,
// the tips, and the bonus pool of a round with its first-diamond dialog. They only show; nothing the
// player owns is changed by them.
std::vector<TourStop> withLobbyDialogStops(std::vector<TourStop> route);
