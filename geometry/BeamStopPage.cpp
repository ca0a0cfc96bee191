#include "geometry/BeamStopPage.h"

#include "geometry/GeometryUnits.h"
#include "geometry/WindowRequests.h"

namespace korva {
namespace {

const WindowPageKind kBeamStop = {
    "beamStop",
    105,
    "Beam Stop",
    1196,
    1016,
    1168,
    {1017, 1018, 1019, 1020},
    {1034, 1035, 1036, 1037},
    {1038, 1039, 1040, 1041},
    1043,
    1042,
    "?BL",
    {"!BLL", "!BLR", "!BLO", "!BLU"},
    "!BLS",
    geometry::BeamStopToDevice,
    geometry::BeamStopToPercent,
    true,  // edges keep their order, in the fields and in the editor
    true,  // the picture shows through the window
};

}  // namespace

CBeamStopPage::CBeamStopPage(QWidget* parent) : CWindowPage(kBeamStop, parent) {}

void CBeamStopPage::SetRequest(CBeamStopRequest* request) {
    SetQueryRequest(request);
}

}  // namespace korva
