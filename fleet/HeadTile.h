#pragma once
// One head's tile in the Heads overview: its name and link, the mode with its lamp, the readings,
// the active faults and the state line in the ticker's colours. A Tab stop; Enter or a double
// click opens the head; a screen reader hears the whole tile in one sentence.

#include <QPixmap>
#include <QWidget>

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
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The tile drawn once for what it shows: a repaint of the Heads window (a window moved over
    // it, a scroll) only copies it.
    void Draw(QPainter& painter) const;
    void Invalidate() {
        cache_ = QPixmap();
        update();
    }

    Head& head_;
    HeadTileLook look_;
    AlarmSource alarms_;
    bool shown_ = false;
    QPixmap cache_;
};

}  // namespace korva
