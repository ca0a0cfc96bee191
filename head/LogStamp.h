#pragma once
// The time stamp that starts every line of the Messages log: "2007-08-08,09:05:01, ".

#include <string>

#include "platform/Clock.h"

namespace korva {

std::string FormatLogStamp(const LocalTime& time);

}  // namespace korva
