#pragma once
// The Trends window: the head's readings over the last 10 minutes to 24 hours, five plots on one
// time axis with the mode behind them, a cursor that reads out one report, and Save… for the
// shown span as a CSV file. Modeless like the Messages log: made once, hidden, shown on request.
// It owns the trends' feed, which stores every report whether the window is open or not; closed,
// it does nothing else.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "trends/TrendFeed.h"
#include "trends/TrendView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace korva {

class CTrendPlot;
class CTrendTimeAxis;

class CTrendsDlg : public QDialog {
    Q_OBJECT
public:
    // Shows `feed` (a head's trends), which must outlive the window.
    explicit CTrendsDlg(TrendFeed& feed, QWidget* parent = nullptr);
    // With a feed of its own, on `clock`.
    explicit CTrendsDlg(QWidget* parent = nullptr, TrendClock clock = TrendClock::System());
    ~CTrendsDlg() override;

    // Where the panel hands its status replies, error answers and losses of the head.
    TrendFeed& Feed() { return feed_; }

    CTrendPlot* Plot(Quantity q) const { return plots_[static_cast<std::size_t>(q)]; }
    QCheckBox* SeriesBox(Quantity q) const { return series_[static_cast<std::size_t>(q)]; }
    QComboBox* SpanBox() const { return span_; }
    QLabel* Readout() const { return readout_; }
    const TrendView& View() const { return view_; }

    // Asks for the file Save… writes; an empty answer cancels. Tests install their own; an empty
    // function restores the file dialog.
    using SaveFileChooser = std::function<QString(QWidget* parent)>;
    void SetSaveFileChooser(SaveFileChooser chooser) { chooseSaveFile_ = std::move(chooser); }
    void OnSave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnNewEntry();
    // Moves the view to the clock's now and repaints; only while the window is shown.
    void Refresh();
    void ShowCursor();
    void ShowRecordError();

    void Build();

    std::unique_ptr<TrendFeed> ownFeed_;
    TrendFeed& feed_;
    TrendView view_;
    std::array<CTrendPlot*, kQuantities> plots_{};
    std::array<QCheckBox*, kQuantities> series_{};
    CTrendTimeAxis* timeAxis_ = nullptr;
    QComboBox* span_ = nullptr;
    QLabel* readout_ = nullptr;
    QLabel* recordState_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
    SaveFileChooser chooseSaveFile_;
    bool recordErrorShown_ = false;
};

}  // namespace korva
