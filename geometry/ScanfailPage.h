#pragma once
// The Scanfail page: shows and edits the head's scan-fail window with the window editor and the
// four edge fields, sends every change to the head at once and reads the window back.

#include "geometry/WindowPage.h"

namespace korva {

class CScanfailRequest;

class CScanfailPage : public CWindowPage {
    Q_OBJECT
public:
    explicit CScanfailPage(QWidget* parent = nullptr);
    // Without a request nothing is sent and no reply is read.
    void SetRequest(CScanfailRequest* request);
};

}  // namespace korva
