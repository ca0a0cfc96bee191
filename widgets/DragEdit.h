#pragma once
// A one-line field for a whole number in a fixed range. Besides typing, the operator can press
// the left button in it and move the mouse up (larger) or down (smaller). Text the field writes
// itself is marked by `updating`, so its owner can ignore those changes.

#include <QLineEdit>
#include <QPoint>
#include <string>

namespace korva {

class CDragEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CDragEdit(QWidget* parent = nullptr);

    // The text read as a number, clamped to the range.
    int GetValue() const;
    // Clamps the value and shows it, with `updating` raised meanwhile.
    void SetValue(int value);

    // The typing filter (digits and a leading minus sign only, at most maxDigits digits).
    void SetFilter(bool on) { filterOn_ = on; }
    void SetMaxDigits(int digits) { maxDigits_ = digits; }
    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    bool IsDragging() const { return dragging_; }

    // Raised while the field replaces its own text (drag, filter, SetValue).
    bool updating = false;

signals:
    // Every change of the text, after the field's own filtering; owners check `updating`.
    void Changed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnTextChanged();
    void Filter();
    void SetOwnText(const std::string& text);
    std::string PlainText() const;

    bool filterOn_ = false;
    bool dragging_ = false;
    int maxDigits_ = 20;
    int minimum_ = -100;
    int maximum_ = 100;
    QPoint last_;
    std::string previous_;
};

}  // namespace korva
