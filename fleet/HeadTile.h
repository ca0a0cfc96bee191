#pragma once
// One head's tile in the Heads overview: its name and link, the mode with its lamp, the readings,
// the active faults and the state line in the ticker's colours. A Tab stop; Enter or a double
// click opens the head; a screen reader hears the whole tile in one sentence.

#include <QPixmap>
#include <QStaticText>
#include <QWidget>
#include <vector>

#include <functional>
#include <string>
#include <vector>

#include "fleet/HeadTileLook.h"

namespace korva {

class Head;

class CHeadTile : public QWidget {
    Q_OBJECT
public:
    explicit CHeadTile(Head& head, QWidget* parent = nullptr);

    Head& ShownHead() const { return head_; }
    // Reads the head again; repaints only when something shown has changed.
    void Refresh();
    // Where the head's active alarms are read (none without).
    using AlarmSource = std::function<std::vector<std::string>(const Head&)>;
    void SetAlarmSource(AlarmSource source) { alarms_ = std::move(source); }
    const HeadTileLook& Look() const { return look_; }

    QSize sizeHint() const override;

signals:
    void opened(Head* head);
    // An arrow key: the overview moves the focus to the neighbouring tile.
    void moveRequested(int dx, int dy);
    void focused();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The tile is drawn into a picture of its own, and a repaint only copies that picture: the
    // overview repaints every tile now and then (a window over it, a scroll, the window shown
    // again), and drawing a tile's texts glyph by glyph each time cost far more than the copy.
    // When its head reports something new only the texts that changed are laid out (elided to
    // their room once) and drawn again, each over its own room, and only their rooms are
    // repainted.
    enum class Ink { Text, Placeholder, Fault, State, Alarm };
    struct Text {
        QString full;  // as the look has it
        int room = 0;
        bool bold = false;
        QStaticText laidOut;
        QPoint at;
        Ink ink = Ink::Text;
        bool drawn = false;  // in the picture, where it is now
    };
    // What the picture holds besides the texts; when it differs the picture is drawn anew.
    struct Frame {
        TileLamp lamp = TileLamp::None;
        TileState state = TileState::Offline;
        bool focus = false;
        bool alarm = false;
        std::size_t texts = 0;
        bool operator==(const Frame& other) const {
            return lamp == other.lamp && state == other.state && focus == other.focus &&
                   alarm == other.alarm && texts == other.texts;
        }
    };
    void LayOut();
    QRect Box(const Text& text) const;
    Frame FrameNow() const {
        return {look_.lamp, look_.state, hasFocus(), !look_.alarms.empty(), texts_.size()};
    }
    void DrawAll(QPainter& painter);
    void DrawText(QPainter& painter, Text& text);
    // The look, the size or the font changed (`layout`), or only what the picture holds.
    void Invalidate(bool layout);

    Head& head_;
    HeadTileLook look_;
    AlarmSource alarms_;
    bool shown_ = false;
    std::vector<Text> texts_;
    bool laidOut_ = false;
    QPixmap picture_;
    bool pictureValid_ = false;  // false: drawn anew at the next paint
    Frame drawnFrame_;
    int modeTop_ = 0;
    int stateTop_ = 0;
};

}  // namespace korva
