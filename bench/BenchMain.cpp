// Benchmarks run with a QApplication on the offscreen platform, since the
// picture code uses fonts and painters and the show window is a widget.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/graphics/Graphics.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    GraphicsLimits::KeepFreedPictureMemory();  // as the programs do
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
