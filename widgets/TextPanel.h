#pragma once
// A text on a coloured background, with a small palette (two text colours, three backgrounds)
// that the owner switches between by index: the status lines, value fields and notices.

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;
class QPaintEvent;

namespace korva {

class CTextPanel : public QWidget {
    Q_OBJECT
public:
    // Drawing flags, as Qt alignment: centred both ways by default; the status page uses
    // left-aligned and vertically centred. The text is always drawn as one line.
    static constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
    static constexpr Qt::Alignment kLeftCentred = Qt::AlignLeft | Qt::AlignVCenter;

    explicit CTextPanel(QWidget* parent = nullptr);

    void SetPalette(const QColor& text0, const QColor& text1, const QColor& background0,
                    const QColor& background1, const QColor& background2);
    // Out-of-range indices leave their old value; no redraw.
    void SelectColors(int textIndex, int backgroundIndex);
    // Shows the text at once (the colours selected last take effect with it). When text,
    // colours and drawing flags are what the panel last painted, nothing is repainted: owners
    // set the same text again on every report of the head.
    void SetText(const QString& text);
    // The panel never scrolls: nobody asks it to, and a static panel is what every owner wants.
    // The call stays so that owners can say so explicitly; it only records the period.
    void SetScrolling(bool on, int periodMs);

    QString Text() const { return text_; }
    int TextColorIndex() const { return textIndex_; }
    int BackgroundIndex() const { return backgroundIndex_; }
    QColor CurrentTextColor() const;
    QColor CurrentBackground() const;
    int ScrollPeriod() const { return timerPeriodMs_; }

    // The text rectangle: the client rectangle narrowed by one pixel on the left and right.
    QRect TextRect() const;
    static QRect TextRectFor(const QRect& client);

    Qt::Alignment format = kCentred;
    bool framed = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Fills, frames and draws the text; subclasses reuse it. `event` tells whether the whole
    // panel was painted (only then is the look remembered as on screen).
    void PaintPlain(QPainter& painter, const QPaintEvent* event = nullptr);
    // For subclasses that paint something else than the plain look: the next SetText repaints.
    void ForgetPaintedLook() { paintedValid_ = false; }

private:
    // What PaintPlain put on screen last, so that SetText can tell whether anything changed.
    bool ShowsPaintedLook() const;

    QString text_;
    QColor palette_[5];
    int textIndex_ = 0;
    int backgroundIndex_ = 0;
    int timerPeriodMs_ = 100;

    bool paintedValid_ = false;
    QString paintedText_;
    QColor paintedTextColor_;
    QColor paintedBackground_;
    Qt::Alignment paintedFormat_;
    bool paintedFramed_ = false;
};

}  // namespace korva
