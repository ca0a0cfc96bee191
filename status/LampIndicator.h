#pragma once
// A round lamp with a text beside it (the key-switch and interlock fields of the status page),
// or a plain coloured field with the text centred in it.

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

namespace korva {

struct LampGeometry {
    QRect lamp;  // the lamp's bounding rectangle
    QRect text;  // where the text goes, left-aligned and vertically centred
};

// Where lamp and text go in a control with the given client rectangle.
LampGeometry LampGeometryFor(const QRect& client);

class CLampIndicator : public QWidget {
    Q_OBJECT
public:
    explicit CLampIndicator(QWidget* parent = nullptr);

    // Stores the look; it shows only at the next repaint.
    void SetLamp(bool framed, bool lamp, const QColor& fill);
    // Stores text and colour and repaints at once, unless text, colour and look are what the
    // lamp last painted (the status page sets them again on every report of the head).
    void SetText(const QString& text, const QColor& color);

    QString Text() const { return text_; }
    QColor TextColor() const { return textColor_; }
    QColor FillColor() const { return fill_; }
    bool HasLamp() const { return lamp_; }
    bool IsFramed() const { return framed_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateAccessibleName();
    bool ShowsPaintedLook() const;

    QString text_;
    QColor textColor_;
    QColor fill_;
    bool framed_ = false;
    bool lamp_ = false;

    // What the last paint of the whole control showed.
    bool paintedValid_ = false;
    QString paintedText_;
    QColor paintedTextColor_;
    QColor paintedFill_;
    bool paintedFramed_ = false;
    bool paintedLamp_ = false;
};

}  // namespace korva
