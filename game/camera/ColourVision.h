#pragma once
// How a colour looks to a viewer with one of the three common colour deficiencies, and the
// contrast ratio of two colours (relative luminance), so the route's colours can be checked for
// every viewer. Colours are display (sRGB) values 0..1.
#include "platform/core/math.h"

namespace ColourVision {

enum class Deficiency { none, protan, deutan, tritan };
inline constexpr Deficiency kAll[] = {Deficiency::none, Deficiency::protan, Deficiency::deutan,
                                      Deficiency::tritan};
const char* name(Deficiency d);

// The colour as the deficiency shows it: the full-severity simulation matrices of Machado,
// Oliveira and Fernandes (2009), applied to linear RGB.
gs::Vec3 simulate(gs::Vec3 srgb, Deficiency d);
// Relative luminance as in the web's contrast guideline: 0 black .. 1 white.
float luminance(gs::Vec3 srgb);
// (lighter + 0.05) / (darker + 0.05): 1 .. 21; 3 is the least for large shapes.
float contrast(gs::Vec3 a, gs::Vec3 b);

}  // namespace ColourVision
