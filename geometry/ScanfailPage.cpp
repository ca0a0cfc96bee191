#include "geometry/ScanfailPage.h"

#include "geometry/GeometryUnits.h"
#include "geometry/WindowRequests.h"

namespace korva {
namespace {

const WindowPageKind kScanfail = {
    "scanfail",
    103,
    "Scanfail",
    1197,
    1021,
    1167,
    {1026, 1027, 1028, 1029},
    {1043, 1044, 1019, 1023},
    {1045, 1046, 1022, 1024},
    1049,
    1048,
    "?WD",
    {"!WDL", "!WDR", "!WDO", "!WDU"},
    "!WDS",
    geometry::ScanfailToDevice,
    geometry::ScanfailToPercent,
    false,  // edges may pass each other: the window is then inverted
    false,  // a plain white window
};

}  // namespace

CScanfailPage::CScanfailPage(QWidget* parent) : CWindowPage(kScanfail, parent) {}

void CScanfailPage::SetRequest(CScanfailRequest* request) {
    SetQueryRequest(request);
}

}  // namespace korva
