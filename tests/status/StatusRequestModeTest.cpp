// A mode the panel did not command (a time switch, the key switch, the head's own controls)
// has the level asked once; a mode it commanded does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/RequestList.h"
#include "status/StatusRequest.h"

namespace korva {
namespace {

class StatusRequestMode : public ::testing::Test {
protected:
    StatusRequestMode() { list.Register(&request); }
    // The commands the pump takes until nothing is active.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        Command c;
        while (list.NextActiveCommand(c) && sent.size() < 20) sent.push_back(c.text);
        return sent;
    }
    void Report(const char* mode) {
        request.OnReply(std::string("?STAT MD") + mode + " KYON ILON PW300 ACK");
    }

    CStatusRequest request;
    CRequestList list;
};

TEST_F(StatusRequestMode, AChangeThePanelDidNotCommandAsksTheLevelOnce) {
    Report("SL");  // the first report after connecting is no change
    EXPECT_TRUE(Sent().empty());
    Report("RN");  // a time switch
    EXPECT_EQ(Sent(), (std::vector<std::string>{"?LEV"}));
    Report("RN");
    Report("RN");
    EXPECT_TRUE(Sent().empty()) << "asked once, not on every report";
    Report("SL");  // the head's own controls
    EXPECT_EQ(Sent(), (std::vector<std::string>{"?LEV"}));
}

TEST_F(StatusRequestMode, AChangeThePanelCommandedAsksNothing) {
    Report("SL");
    request.SetCommand("!RUN 60");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"!RUN 60"}));
    Report("SL");  // not yet
    Report("RN");
    EXPECT_TRUE(Sent().empty());
    request.SetCommand("!SLEEP");
    Sent();
    Report("SL");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(StatusRequestMode, ANewConnectionStartsWithoutAMode) {
    Report("SL");
    list.ClearAll();
    list.Register(&request);
    Report("RN");  // the first report of the new connection
    EXPECT_TRUE(Sent().empty());
}

TEST_F(StatusRequestMode, ReportsWithoutAModeChangeNothing) {
    Report("SL");
    request.OnReply("?STAT ERROR");
    request.OnReply("?STAT MDXX KYON ACK");
    Report("SL");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace korva
