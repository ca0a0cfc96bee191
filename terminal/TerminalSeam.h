#pragma once
// What the main window asks of the terminal page in terminal mode: list the lines the session
// passes on, know whether the line is open, and hand typed lines to the session. The page itself
// plugs in through this.

#include <functional>
#include <string>

class QWidget;

namespace korva {

class TerminalSeam {
public:
    using Sender = std::function<void(const std::string& text)>;

    virtual ~TerminalSeam() = default;
    virtual QWidget* Page() = 0;
    // Where typed lines go (the session's raw line).
    virtual void SetSender(Sender send) = 0;
    virtual void ShowLine(const std::string& line) = 0;
    virtual void SetConnected(bool connected) = 0;
    virtual bool IsConnected() const = 0;
};

}  // namespace korva
