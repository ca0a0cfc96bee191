#pragma once
// A line that takes every byte and never has any to give: the link engine driven without a
// device, for measuring the engine alone and for feeding it input directly (benchmarks, fuzzing).

#include <string>

#include "link/Transport.h"

namespace korva {

class NullTransport : public Transport {
public:
    bool Open(const std::string&) override { return open_ = true; }
    bool Close() override {
        open_ = false;
        return true;
    }
    bool IsOpen() const override { return open_; }
    long Read(char*, long) override { return 0; }
    long Write(const char*, long count) override { return count; }
    const std::string& LastError() const override { return error_; }

private:
    bool open_ = false;
    std::string error_;
};

}  // namespace korva
