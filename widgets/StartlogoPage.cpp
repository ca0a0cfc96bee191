#include "widgets/StartlogoPage.h"

#include <QLabel>
#include <QPixmap>

#include "res/Resources.h"
#include "widgets/ControlName.h"
#include "widgets/TextPanel.h"

namespace korva {

namespace {
// Both children are made at run time and share the "no particular control" number.
constexpr int kAnyControl = 65535;

QRect FromEdges(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}
}  // namespace

QRect StartlogoPictureRect(const QRect& c) {
    return FromEdges(c.left() + 1, c.top() + 10, c.left() + c.width() - 2,
                     c.top() + c.height() - 45);
}

QRect StartlogoNoticeRect(const QRect& c) {
    const int right = c.left() + c.width();
    const int bottom = c.top() + c.height();
    return FromEdges(c.left() + 6, bottom - 35, right - 5, bottom - 5);
}

CStartlogoPage::CStartlogoPage(QWidget* parent)
    : QWidget(parent), picture_(new QLabel(this)), notice_(new CTextPanel(this)) {
    NameControl(this, "startlogo", 142);
    InitResources();

    // The logo keeps its own size, centred; a page smaller than the logo shows its middle.
    NameControl(picture_, "startlogo.picture", kAnyControl);
    picture_->setPixmap(QPixmap(QStringLiteral(":/bitmaps/163.png")));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setAccessibleName(QStringLiteral("KORVA logo"));

    NameControl(notice_, "startlogo.notice", kAnyControl);
    notice_->format = CTextPanel::kCentred;
    const QColor orange(255, 100, 0);
    notice_->SetPalette(Qt::black, Qt::black, orange, orange, orange);
    notice_->SetText(QStringLiteral("Please select COM-Port for the Tarvex KORVA!"));

    picture_->setGeometry(StartlogoPictureRect(rect()));
    notice_->setGeometry(StartlogoNoticeRect(rect()));
}

QSize CStartlogoPage::sizeHint() const {
    // The page's 246 × 182 dialog units in the usual 8-point dialog font.
    return QSize(369, 296);
}

void CStartlogoPage::resizeEvent(QResizeEvent* /*event*/) {
    picture_->setGeometry(StartlogoPictureRect(rect()));
    notice_->setGeometry(StartlogoNoticeRect(rect()));
}

}  // namespace korva
