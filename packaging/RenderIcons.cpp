// Renders the icons' SVG sources to the PNG sizes of the icon theme, so the
// SVG files stay the only artwork kept in the tree.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before that. With offscreen the tool runs without a display; a value already
    // present in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sizeOk = false;
    // At least one picture must follow the folder and the size; with fewer arguments sizeOk stays
    // false and the usage text appears.
    const int size = args.size() > 3 ? args[2].toInt(&sizeOk) : 0;
    if (!sizeOk || size <= 0) {
        std::fprintf(stderr, "Aufruf: lumivex-render-icons ORDNER GRÖSSE BILD.svg...\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "lumivex-render-icons: %s kann nicht angelegt werden\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        QSvgRenderer svg(args[i]);
        if (!svg.isValid()) {
            std::fprintf(stderr, "lumivex-render-icons: %s ist kein gültiges SVG\n", qPrintable(args[i]));
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so whatever the SVG leaves unpainted needs this
        // fill.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        // Just the last suffix is replaced: a.b.svg becomes a.b.png in the output folder.
        const QString target = out.filePath(QFileInfo(args[i]).completeBaseName() + QStringLiteral(".png"));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(target, "PNG")) {
            std::fprintf(stderr, "lumivex-render-icons: %s kann nicht geschrieben werden\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
