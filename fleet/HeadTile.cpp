#include "fleet/HeadTile.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "head/Head.h"
#include "platform/DeviceText.h"
#include "widgets/Colors.h"

namespace korva {

namespace {
constexpr int kPad = 6;
constexpr int kLines = 9;  // name, link, mode, five readings, state; faults take the readings' room

QColor StateColour(TileState state) {
    switch (state) {
        case TileState::Online:
            return colors::Green();
        case TileState::Warning:
            return colors::OliveYellow();
        case TileState::Fault:
            return colors::Orange();
        case TileState::Offline:
            break;
    }
    return QColor(0xC0, 0xC0, 0xC0);
}

// The status page's lamp colours.
QColor LampColour(TileLamp lamp) {
    switch (lamp) {
        case TileLamp::Off:
            return QColor(0x9A, 0x9A, 0x9A);
        case TileLamp::Standby:
            return QColor(0xA8, 0xE0, 0xA0);
        case TileLamp::Test:
            return QColor(0x50, 0xC0, 0x50);
        case TileLamp::Run:
            return colors::Green();
        case TileLamp::None:
            break;
    }
    return QColor();
}

bool operator!=(const HeadTileLook& a, const HeadTileLook& b) {
    return a.name != b.name || a.link != b.link || a.mode != b.mode || a.lamp != b.lamp ||
           a.readings != b.readings || a.faults != b.faults || a.stateLine != b.stateLine ||
           a.state != b.state || a.alarms != b.alarms;
}
}  // namespace

CHeadTile::CHeadTile(Head& head, QWidget* parent) : QWidget(parent), head_(head) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Refresh();
}

void CHeadTile::Refresh() {
    HeadTileLook look = LookOf(head_, alarms_ ? alarms_(head_) : std::vector<std::string>());
    if (shown_ && !(look != look_)) return;
    shown_ = true;
    look_ = std::move(look);
    setObjectName(QStringLiteral("heads.tile.") + FromDeviceText(look_.name));
    setAccessibleName(FromDeviceText(look_.accessibleName));
    setAccessibleDescription(QStringLiteral("Enter opens the head's window"));
    Invalidate();
}

QSize CHeadTile::sizeHint() const {
    const QFontMetrics metrics(font());
    // As wide as the longest reading, so that none is cut.
    const int widest = std::max(metrics.horizontalAdvance(QStringLiteral("Diode current 00.0 A")),
                                metrics.horizontalAdvance(QStringLiteral("Laser not responding!")));
    return {widest + 3 * kPad, metrics.height() * kLines + 3 * kPad};
}

void CHeadTile::paintEvent(QPaintEvent*) {
    if (cache_.isNull() || cache_.size() != size() * devicePixelRatioF()) {
        cache_ = QPixmap(size() * devicePixelRatioF());
        cache_.setDevicePixelRatio(devicePixelRatioF());
        QPainter drawing(&cache_);
        Draw(drawing);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cache_);
}

void CHeadTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Invalidate();
}

void CHeadTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) Invalidate();
}

void CHeadTile::Draw(QPainter& painter) const {
    painter.setFont(font());
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    int y = kPad;
    const int width = area.width() - 2 * kPad;
    const auto text = [&](const std::string& s, const QColor& colour) {
        painter.setPen(colour);
        painter.drawText(QRect(kPad, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(FromDeviceText(s), Qt::ElideRight, width));
        y += line;
    };
    const QColor ink = palette().color(QPalette::Text);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    text(look_.name, ink);
    painter.setFont(font());
    text(look_.link, palette().color(QPalette::PlaceholderText));

    // The mode behind its lamp.
    const QColor lamp = LampColour(look_.lamp);
    const int dot = line - 4;
    painter.setPen(ink);
    painter.setBrush(lamp.isValid() ? lamp : palette().color(QPalette::Base));
    painter.drawEllipse(kPad, y + 2, dot, dot);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QRect(kPad + dot + 4, y, width - dot - 4, line),
                     Qt::AlignLeft | Qt::AlignVCenter, FromDeviceText(look_.mode));
    y += line;

    const int stateTop = area.height() - kPad - line;
    for (const std::string& reading : look_.readings) {
        if (y + line > stateTop - (look_.faults.empty() ? 0 : line)) break;
        text(reading, ink);
    }
    for (const std::string& fault : look_.faults) {
        if (y + line > stateTop) break;
        text(fault, colors::Orange().darker(140));
    }

    const QRect state(0, stateTop - kPad / 2, area.width(), line + kPad);
    painter.fillRect(state, StateColour(look_.state));
    painter.setPen(Qt::black);
    painter.drawText(state.adjusted(kPad, 0, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(FromDeviceText(look_.stateLine), Qt::ElideRight, width));
    // An active alarm takes the line above the state line, over whatever stood there.
    if (!look_.alarms.empty()) {
        std::string alarm = "ALARM: " + look_.alarms.front();
        if (look_.alarms.size() > 1) alarm += " (+" + std::to_string(look_.alarms.size() - 1) + ")";
        const QRect band(0, stateTop - kPad / 2 - line, area.width(), line);
        painter.fillRect(band, QColor(0xC0, 0x20, 0x20));
        painter.setPen(Qt::white);
        painter.drawText(band.adjusted(kPad, 0, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(FromDeviceText(alarm), Qt::ElideRight, width));
    }

    painter.setPen(hasFocus() ? palette().color(QPalette::Highlight)
                              : palette().color(QPalette::Mid));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (hasFocus()) painter.drawRect(area.adjusted(1, 1, -2, -2));
}

void CHeadTile::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit opened(&head_);
            return;
        case Qt::Key_Left:
            emit moveRequested(-1, 0);
            return;
        case Qt::Key_Right:
            emit moveRequested(1, 0);
            return;
        case Qt::Key_Up:
            emit moveRequested(0, -1);
            return;
        case Qt::Key_Down:
            emit moveRequested(0, 1);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CHeadTile::mouseDoubleClickEvent(QMouseEvent*) {
    emit opened(&head_);
}

void CHeadTile::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit focused();
    Invalidate();
}

void CHeadTile::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    Invalidate();
}

}  // namespace korva
