#pragma once
// The frame that the panel's own drawn controls (picture buttons, window editor) show while they
// have the keyboard's focus, so that someone working without a mouse sees where keys go. As on
// the style's own buttons, it shows only once the keyboard has moved the focus in the window.

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace korva {

inline bool HasKeyboardFocus(const QWidget* widget) {
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// Two pixels wide in the highlight colour, just inside `rect`.
inline void DrawFocusFrame(QPainter& painter, const QRect& rect, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
    painter.restore();
}

}  // namespace korva
