#pragma once
// What the main window asks of the terminal page in terminal mode: run its own link on the
// port and say whether that link is connected. The page itself plugs in through this.

#include <string>

class QWidget;

namespace korva {

class TerminalSeam {
public:
    virtual ~TerminalSeam() = default;
    virtual QWidget* Page() = 0;
    virtual void Connect(const std::string& portName) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
};

}  // namespace korva
