#include "trends/TrendsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "platform/Ask.h"
#include "platform/DeviceText.h"
#include "trends/TrendCsv.h"
#include "trends/TrendPlot.h"
#include "trends/TrendTexts.h"
#include "trends/TrendTimeAxis.h"
#include "widgets/Colors.h"
#include "widgets/ControlName.h"

namespace korva {

namespace {

// The legend of the mode bands and marks: a swatch of each colour as it shows behind a plot, in
// the order of the main window's lamps (the head's sleep is the panel's STANDBY, its standby the
// panel's TEST), so that the greens read from light to full.
QString LegendText() {
    static const HeadMode kLampOrder[] = {HeadMode::Off, HeadMode::Sleep,     HeadMode::Standby,
                                          HeadMode::Run, HeadMode::Adjusting, HeadMode::Error};
    QString text;
    for (const HeadMode mode : kLampOrder) {
        const QColor band = FromColorRef(ModeBandColorRef(mode));
        text += QStringLiteral(
                    "<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;"
                    "</span>&nbsp;%2&nbsp;&nbsp; ")
                    .arg(band.name(), QString::fromLatin1(ModeName(mode)));
    }
    text += QStringLiteral(
                "<span style=\"color:%1\">&#9660;</span>&nbsp;error answer&nbsp;&nbsp; "
                "<span style=\"color:#787878\">////</span>&nbsp;no status")
                .arg(colors::Red().name());
    return text;
}

}  // namespace

CTrendsDlg::CTrendsDlg(TrendFeed& feed, QWidget* parent) : QDialog(parent), feed_(feed) {
    Build();
}

CTrendsDlg::CTrendsDlg(QWidget* parent, TrendClock clock)
    : QDialog(parent), ownFeed_(std::make_unique<TrendFeed>(std::move(clock))), feed_(*ownFeed_) {
    Build();
}

CTrendsDlg::~CTrendsDlg() {
    // The feed may live on (a head's outlives its window).
    feed_.SetListener(nullptr);
}

void CTrendsDlg::Build() {
    setObjectName(QStringLiteral("trends"));
    setWindowTitle(QStringLiteral("Trends"));
    setSizeGripEnabled(true);
    resize(800, 600);

    auto* top = new QHBoxLayout;
    auto* spanLabel = new QLabel(QStringLiteral("&Span:"), this);
    span_ = new QComboBox(this);
    span_->setObjectName(QStringLiteral("trends.span"));
    span_->setAccessibleName(QStringLiteral("Span"));
    for (int s = 0; s < kTrendSpans; ++s)
        span_->addItem(QString::fromLatin1(SpanName(static_cast<TrendSpan>(s))));
    spanLabel->setBuddy(span_);
    top->addWidget(spanLabel);
    top->addWidget(span_);
    top->addSpacing(12);

    auto* plots = new QVBoxLayout;
    plots->setSpacing(2);
    for (int i = 0; i < kQuantities; ++i) {
        const auto q = static_cast<Quantity>(i);
        auto* box = new QCheckBox(QString::fromLatin1(QuantityName(q)), this);
        box->setChecked(true);
        series_[static_cast<std::size_t>(i)] = box;
        top->addWidget(box);
        auto* plot = new CTrendPlot(q, feed_, view_, this);
        plots_[static_cast<std::size_t>(i)] = plot;
        plots->addWidget(plot, 1);
        // A hidden series costs nothing; the others share its room.
        connect(box, &QCheckBox::toggled, plot, &QWidget::setVisible);
        connect(plot, &CTrendPlot::cursorMoved, this, &CTrendsDlg::ShowCursor);
    }
    top->addStretch(1);
    timeAxis_ = new CTrendTimeAxis(feed_, view_, this);
    plots->addWidget(timeAxis_);

    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("trends.cursor"));
    readout_->setWordWrap(true);

    auto* legend = new QLabel(LegendText(), this);
    legend->setObjectName(QStringLiteral("trends.legend"));
    legend->setWordWrap(true);

    recordState_ = new QLabel(this);
    recordState_->setObjectName(QStringLiteral("trends.recordState"));
    recordState_->setWordWrap(true);
    recordState_->hide();

    save_ = new QPushButton(QStringLiteral("Save…"), this);
    save_->setObjectName(QStringLiteral("trends.save"));
    save_->setAccessibleDescription(QStringLiteral("Saves the shown span as a CSV file"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    NameControl(close_, "trends.close", 1);
    close_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(plots, 1);
    layout->addWidget(readout_);
    layout->addWidget(legend);
    layout->addWidget(recordState_);
    layout->addLayout(buttons);

    // Reading order: span, series, plots top to bottom, Save…, Close.
    QWidget* previous = span_;
    for (QCheckBox* box : series_) {
        setTabOrder(previous, box);
        previous = box;
    }
    for (CTrendPlot* plot : plots_) {
        setTabOrder(previous, plot);
        previous = plot;
    }
    setTabOrder(previous, save_);
    setTabOrder(save_, close_);

    connect(span_, &QComboBox::currentIndexChanged, this, [this](int index) {
        view_.SetSpan(static_cast<TrendSpan>(index));
        Refresh();
    });
    connect(save_, &QPushButton::clicked, this, &CTrendsDlg::OnSave);
    // A modeless dialog only hides; the feed goes on storing.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    feed_.SetListener([this] { OnNewEntry(); });
}

void CTrendsDlg::OnNewEntry() {
    if (!feed_.RecordError().empty() && !recordErrorShown_) ShowRecordError();
    // Closed, the window costs nothing beyond the entry its feed has stored.
    if (!isVisible()) return;
    Refresh();
}

void CTrendsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Refresh();
}

void CTrendsDlg::Refresh() {
    if (!isVisible()) return;
    // The frame's end is exclusive; the report stamped this very millisecond belongs in it, and
    // so does the newest entry if the clock has been set back since.
    const TrendStore& store = feed_.Store();
    std::int64_t end = feed_.Clock().now();
    if (!store.Empty()) end = std::max(end, store.Newest().time);
    view_.SetEnd(end + 1);
    for (CTrendPlot* plot : plots_)
        if (plot->isVisible()) plot->Refresh();
    timeAxis_->Refresh();
    ShowCursor();
}

void CTrendsDlg::ShowCursor() {
    const TrendStore& store = feed_.Store();
    const auto index = view_.CursorIndex(store);
    QString text = QStringLiteral("Cursor: click a plot or use the arrow keys in it");
    if (index) {
        const TrendSample& entry = store[*index];
        text = QStringLiteral("Cursor: ") +
               FromDeviceText(CursorReadout(store, *index, feed_.Clock().utcOffset(entry.time)));
    }
    if (text != readout_->text()) readout_->setText(text);
    for (CTrendPlot* plot : plots_)
        if (plot->isVisible()) plot->update();
}

void CTrendsDlg::ShowRecordError() {
    recordErrorShown_ = true;
    const QString text = QStringLiteral("The record file takes no more rows: %1")
                             .arg(QString::fromLocal8Bit(feed_.RecordError().c_str()));
    recordState_->setText(text);
    recordState_->show();
    // An unattended run has nobody looking at the window.
    std::fprintf(stderr, "korva-control: %s\n", qPrintable(text));
}

void CTrendsDlg::OnSave() {
    const QString path = chooseSaveFile_ ? chooseSaveFile_(this)
                                         : QFileDialog::getSaveFileName(
                                               this, QStringLiteral("Save Trends"),
                                               QStringLiteral("korva-trends.csv"),
                                               QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty()) return;
    const TrendFrame frame = view_.FrameFor(1);
    const std::string text =
        TrendCsvText(feed_.Store(), frame.begin, frame.end, feed_.Clock().utcOffset);
    // Written beside the target and renamed over it at the end, so a failed save never leaves
    // half a file where a good one was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(text.data(), static_cast<qint64>(text.size())) ==
            static_cast<qint64>(text.size()) &&
        file.commit())
        return;
    AskRequest request;
    request.parent = this;
    request.caption = QStringLiteral("Trends");
    request.text =
        QStringLiteral("The trends could not be saved to \"%1\": %2").arg(path, file.errorString());
    request.icon = AskIcon::Error;
    Ask(request);
}

}  // namespace korva
