#pragma once
// The Projection page: the head's projection gain in X and Y, in percent, shown as a window
// centred in the field (a negative gain mirrors the window and its picture). Changes are sent
// at once; Save asks the head to keep them, Reset sets both to 100.

#include <QWidget>
#include <string>

class QPushButton;

namespace korva {

class CDragEdit;
class CGainRequest;
class CUpDown;
class CWindowEditor;

class CProjectionPage : public QWidget {
    Q_OBJECT
public:
    explicit CProjectionPage(QWidget* parent = nullptr);
    ~CProjectionPage() override;
    // A line its request accepted.
    void OnReply(const std::string& text);

    // Without a request nothing is sent and no reply is read.
    void SetRequest(CGainRequest* request) { request_ = request; }

    CDragEdit* XField() const { return xField_; }
    CDragEdit* YField() const { return yField_; }
    CUpDown* XSpin() const { return xSpin_; }
    CUpDown* YSpin() const { return ySpin_; }
    CWindowEditor* Editor() const { return editor_; }
    QPushButton* ResetButton() const { return reset_; }
    QPushButton* SaveButton() const { return save_; }
    int LastX() const { return lastX_; }
    int LastY() const { return lastY_; }

private:
    void OnFieldChanged(bool x);
    void OnEditorChanged();
    void OnReset();
    void RefreshEditor();
    void SendGain(bool x, int percent, int width);
    void Send(const std::string& command, const std::string& word);

    CGainRequest* request_ = nullptr;
    CUpDown* ySpin_ = nullptr;
    CUpDown* xSpin_ = nullptr;
    CDragEdit* yField_ = nullptr;
    CDragEdit* xField_ = nullptr;
    CWindowEditor* editor_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* save_ = nullptr;
    int lastX_ = 0;
    int lastY_ = 0;
};

}  // namespace korva
