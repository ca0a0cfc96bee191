#pragma once
// A clickable picture: shows one of three pictures (0 normal, 1 pressed, 2 lit) stretched to its
// size, one colour of each picture letting the button face show through. The status page uses
// four of them as its operation-mode buttons. It is a Tab stop: Space presses it as the left
// button does (pressed picture while held), Enter presses it at once.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace korva {

class CPictureButton : public QWidget {
    Q_OBJECT
public:
    explicit CPictureButton(QWidget* parent = nullptr);

    // Loads the picture `resource` (e.g. ":/bitmaps/159.png") as picture `index` (0, 1 or 2)
    // with `transparent` as its see-through colour. Returns how many pictures have been loaded
    // so far, or -1 (nothing changed) for a bad index or a picture that cannot be read.
    int LoadPicture(const QString& resource, int index, QColor transparent);
    // Shows picture 0, 1 or 2; any other value is ignored.
    void SetState(int state);
    int State() const { return state_; }
    int PictureCount() const { return pictureCount_; }
    // Picture 0, 1 or 2 as loaded (transparent pixels cleared); null if none.
    QImage Picture(int index) const {
        return index >= 0 && index <= 2 ? pictures_[index] : QImage();
    }

    // What the button stands for ("OFF", "STANDBY", …), told to assistive technology.
    void SetModeText(const QString& text);
    QString ModeText() const { return accessibleName(); }

    QSize sizeHint() const override;

signals:
    // A left-button press released over the button, Space released, or Enter.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Show(int state);

    int pictureCount_ = 0;
    int state_ = 0;
    bool spaceDown_ = false;
    // Each picture with its transparent colour already turned into alpha 0.
    QImage pictures_[3];
    QColor transparent_[3];
};

}  // namespace korva
