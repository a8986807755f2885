#pragma once

#include "round/PowerupEx.h"

// The picture of a powerup kind, as the cells and the charge indicator show it; nullptr for a kind
// without one.
const char* powerupPicture(POWERUP_ITEM_TYPE type);
// The same prize as a card cell carries it: a corner badge that leaves the cell's number legible.
const char* powerupCellPicture(POWERUP_ITEM_TYPE type);
