#pragma once
// The time axis under the trends' plots: the local time of the lines the plots draw, lined up
// with their plot areas.

#include <QWidget>

namespace korva {

class TrendFeed;
class TrendView;

class CTrendTimeAxis : public QWidget {
    Q_OBJECT
public:
    CTrendTimeAxis(const TrendFeed& feed, const TrendView& view, QWidget* parent = nullptr);
    // Brings the description ("from 14:12 to 14:22, local time") up to date and repaints.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TrendFeed& feed_;
    const TrendView& view_;
};

}  // namespace korva
