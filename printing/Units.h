#pragma once
// The process's current resolution for page geometry, and the conversions
// between millimetres and pixels at it. It is the screen's at start and
// while the print preview is drawn, the printer's while the printer is read
// and pages are printed.
//
// Page geometry is computed in 80-bit extended precision, as the layout
// always was; rounding to pixels is done by the callers, halves to even.
#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64, "page geometry needs 80-bit extended precision");

// The value nearest to 1/25.4 in the extended format.
constexpr long double MMPerInchReciprocal = 0.039370078740157480314L;

int ResolutionX();
int ResolutionY();
long double PixelToMMFactorX();

// Raises an error for a resolution of 0 or less, which would make the
// factors infinite; the resolution then stays as it was.
void SetResolution(int DpiX, int DpiY);
// The screen's logical pixels per inch, one value for both axes; 96 before
// there is a screen.
void UseScreenResolution();
int ScreenResolution();

long double MMToPixelX(long double Millimetres);
long double MMToPixelY(long double Millimetres);
long double PixelToMMX(long double Pixels);
long double PixelToMMY(long double Pixels);

// Round as the processor rounds by default: to the nearest, halves to even.
inline long double RoundExtended(long double value) { return std::nearbyint(value); }
// The same as an integer of pixels.
int RoundToPixels(long double value);
