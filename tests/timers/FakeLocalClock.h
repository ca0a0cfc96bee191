#pragma once
// The PC's clock for a test: it stands still until the test moves it on.

#include "platform/Clock.h"
#include "widgets/DateTime.h"

namespace korva::testing {

class FakeLocalClock {
public:
    explicit FakeLocalClock(const DateTime& start) : now_(start) {
        SetLocalClock([this] {
            return LocalTime{now_.Year(), now_.Month(),  now_.Day(),
                             now_.Hour(), now_.Minute(), now_.Second()};
        });
    }
    ~FakeLocalClock() { SetLocalClock({}); }
    FakeLocalClock(const FakeLocalClock&) = delete;
    FakeLocalClock& operator=(const FakeLocalClock&) = delete;

    void Set(const DateTime& now) { now_ = now; }
    void Advance(int seconds) { now_ = now_ + DateTimeSpan{seconds}; }
    DateTime Now() const { return now_; }

private:
    DateTime now_;
};

}  // namespace korva::testing
