#pragma once

#include "round/PowerupEx.h"

// The picture of a powerup kind, as the cells and the charge indicator show it; nullptr for a kind
// without one.
const char* powerupPicture(POWERUP_ITEM_TYPE type);
