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
    text_ = text;
    setAccessibleName(text);
    // Owners rely on the new text and colours being on screen when this returns.
    repaint();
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

void CTextPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    PaintPlain(painter);
}

void CTextPanel::PaintPlain(QPainter& painter) {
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
}

}  // namespace korva
