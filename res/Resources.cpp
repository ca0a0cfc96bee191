#include "res/Resources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitKorvaResources() {
    Q_INIT_RESOURCE(korva);
}

namespace korva {

void InitResources() {
    static std::once_flag once;
    std::call_once(once, InitKorvaResources);
}

}  // namespace korva
