/*
 * Draws one head as a tile. Refresh turns the head into a HeadTileLook, LayOut places its texts as
 * QStaticText lines down the tile, and paintEvent renders into a cached pixmap that is copied to
 * the screen region by region. When only texts change, the ones whose drawn flag is false are
 * redrawn over their own boxes in the picture, and just those boxes are repainted. A change of
 * what FrameNow returns, of size, of font or of palette redraws the whole picture. Keys, double
 * clicks and focus raise the opened, moveRequested and focused signals.
 */
#include "fleet/HeadTile.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <utility>

#include "head/Head.h"
#include "platform/DeviceText.h"
#include "widgets/Colors.h"

namespace korva {

namespace {
constexpr int kPad = 6;
constexpr int kBleed = 2;  // pixels a glyph may reach beyond its text's room; below kPad / 2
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
    // TileLamp::None gives an invalid colour, which DrawAll replaces by the base colour so that
    // only the lamp's outline shows.
    return QColor();
}

QColor AlarmColour() {
    return {0xC0, 0x20, 0x20};
}

bool operator!=(const HeadTileLook& a, const HeadTileLook& b) {
    return a.name != b.name || a.link != b.link || a.mode != b.mode || a.lamp != b.lamp ||
           a.readings != b.readings || a.faults != b.faults || a.stateLine != b.stateLine ||
           a.state != b.state || a.alarms != b.alarms;
}
}  // namespace

CHeadTile::CHeadTile(Head& head, QWidget* parent) : QWidget(parent), head_(head) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent copies the picture over every pixel it is asked to repaint, so Qt need not clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Refresh();
}

void CHeadTile::Refresh() {
    HeadTileLook look = LookOf(head_, alarms_ ? alarms_(head_) : std::vector<std::string>());
    // Once a look is shown, an equal one changes nothing, so a refresh without news costs no
    // repaint.
    if (shown_ && !(look != look_)) return;
    shown_ = true;
    look_ = std::move(look);
    setObjectName(QStringLiteral("heads.tile.") + FromDeviceText(look_.name));
    setAccessibleName(FromDeviceText(look_.accessibleName));
    setAccessibleDescription(QStringLiteral("Enter opens the head's window"));
    laidOut_ = false;
    // While hidden or without a valid picture, the layout waits for paintEvent, which draws
    // everything anyway.
    if (!isVisible() || !pictureValid_) {
        update();
        return;
    }
    // The texts that changed are drawn again over the picture at the next paint, and only their
    // rooms are repainted, unless more than texts changed.
    LayOut();
    if (!(FrameNow() == drawnFrame_)) {
        update();
        return;
    }
    QRegion changed;
    for (const Text& text : texts_)
        if (!text.drawn) changed += Box(text);
    update(changed);
}

QRect CHeadTile::Box(const Text& text) const {
    // A text's room, with the few pixels a glyph's edge may reach beyond its advance on either
    // side.
    return {text.at.x() - kBleed, text.at.y(), text.room + 2 * kBleed,
            QFontMetrics(font()).height()};
}

void CHeadTile::Invalidate(bool layout) {
    if (layout) laidOut_ = false;
    pictureValid_ = false;
    update();
}

QSize CHeadTile::sizeHint() const {
    const QFontMetrics metrics(font());
    // As wide as the longest reading or state line, so that none is cut, and no wider: a repaint
    // of the Heads window copies every tile.
    const int widest = std::max(metrics.horizontalAdvance(QStringLiteral("Diode current 00.0 A")),
                                metrics.horizontalAdvance(QStringLiteral("Laser not responding!")));
    // With a 16-pixel line the tile asks for 9 * 16 + 3 * 6 = 162 pixels of height.
    return {widest + 3 * kPad, metrics.height() * kLines + 3 * kPad};
}

void CHeadTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rooms depend on the width and the state line's place depends on the height, so the texts
    // are laid out again and the picture is redrawn.
    Invalidate(true);
}

void CHeadTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // Nothing laid out for the old font fits the new one.
            texts_.clear();
            Invalidate(true);
            break;
        case QEvent::PaletteChange:
            // A palette change alters colours only: the layout stays and the picture is redrawn.
            Invalidate(false);
            break;
        default:
            break;
    }
}

void CHeadTile::LayOut() {
    // The previous texts are set aside so unchanged ones can lend their shaped layouts; clear
    // leaves the moved-from vector empty before it is refilled.
    std::vector<Text> before = std::move(texts_);
    texts_.clear();
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(font());
    const QFontMetrics boldMetrics(bold);
    const int line = metrics.height();
    const QRect area = rect();
    const int width = area.width() - 2 * kPad;
    int y = kPad;
    // add reads y by reference, so each text lands on the line y holds when add is called.
    const auto add = [&](const std::string& s, Ink ink, int x, int room, bool isBold) {
        Text text;
        text.full = FromDeviceText(s);
        text.room = room;
        text.bold = isBold;
        text.at = QPoint(x, y);
        text.ink = ink;
        // A text that has not changed keeps its layout, and its place in the picture if it is
        // still drawn where it was.
        const auto same = std::find_if(before.begin(), before.end(), [&](const Text& old) {
            return old.room == room && old.bold == isBold && old.full == text.full;
        });
        if (same != before.end()) {
            text.laidOut = std::move(same->laidOut);
            text.drawn = same->drawn && same->at == text.at && same->ink == ink;
            // Erasing the match lets two equal texts each reuse a distinct old one.
            before.erase(same);
        } else {
            const QFont& face = isBold ? bold : font();
            text.laidOut.setTextFormat(Qt::PlainText);
            text.laidOut.setText(text.full);
            text.laidOut.prepare(QTransform(), face);
            // Most texts fit: only one that does not is shaped a second time, to elide it.
            if (text.laidOut.size().width() > room) {
                text.laidOut.setText(
                    (isBold ? boldMetrics : metrics).elidedText(text.full, Qt::ElideRight, room));
                text.laidOut.prepare(QTransform(), face);
            }
        }
        texts_.push_back(std::move(text));
    };

    add(look_.name, Ink::Text, kPad, width, true);
    y += line;
    add(look_.link, Ink::Placeholder, kPad, width, false);
    y += line;
    // The mode behind its lamp.
    const int dot = line - 4;
    modeTop_ = y;
    // With a 16-pixel line the lamp is 12 pixels wide and the mode starts at 6 + 12 + 4 = 22, its
    // room shrunk by 16.
    add(look_.mode, Ink::Text, kPad + dot + 4, width - dot - 4, false);
    y += line;

    // The state line sits one pad above the bottom edge, however many readings there are.
    stateTop_ = area.height() - kPad - line;
    // An active alarm takes the line above the state line.
    const int bottom = look_.alarms.empty() ? stateTop_ : stateTop_ - line;
    for (const std::string& reading : look_.readings) {
        // When there are faults, the readings stop one line early so that at least one fault line
        // fits.
        if (y + line > bottom - (look_.faults.empty() ? 0 : line)) break;
        add(reading, Ink::Text, kPad, width, false);
        y += line;
    }
    for (const std::string& fault : look_.faults) {
        if (y + line > bottom) break;
        add(fault, Ink::Fault, kPad, width, false);
        y += line;
    }
    if (!look_.alarms.empty()) {
        std::string alarm = "ALARM: " + look_.alarms.front();
        // Three alarms give "ALARM: " and the first alarm's text, followed by " (+2)".
        if (look_.alarms.size() > 1) alarm += " (+" + std::to_string(look_.alarms.size() - 1) + ")";
        // Half a pad above the free line, which is the same top as the alarm band DrawAll paints
        // at stateTop_ - kPad / 2 - line.
        y = bottom - kPad / 2;
        add(alarm, Ink::Alarm, kPad, width, false);
    }
    y = stateTop_;
    add(look_.stateLine, Ink::State, kPad, width, false);
    laidOut_ = true;
}

void CHeadTile::paintEvent(QPaintEvent* event) {
    if (!laidOut_) LayOut();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const Frame frame = FrameNow();
    // The picture is kept in device pixels, so a new size or a new device pixel ratio needs a new
    // pixmap, which starts undrawn.
    if (picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
        picture_ = QPixmap(pixels);
        picture_.setDevicePixelRatio(ratio);
        pictureValid_ = false;
    }
    {
        // The braces end this painter on the picture before the picture is copied to the widget
        // below.
        QPainter painter(&picture_);
        if (!pictureValid_ || !(frame == drawnFrame_)) {
            DrawAll(painter);
            drawnFrame_ = frame;
            pictureValid_ = true;
        } else {
            // Otherwise only the texts LayOut left undrawn are painted over their boxes in the
            // picture.
            for (Text& text : texts_)
                if (!text.drawn) DrawText(painter, text);
        }
    }
    QPainter painter(this);
    for (const QRect& area : event->region())
        painter.drawPixmap(area, picture_,
                           QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

void CHeadTile::DrawText(QPainter& painter, Text& text) {
    // Over the text's own room, in its ground: what was drawn there before goes.
    painter.fillRect(Box(text), text.ink == Ink::State   ? StateColour(look_.state)
                                : text.ink == Ink::Alarm ? AlarmColour()
                                                         : palette().color(QPalette::Base));
    switch (text.ink) {
        case Ink::Text:
            painter.setPen(palette().color(QPalette::Text));
            break;
        case Ink::Placeholder:
            painter.setPen(palette().color(QPalette::PlaceholderText));
            break;
        case Ink::Fault:
            painter.setPen(colors::Orange().darker(140));
            break;
        case Ink::State:
            painter.setPen(Qt::black);
            break;
        case Ink::Alarm:
            painter.setPen(Qt::white);
            break;
    }
    if (text.bold) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
    } else {
        painter.setFont(font());
    }
    // drawn records that the picture holds this text, so the next partial paint skips it.
    painter.drawStaticText(text.at, text.laidOut);
    text.drawn = true;
}

void CHeadTile::DrawAll(QPainter& painter) {
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const int line = QFontMetrics(font()).height();

    // The mode's lamp.
    const QColor lamp = LampColour(look_.lamp);
    const int dot = line - 4;
    painter.setPen(palette().color(QPalette::Text));
    painter.setBrush(lamp.isValid() ? lamp : palette().color(QPalette::Base));
    // The lamp sits in the mode line's left margin, two pixels below its top, as a circle as wide
    // as the room LayOut leaves before the mode.
    painter.drawEllipse(kPad, modeTop_ + 2, dot, dot);
    painter.setBrush(Qt::NoBrush);

    // The state line's band, under its text, and an alarm's band above it.
    painter.fillRect(QRect(0, stateTop_ - kPad / 2, area.width(), line + kPad),
                     StateColour(look_.state));
    if (!look_.alarms.empty())
        painter.fillRect(QRect(0, stateTop_ - kPad / 2 - line, area.width(), line), AlarmColour());

    for (Text& text : texts_) DrawText(painter, text);

    painter.setPen(hasFocus() ? palette().color(QPalette::Highlight)
                              : palette().color(QPalette::Mid));
    // The border takes the highlight colour and a second inner line while the tile has focus,
    // which is why focus changes redraw the picture.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (hasFocus()) painter.drawRect(area.adjusted(1, 1, -2, -2));
}

void CHeadTile::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Return, Enter and Space open the head, as a double click does.
            emit opened(&head_);
            return;
        case Qt::Key_Left:
            // Each arrow emits a one-tile step as (dx, dy) for whoever listens.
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
            // QWidget ignores other keys, so they can still reach the parent.
            QWidget::keyPressEvent(event);
    }
}

void CHeadTile::mouseDoubleClickEvent(QMouseEvent*) {
    emit opened(&head_);
}

void CHeadTile::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit focused();
    Invalidate(false);
}

void CHeadTile::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    Invalidate(false);
}

}  // namespace korva
