#include "status/LampIndicator.h"

#include <QPaintEvent>
#include <QPainter>

#include "widgets/Colors.h"

namespace korva {

LampGeometry LampGeometryFor(const QRect& client) {
    // The drawing area is the client rectangle less one pixel at the left and right.
    const int l = client.left() + 1;
    const int r = client.right();  // exclusive right edge of the narrowed area
    const int t = client.top();
    const int b = client.bottom() + 1;
    const int h = b - t - 10;
    const int middle = (t + b) / 2;
    LampGeometry geometry;
    // The lamp sits 5 pixels below the top and ends as far below the middle as the text does.
    geometry.lamp = QRect(QPoint(client.left(), t + 5), QPoint(l + h - 1, middle + h / 2 - 1));
    geometry.text = QRect(QPoint(l + h + 5, middle - h / 2), QPoint(r - 1, middle + h / 2 - 1));
    return geometry;
}

CLampIndicator::CLampIndicator(QWidget* parent)
    : QWidget(parent), textColor_(FromColorRef(0xFF0000)), fill_(colors::ButtonFace()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CLampIndicator::SetLamp(bool framed, bool lamp, const QColor& fill) {
    // Deliberately no repaint: the caller pairs this with SetText, which repaints.
    framed_ = framed;
    lamp_ = lamp;
    fill_ = fill;
}

void CLampIndicator::SetText(const QString& text, const QColor& color) {
    if (text != text_) {
        text_ = text;
        UpdateAccessibleName();
    }
    textColor_ = color;
    if (ShowsPaintedLook()) return;
    repaint();
}

bool CLampIndicator::ShowsPaintedLook() const {
    // Hidden, it is painted afresh when shown.
    return paintedValid_ && isVisible() && paintedText_ == text_ &&
           paintedTextColor_ == textColor_ && paintedFill_ == fill_ && paintedFramed_ == framed_ &&
           paintedLamp_ == lamp_;
}

void CLampIndicator::UpdateAccessibleName() {
    setAccessibleName(text_);
}

QSize CLampIndicator::sizeHint() const {
    return QSize(80, 21);
}

void CLampIndicator::paintEvent(QPaintEvent* event) {
    // Remembered before drawing, as the lamp's drawing returns early; only a paint of the whole
    // control counts, a partial one leaves older pixels elsewhere.
    paintedValid_ = (QRegion(rect()) - event->region()).isEmpty();
    paintedText_ = text_;
    paintedTextColor_ = textColor_;
    paintedFill_ = fill_;
    paintedFramed_ = framed_;
    paintedLamp_ = lamp_;

    QPainter painter(this);
    const QColor face = colors::ButtonFace();
    const QRect area = rect().adjusted(1, 0, -1, 0);
    // The one-pixel strips at the sides are the page's own background.
    painter.fillRect(rect(), palette().color(backgroundRole()));
    painter.fillRect(area, face);

    if (lamp_) {
        const LampGeometry geometry = LampGeometryFor(rect());
        if (geometry.lamp.width() > 1 && geometry.lamp.height() > 1) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(fill_);
            painter.drawEllipse(QRectF(geometry.lamp).adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        painter.setPen(textColor_);
        painter.drawText(geometry.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         text_);
        return;
    }

    if (framed_) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(fill_);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    } else {
        painter.fillRect(area, fill_);
    }
    painter.setPen(textColor_);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace korva
