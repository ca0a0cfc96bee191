#include "platform/QtHead.h"

namespace korva {

CQtHead::CQtHead(std::string name, const TransportRegistry* registry)
    : head_(std::move(name), host_, registry) {
    host_.SetSession(&head_.Session());
}

CQtHead::~CQtHead() {
    // The session lets go of its line as the head ends; nothing may wake it after that.
    head_.Session().Link().Shutdown();
    host_.WatchLine(nullptr);
    host_.ArmDeadline(kNever);
    host_.SetSession(nullptr);
}

}  // namespace korva
