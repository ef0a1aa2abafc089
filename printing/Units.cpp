/*
 * Keeps one current resolution with its conversion factors in a process-wide variable, and
 * converts between millimetres and pixels by a single multiplication with them. SetResolution
 * replaces the whole set at once, and UseScreenResolution fills it from the primary screen. A
 * conversion uses whatever was set last, so the resolution has to be set before any geometry is
 * computed.
 */
#include "printing/Units.h"

#include "platform/system/Exceptions.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

namespace {

struct TResolution {
    int X, Y;
    long double MMToPixelX, MMToPixelY, PixelToMMX, PixelToMMY;
};

// For 96 dpi this gives about 3.7795 pixels per millimetre and 0.2646 millimetres per pixel.
constexpr TResolution Make(int dpiX, int dpiY) {
    return {dpiX, dpiY, dpiX * MMPerInchReciprocal, dpiY * MMPerInchReciprocal, 25.4L / dpiX, 25.4L / dpiY};
}

constexpr int StartResolution = 96;  // the screen's before a window system is there

// At start the screen's resolution, before any window exists.
TResolution gCurrent = Make(StartResolution, StartResolution);

}  // namespace

int ResolutionX() { return gCurrent.X; }
int ResolutionY() { return gCurrent.Y; }
long double PixelToMMFactorX() { return gCurrent.PixelToMMX; }

void SetResolution(int DpiX, int DpiY) {
    if (DpiX <= 0 || DpiY <= 0)
        throw Exception(QStringLiteral("Ungültige Auflösung des Ausgabegeräts: %1 x %2 dpi").arg(DpiX).arg(DpiY));
    gCurrent = Make(DpiX, DpiY);
}

int ScreenResolution() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return StartResolution;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return StartResolution;
    const int dpi = RoundToPixels(static_cast<long double>(screen->logicalDotsPerInch()));
    return dpi > 0 ? dpi : StartResolution;
}

void UseScreenResolution() {
    const int dpi = ScreenResolution();
    SetResolution(dpi, dpi);
}

long double MMToPixelX(long double Millimetres) { return Millimetres * gCurrent.MMToPixelX; }
long double MMToPixelY(long double Millimetres) { return Millimetres * gCurrent.MMToPixelY; }
long double PixelToMMX(long double Pixels) { return Pixels * gCurrent.PixelToMMX; }
long double PixelToMMY(long double Pixels) { return Pixels * gCurrent.PixelToMMY; }

int RoundToPixels(long double value) {
    // The range tests below are negated so that a NaN, for which every comparison is false, ends
    // as INT_MIN instead of reaching the cast, which would be undefined. Halves go to the even
    // neighbour: 2.5 becomes 2, 3.5 becomes 4.
    const long double rounded = RoundExtended(value);
    // Geometry far off any device (a margin of 9999999 cm) must not wrap.
    if (!(rounded > INT_MIN)) return INT_MIN;
    if (!(rounded < INT_MAX)) return INT_MAX;
    return static_cast<int>(rounded);
}
