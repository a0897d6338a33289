// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's icon into the PNG sizes a desktop's icon theme looks for.
//   kalvendo-iconrender SOURCE.svg OUTPUT-DIR SIZE...
// writes OUTPUT-DIR/SIZExSIZE/apps/kalvendo.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Set before QGuiApplication is built so it uses the offscreen platform and runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Needs the source, the output dir and at least one size; usage errors exit 2, read and write
    // failures 1.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kalvendo-iconrender SOURCE.svg OUTPUT-DIR SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString &sizeText : args.mid(3)) {
        // Text that is not a number gives 0.
        const int size = sizeText.toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Filled transparent so whatever the SVG leaves unpainted stays see-through.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Ends painting before the image is saved.
        painter.end();
        // For example, output dir "icons" and size 48 give icons/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        QDir().mkpath(folder);
        // The first failure stops the run; sizes already written stay.
        if (!image.save(folder + QStringLiteral("/kalvendo.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
