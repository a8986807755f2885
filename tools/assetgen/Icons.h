#pragma once
// Small drawn pictograms (book, gear, envelope, house, coin, banknote, bolt, chest, star, cross, ...)
// that stand in for words on buttons, badges and counters.

#include <string>

#include "Canvas.h"

namespace assetgen {

// Draws the named icon centred on (cx, cy) within a square of side size. Light icons (on coloured
// buttons) take ink as their colour; the coloured ones (coin, note, bolt, chest, star, gem, gift)
// carry their own colours. Returns false for an unknown name (nothing drawn).
bool drawIcon(Canvas& canvas, const std::string& name, float cx, float cy, float size, Rgba ink);

}  // namespace assetgen
