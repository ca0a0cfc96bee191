#pragma once
// The requests every head keeps, whether a window shows it or not, each with its sending
// priority (lower first): online, the head is asked in this order after the session's own
// remote, error and version requests, and of the active requests the one with the lowest number
// sends next. A page finds its request here by kind.

#include "head/PageRequests.h"

namespace korva {

void MakeHeadRequests(PageRequests& requests);

}  // namespace korva
