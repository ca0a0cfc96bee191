/*
 * Draws one line of text itself inside a three-pixel margin, with a focus frame around it while it
 * has the keyboard focus. setText keeps the stored text, the layout size and the accessible name
 * in step; Ctrl+C and the context menu both go through CopyText. The accessible object registered
 * for the class gives the caption plus the text as its name whenever no name has been set on the
 * widget.
 */
#include "widgets/ReadoutLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QStyle>

#include "widgets/AccessibleFactory.h"
#include "widgets/FocusFrame.h"

namespace korva {
namespace {

// Room for the focus frame around the text.
constexpr int kFrameRoom = 3;

class ReadoutAccessible : public QAccessibleWidget {
public:
    explicit ReadoutAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override {
        // Not the buddy caption alone, which is what a widget without a name of its own gets.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<CReadoutLabel*>(widget())->AccessibleText();
        return QAccessibleWidget::text(kind);
    }
};

}  // namespace

CReadoutLabel::CReadoutLabel(QWidget* parent) : QWidget(parent) {
    RegisterAccessible<CReadoutLabel, ReadoutAccessible>();
    // A click gives it the focus, for Ctrl+C; Tab passes it by, as it does a selectable label.
    setFocusPolicy(Qt::ClickFocus);
    // The text is drawn in contentsRect() and the focus frame on rect(), so these margins keep the
    // two apart.
    setContentsMargins(kFrameRoom, kFrameRoom, kFrameRoom, kFrameRoom);
    // The height is fixed to the single line that sizeHint gives.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CReadoutLabel::setText(const QString& text) {
    if (text == text_) return;
    const int before = fontMetrics().horizontalAdvance(text_);
    text_ = text;
    // Widths are compared in the current font: a new text with the same advance needs only a
    // repaint, not a new layout.
    if (fontMetrics().horizontalAdvance(text_) != before) updateGeometry();
    update();
    // The accessible name follows the text only while no name is set, so only then is a change
    // announced.
    if (accessibleName().isEmpty() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CReadoutLabel::CopyText() const {
    QGuiApplication::clipboard()->setText(text_);
}

QSize CReadoutLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    // For example, a text 50 pixels wide gets a hint 56 wide, with the two 3-pixel margins added;
    // the height is one line plus 6.
    return {fontMetrics().horizontalAdvance(text_) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

void CReadoutLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), text_, foregroundRole());
    if (HasKeyboardFocus(this)) DrawFocusFrame(painter, rect(), palette());
}

void CReadoutLabel::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopyText();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CReadoutLabel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"));
    copy->setShortcut(QKeySequence::Copy);
    if (menu.exec(event->globalPos()) == copy) CopyText();
}

void CReadoutLabel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void CReadoutLabel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace korva
