#pragma once
// Text cursors blink for a while after the operator last typed, clicked or moved the focus, and
// then stay lit until the next key or click, as desktop toolkits do. A cursor left blinking in a
// panel that sits online for hours distracts, and wakes the program twice a second for nothing.

#include <QObject>
#include <QTimer>

namespace korva {

class CCursorBlinkLimit : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlinkForMs = 10000;

    // Watches the application's input from now on; gives the blinking back when it goes.
    explicit CCursorBlinkLimit(QObject* parent = nullptr);
    ~CCursorBlinkLimit() override;

    // The operator has been idle long enough: cursors stop blinking (what the timer calls).
    void Expire();
    bool Blinking() const { return !stopped_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Resume();

    int flashTime_;  // the desktop's setting, given back on input; 0 means it never blinks
    bool stopped_ = false;
    QTimer idle_;
};

}  // namespace korva
