#include "widgets/PictureButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <map>
#include <utility>

#include "res/Resources.h"
#include "widgets/AccessibleFactory.h"
#include "widgets/FocusFrame.h"

namespace korva {

namespace {

const char* StateWord(int state) {
    switch (state) {
        case 1:
            return "pressed";
        case 2:
            return "lit";
        default:
            return "unlit";
    }
}

// Presents the picture as the push button it is: a screen reader hears "RUN, button, lit" and
// can press it without a mouse.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const int shown = Button()->State();
        s.pressed = shown == 1;
        s.checkable = true;
        s.checked = shown == 2;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) emit Button()->clicked();
    }

private:
    CPictureButton* Button() const { return static_cast<CPictureButton*>(widget()); }
};

// The picture with its transparent colour keyed out. The four mode buttons load the same three
// pictures: they share one decoded copy of each (QImage data is shared until written to).
QImage KeyedPicture(const QString& resource, const QColor& transparent) {
    static std::map<std::pair<QString, QRgb>, QImage> loaded;
    const QRgb key = transparent.rgb() & RGB_MASK;
    const auto found = loaded.find({resource, key});
    if (found != loaded.end()) return found->second;

    InitResources();
    QImage picture(resource);
    if (picture.isNull()) return picture;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((line[x] & RGB_MASK) == key) line[x] = 0;
        }
    }
    // Only the program's own resources are kept: a file on disk may change under its name.
    if (resource.startsWith(QLatin1Char(':')))
        loaded.emplace(std::make_pair(resource, key), picture);
    return picture;
}

}  // namespace

CPictureButton::CPictureButton(QWidget* parent) : QWidget(parent) {
    RegisterAccessible<CPictureButton, PictureButtonAccessible>();
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A Tab stop, and a click gives it the focus as it does a push button.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QLatin1String(StateWord(state_)));
}

int CPictureButton::LoadPicture(const QString& resource, int index, QColor transparent) {
    if (index < 0 || index > 2) return -1;
    const QImage picture = KeyedPicture(resource, transparent);
    // A picture that cannot be read is a failure, not a blank button that claims to be loaded.
    if (picture.isNull()) return -1;
    pictures_[index] = picture;
    transparent_[index] = transparent;
    update();
    return ++pictureCount_;
}

void CPictureButton::SetState(int state) {
    if (state < 0 || state > 2) return;
    Show(state);
}

void CPictureButton::SetModeText(const QString& text) {
    setAccessibleName(text);
}

QSize CPictureButton::sizeHint() const {
    // 19 × 15 dialog units of the status page.
    return QSize(29, 24);
}

void CPictureButton::Show(int state) {
    if (state == state_) return;
    state_ = state;
    setAccessibleDescription(QLatin1String(StateWord(state)));
    QAccessible::State changed;
    changed.pressed = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

void CPictureButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QImage& picture = pictures_[state_];
    if (picture.isNull()) {
        painter.fillRect(rect(), face);
    } else {
        // Lay the picture over the button face at its own size first, then stretch the result:
        // the see-through pixels blend into the face, never into black.
        QImage composed(picture.size(), QImage::Format_RGB32);
        composed.fill(face);
        {
            QPainter over(&composed);
            over.drawImage(0, 0, picture);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), composed);
    }
    if (HasKeyboardFocus(this)) DrawFocusFrame(painter, rect(), palette());
}

void CPictureButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The widget keeps the mouse until release (Qt's implicit grab), wherever it goes meanwhile.
    Show(1);
    event->accept();
}

void CPictureButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Back to the normal picture even if the owner had lit it; it lights it again itself.
    Show(0);
    event->accept();
    if (rect().contains(event->position().toPoint())) emit clicked();
}

void CPictureButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
            // Held down, it shows the pressed picture, as under the mouse; the release presses.
            if (!event->isAutoRepeat()) {
                spaceDown_ = true;
                Show(1);
            }
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Show(0);
            event->accept();
            emit clicked();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CPictureButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat())
        return QWidget::keyReleaseEvent(event);
    event->accept();
    if (!spaceDown_) return;
    spaceDown_ = false;
    Show(0);
    emit clicked();
}

void CPictureButton::focusOutEvent(QFocusEvent* event) {
    // Space let go elsewhere presses nothing, as a mouse released outside the button.
    if (spaceDown_) {
        spaceDown_ = false;
        Show(0);
    }
    QWidget::focusOutEvent(event);
}

}  // namespace korva
