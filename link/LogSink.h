#pragma once
// Where the link and the main window write their diagnostic lines (the Messages log). The sink
// stamps and stores them; writers only hand over plain text.

#include <string>

namespace korva {

class CLogSink {
public:
    virtual ~CLogSink() = default;
    virtual void Append(const std::string& text) = 0;
};

}  // namespace korva
