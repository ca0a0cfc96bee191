#pragma once
// A one-line text the operator reads and may want to keep, such as the running clock: a click
// gives it the focus and Ctrl+C (or the context menu's "Copy") copies it; a screen reader hears
// it as static text, with its caption. A QLabel that can take the focus lays its text out in a
// text document on every change; this draws it directly, so a text that changes every second
// costs one short paint.

#include <QString>
#include <QWidget>

namespace korva {

class CReadoutLabel : public QWidget {
    Q_OBJECT
public:
    explicit CReadoutLabel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    // Repaints only when the text changed, and asks for a new layout only when it needs a
    // different size.
    void setText(const QString& text);
    // Puts the text on the clipboard.
    void CopyText() const;
    // What a screen reader says before the text ("Time: "): its name is the caption and the
    // text together, kept current without a name set on every change.
    void SetCaption(const QString& caption) { caption_ = caption; }
    QString AccessibleText() const { return caption_ + text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString text_;
    QString caption_;
};

}  // namespace korva
