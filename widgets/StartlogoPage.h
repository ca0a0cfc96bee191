#pragma once
// The page shown at start, before any head is connected: the KORVA logo and, below it, the
// notice asking the operator to choose the port. It has no tab of its own.

#include <QRect>
#include <QWidget>

class QLabel;

namespace korva {

class CTextPanel;

// Where the logo and the notice go in a page whose client rectangle is `client`.
QRect StartlogoPictureRect(const QRect& client);
QRect StartlogoNoticeRect(const QRect& client);

class CStartlogoPage : public QWidget {
    Q_OBJECT
public:
    explicit CStartlogoPage(QWidget* parent = nullptr);

    QLabel* Picture() const { return picture_; }
    CTextPanel* Notice() const { return notice_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* picture_;
    CTextPanel* notice_;
};

}  // namespace korva
