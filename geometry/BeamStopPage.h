#pragma once
// The Beam Stop page: shows and edits the head's beam-stop window with the window editor and the
// four edge fields, sends every change to the head at once and reads the window back.

#include "geometry/WindowPage.h"

namespace korva {

class CBeamStopRequest;

class CBeamStopPage : public CWindowPage {
    Q_OBJECT
public:
    explicit CBeamStopPage(QWidget* parent = nullptr);
    // Without a request nothing is sent and no reply is read.
    void SetRequest(CBeamStopRequest* request);
};

}  // namespace korva
