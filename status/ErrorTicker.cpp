/*
 * Runs the error ticker: error answers colour the panel and feed two fault sets, a timer advances
 * the scroll offset, and painting draws a pre-rendered band of the displayed faults at that
 * offset. Faults seen during a pass collect in collected_; when the band has scrolled past,
 * NextPass makes them the displayed set and starts collecting afresh, so a fault that stops being
 * reported drops out after one pass. While running_ is false the widget paints as its plain text
 * panel.
 */
#include "status/ErrorTicker.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/DeviceText.h"
#include "status/ErrorAnswer.h"
#include "status/TickerGeometry.h"
#include "widgets/Colors.h"

namespace korva {
namespace {

// Draws one piece of the band on an opaque background; returns its width.
int DrawPiece(QPainter& painter, int x, int y, const QString& text, const QColor& color,
              const QColor& background) {
    const QFontMetrics metrics(painter.font());
    // The box is filled before the text is drawn, so a piece drawn over an earlier one hides it;
    // DrawSources relies on this to cover the last comma.
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    painter.fillRect(box, background);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return box.width();
}

}  // namespace

CErrorTicker::CErrorTicker(QWidget* parent) : CTextPanel(parent) {
    scrollTimer_.setInterval(kTickerPeriodMs);
    connect(&scrollTimer_, &QTimer::timeout, this, &CErrorTicker::OnScrollTimer);
}

void CErrorTicker::OnErrorAnswer(const std::string& text) {
    const ErrorAnswerLook look = ReadErrorAnswerLook(text, warning_);
    warning_ = look.warning;
    const int background = static_cast<int>(look.background);
    // The background index is the TickerBackground value (0 fault, 1 warning, 2 no error), the
    // same index UpdateAccessibleName reads.
    SelectColors(TextColorIndex(), background);

    // The collected set takes in every fault; the displayed one only follows the faults it
    // already shows, so that a fault that goes away mid-pass turns white instead of vanishing.
    collected_.Read(text, false);
    displayed_.Read(text, false);
    UpdateAccessibleName();

    // When not allowed, the sets still take in faults but nothing scrolls.
    if (running_ || !allowed_) return;
    scrollTimer_.start();
    // The first pass starts at once with what this answer brought, instead of waiting a full pass.
    NextPass();
    running_ = true;
    // Called again now that running_ is set, so the name becomes the ticker text.
    UpdateAccessibleName();
    update();
}

void CErrorTicker::NextPass() {
    // Reset before copying so that only the collected faults remain; the ticker text, and with it
    // the pass length, follows the new set.
    displayed_.Reset();
    displayed_.CopyFrom(collected_);
    collected_.Reset();
    tickerText_ = displayed_.Summary();
    UpdateAccessibleName();
}

void CErrorTicker::StopTicker() {
    displayed_.Reset();
    collected_.Reset();
    scrollTimer_.stop();
    running_ = false;
    warning_ = false;
    scrollOffset_ = 0;
    tickerText_.clear();
    UpdateAccessibleName();
    update();
}

void CErrorTicker::OnScrollTimer() {
    if (!running_) return;
    // The offset grows by kTickerStep each kTickerPeriodMs and returns to 0 only when a pass ends
    // or the ticker stops.
    scrollOffset_ += kTickerStep;
    // Checked here as well as when painting, so that a hidden ticker still changes passes.
    EndPassIfOver();
    update();
}

int CErrorTicker::TickerTextWidth() const {
    return QFontMetrics(font()).horizontalAdvance(FromDeviceText(tickerText_));
}

void CErrorTicker::EndPassIfOver() {
    if (!TickerPassIsOver(TickerTextWidth(), width(), scrollOffset_)) return;
    NextPass();
    scrollOffset_ = 0;
}

void CErrorTicker::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setFont(font());
    if (running_) {
        // The band is on screen, not the plain text: the next SetText must draw.
        ForgetPaintedLook();
        DrawTicker(painter);
    } else {
        PaintPlain(painter, event);
    }
}

void CErrorTicker::DrawTicker(QPainter& painter) {
    const QColor background = CurrentBackground();
    const QRect client = rect();
    // A zero-width pen draws a one-pixel frame; shrinking the rect by one keeps its right and
    // bottom edges inside the widget.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(background);
    painter.drawRect(client.adjusted(0, 0, -1, -1));

    // Ends a finished pass before measuring, so the band is built from the pass about to be shown.
    EndPassIfOver();
    const int textWidth = TickerTextWidth();
    const int bandHeight = client.height() - 2;
    // An empty summary, or a widget too short for the band, leaves just the frame.
    if (textWidth <= 0 || bandHeight <= 0) return;

    QPixmap band(textWidth, bandHeight);
    band.fill(background);
    {
        QPainter bandPainter(&band);
        bandPainter.setFont(font());
        DrawSources(bandPainter, QPoint(0, 2), background);
    }

    const TickerCopy copy = TickerCopyFor(client, textWidth, scrollOffset_);
    if (copy.clip.isEmpty()) return;
    painter.setClipRect(copy.clip);
    // Only the slice of the band that TickerCopyFor finds visible is copied; clipping is turned
    // off afterwards so later drawing is not cut.
    painter.drawPixmap(copy.target, band, QRect(copy.sourceX, 0, copy.width, bandHeight));
    painter.setClipping(false);
}

int CErrorTicker::DrawSources(QPainter& painter, QPoint origin, const QColor& background) const {
    int x = origin.x();
    const int y = origin.y();
    const QFontMetrics metrics(painter.font());
    for (const ErrorSource& source : displayed_.Sources()) {
        // Parts with no listed fault are skipped, their names included.
        if (!source.HasListed()) continue;
        const QColor active = FromColorRef(source.activeColor);
        const QColor cleared = FromColorRef(source.clearedColor);
        x += DrawPiece(painter, x, y, FromDeviceText(source.name), active, background);
        for (const FaultEntry& entry : source.entries) {
            if (!entry.Listed()) continue;
            // Faults still active keep the part's active colour, and cleared ones take its cleared
            // colour.
            x += DrawPiece(painter, x, y,
                           QLatin1Char(' ') + FromDeviceText(entry.text) + QStringLiteral(","),
                           entry.active ? active : cleared, background);
        }
        // Two spaces over the last comma separate this part from the next.
        x -= metrics.horizontalAdvance(QStringLiteral(","));
        // E.g. "P A, B," becomes "P A, B  ": the spaces start where the last comma began, and
        // their opaque fill covers it.
        x += DrawPiece(painter, x, y, QStringLiteral("  "), active, background);
    }
    return x;
}

void CErrorTicker::UpdateAccessibleName() {
    if (running_) {
        setAccessibleName(FromDeviceText(tickerText_).simplified());
        // Indexed by BackgroundIndex, which must be 0 to 2 to match the TickerBackground values.
        static const char* const kStates[] = {"fault", "warning", "no error"};
        setAccessibleDescription(QString::fromLatin1(kStates[BackgroundIndex()]));
    } else {
        // When stopped, the name is the panel's plain text and the description is cleared.
        setAccessibleName(Text());
        setAccessibleDescription(QString());
    }
}

}  // namespace korva
