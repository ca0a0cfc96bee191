#include "widgets/TextPanel.h"

#include <QPaintEvent>
#include <QPainter>

namespace korva {

namespace {
// Until the owner sets its own palette: black text on a light cyan.
const QColor kDefaultBackground(2, 255, 255);
}  // namespace

CTextPanel::CTextPanel(QWidget* parent)
    : QWidget(parent),
      palette_{Qt::black, Qt::black, kDefaultBackground, kDefaultBackground, kDefaultBackground} {
    // We paint every pixel ourselves.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTextPanel::SetPalette(const QColor& text0, const QColor& text1, const QColor& background0,
                            const QColor& background1, const QColor& background2) {
    palette_[0] = text0;
    palette_[1] = text1;
    palette_[2] = background0;
    palette_[3] = background1;
    palette_[4] = background2;
}

void CTextPanel::SelectColors(int textIndex, int backgroundIndex) {
    if (textIndex >= 0 && textIndex <= 1) textIndex_ = textIndex;
    if (backgroundIndex >= 0 && backgroundIndex <= 2) backgroundIndex_ = backgroundIndex;
}

void CTextPanel::SetText(const QString& text) {
    if (text != text_) {
        text_ = text;
        setAccessibleName(text);
    }
    if (ShowsPaintedLook()) return;
    // Owners rely on the new text and colours being on screen when this returns.
    repaint();
}

bool CTextPanel::ShowsPaintedLook() const {
    // A panel that is not on screen is painted afresh when it is shown; the size cannot have
    // changed without a paint event of its own.
    return paintedValid_ && isVisible() && paintedText_ == text_ &&
           paintedTextColor_ == CurrentTextColor() && paintedBackground_ == CurrentBackground() &&
           paintedFormat_ == format && paintedFramed_ == framed;
}

void CTextPanel::SetScrolling(bool /*on*/, int periodMs) {
    timerPeriodMs_ = periodMs;
}

QColor CTextPanel::CurrentTextColor() const {
    return palette_[textIndex_];
}

QColor CTextPanel::CurrentBackground() const {
    return palette_[2 + backgroundIndex_];
}

QRect CTextPanel::TextRectFor(const QRect& client) {
    return client.adjusted(1, 0, -1, 0);
}

QRect CTextPanel::TextRect() const {
    return TextRectFor(rect());
}

void CTextPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintPlain(painter, event);
}

void CTextPanel::PaintPlain(QPainter& painter, const QPaintEvent* event) {
    const QColor background = CurrentBackground();
    painter.fillRect(rect(), background);
    if (framed) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(background);
        // A one-pixel outline on the outermost pixels of the panel.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setPen(CurrentTextColor());
    painter.setFont(font());
    painter.drawText(TextRect(), int(format) | Qt::TextSingleLine, text_);

    // A partial paint (part of the panel exposed) leaves older pixels elsewhere.
    paintedValid_ = event != nullptr && (QRegion(rect()) - event->region()).isEmpty();
    paintedText_ = text_;
    paintedTextColor_ = CurrentTextColor();
    paintedBackground_ = background;
    paintedFormat_ = format;
    paintedFramed_ = framed;
}

}  // namespace korva
