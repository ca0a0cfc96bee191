#pragma once
// The common body of the Beam Stop and Scanfail pages: a window editor beside four number
// fields (Left, Right, Upper, Lower), Reset and Save. Every change is sent to the head at once,
// one command per edge; the head's answer to the page's query fills the fields.

#include <QWidget>
#include <array>
#include <string>

#include "widgets/WindowGeometry.h"

class QPushButton;

namespace korva {

class CDragEdit;
class CUpDown;
class CWindowEditor;
class CWindowQueryRequest;

enum class Edge { Left = 0, Right = 1, Upper = 2, Lower = 3 };

// What makes one such page differ from the other.
struct WindowPageKind {
    const char* name;  // "beamStop": the page's object name, and its controls' first part
    int pageId;
    const char* frameTitle;
    int frameId;
    int editorId;
    int textLineId;
    std::array<int, 4> boxIds;    // Left, Right, Upper, Lower
    std::array<int, 4> fieldIds;  // Left, Right, Upper, Lower
    std::array<int, 4> spinIds;   // Left, Right, Upper, Lower
    int resetId;
    int saveId;
    const char* query;                    // "?BL"
    std::array<const char*, 4> commands;  // "!BLL", ... for Left, Right, Upper, Lower
    const char* saveCommand;              // "!BLS"
    int (*toDevice)(int percent);
    int (*toPercent)(int device);
    bool keepOrder;  // the fields keep left <= right and lower <= upper; so does the editor
    bool showBitmap;
};

class CWindowPage : public QWidget {
    Q_OBJECT
public:
    ~CWindowPage() override;
    // A line its request accepted.
    void OnReply(const std::string& text);

    CDragEdit* Field(Edge edge) const { return fields_[Index(edge)]; }
    CUpDown* Spin(Edge edge) const { return spins_[Index(edge)]; }
    CWindowEditor* Editor() const { return editor_; }
    QPushButton* ResetButton() const { return reset_; }
    QPushButton* SaveButton() const { return save_; }
    int LastValue(Edge edge) const { return last_[Index(edge)]; }

protected:
    CWindowPage(const WindowPageKind& kind, QWidget* parent);
    // Without a request nothing is sent and no reply is read.
    void SetQueryRequest(CWindowQueryRequest* request) { request_ = request; }

private:
    static std::size_t Index(Edge edge) { return static_cast<std::size_t>(edge); }
    void OnFieldChanged(Edge edge);
    void OnEditorChanged();
    void OnReset();
    void RefreshEditor();
    void SendEdge(Edge edge, int percent);
    void Send(const std::string& command, const std::string& word);

    const WindowPageKind& kind_;
    CWindowQueryRequest* request_ = nullptr;
    std::array<CDragEdit*, 4> fields_{};
    std::array<CUpDown*, 4> spins_{};
    std::array<int, 4> last_{0, 0, 0, 0};
    CWindowEditor* editor_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace korva
