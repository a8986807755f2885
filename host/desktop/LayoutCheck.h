#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

// The layout check of one screen, made on the frame that shows it: every piece of text on screen (each
// system-font and bitmap-font label that draws and is not hidden behind something drawn over it) is
// measured with the installed font rasterizer and checked for
//   "cut-off"            lines wider or taller than the label's own box, or cut by a clip rectangle;
//   "leaves-design-area" text outside the 960 x 640 design area;
//   "overflows-panel"    text reaching past the panel (the picture or colour box) it is drawn on;
//   "overlaps"           text running into another label's text with nothing drawn between them;
//   "covers-number"      text laid over a ball's or a card cell's number picture with nothing drawn
//                        between them;
//   "low-contrast"       a system-font label whose colour has a contrast ratio under 4.5 : 1 (3 : 1 at
//                        24 points and larger) against the average colour of the frame under its text,
//                        drawn without any text (text still fading in or out is left alone).
struct LayoutDefect {
    std::string kind;
    std::string text;    // the label's text
    std::string detail;  // where and by how much, for the reader
};

// The frame without its text: what the text is read against.
engine::DrawList withoutText(const engine::DrawList& frame);

// `background`: withoutText(frame) drawn at the viewport's frame size (RGBA, top row first).
std::vector<LayoutDefect> checkLayout(const engine::DrawList& frame, const engine::Viewport& viewport,
                                      const std::vector<uint8_t>& background, int width, int height);

// WCAG's contrast ratio of two sRGB colours (1 to 21).
double contrastRatio(const uint8_t a[3], const uint8_t b[3]);
