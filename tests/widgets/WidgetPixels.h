#pragma once
// Small helpers for looking at what a widget has drawn.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace korva::testing {

// The widget drawn into an image at one device pixel per logical pixel.
inline QImage Render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    widget.render(&image);
    return image;
}

inline QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// Leftmost column holding a pixel of `color`, or -1.
inline int LeftmostColumnOf(const QImage& image, const QColor& color) {
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (QColor(image.pixel(x, y)) == color) return x;
    return -1;
}

}  // namespace korva::testing
