#include "link/DeviceVersion.h"

namespace korva {

DeviceVersion& DeviceVersion::Current() {
    static DeviceVersion instance;
    return instance;
}

void DeviceVersion::ResetToDefaults() {
    Current() = DeviceVersion{};
}

}  // namespace korva
