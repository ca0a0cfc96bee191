#pragma once
// The main window's third status line. Normally a plain text panel; while the head reports
// faults it scrolls the names of the faulty parts and their faults from right to left, the
// background telling fault (orange), warning (yellow) or no error (green).

#include <QTimer>
#include <string>

#include "errors/ErrorSet.h"
#include "widgets/TextPanel.h"

class QPainter;

namespace korva {

class CErrorTicker : public CTextPanel {
    Q_OBJECT
public:
    explicit CErrorTicker(QWidget* parent = nullptr);

    // An error answer, from "?ERROR" to the end of the line: sets the background by its marks,
    // takes its faults in, and starts the ticker if it is allowed and not yet running.
    void OnErrorAnswer(const std::string& text);
    // Back to the plain text panel: both fault sets cleared, scrolling stopped.
    void StopTicker();
    // The next pass shows what was collected during the last one.
    void NextPass();
    // One step of the scroll timer (public so that tests can step without waiting).
    void OnScrollTimer();

    void SetAllowed(bool allowed) { allowed_ = allowed; }
    bool IsAllowed() const { return allowed_; }
    bool IsRunning() const { return running_; }
    bool IsWarning() const { return warning_; }
    int ScrollOffset() const { return scrollOffset_; }
    std::string TickerText() const { return tickerText_; }
    // The faults of the current pass; only the faults it started with, turning white as they go.
    const ErrorSet& DisplayedSet() const { return displayed_; }
    // Every fault seen since the current pass began.
    const ErrorSet& CollectedSet() const { return collected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Width of the ticker text in the control's font: how long a pass lasts.
    int TickerTextWidth() const;
    void EndPassIfOver();
    void DrawTicker(QPainter& painter);
    // Draws the parts with listed faults from `origin` on; returns the x after the last piece.
    int DrawSources(QPainter& painter, QPoint origin, const QColor& background) const;
    void UpdateAccessibleName();

    ErrorSet displayed_{true};
    ErrorSet collected_{false};
    std::string tickerText_;
    int scrollOffset_ = 0;
    bool running_ = false;
    bool allowed_ = false;
    bool warning_ = false;
    QTimer scrollTimer_;
};

}  // namespace korva
