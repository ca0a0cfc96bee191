// Two heads behind two relays on this machine, through one callback hub: korva-relay serving on
// 127.0.0.2 and on 127.0.0.3 (each calling back from its own address), each on its own
// korva-headsim, and a remote link for each. Each link hears only its own head; a third link to
// a relay already in use is refused without disturbing it; and when one relay ends, the other
// head's traffic goes on.

#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "remote/CallbackHub.h"
#include "remote/RemoteLink.h"
#include "tests/remote/ChildProcess.h"
#include "tests/remote/SocketTestSupport.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SimulatedHead.h"

namespace korva {
namespace {

using testing::ChildProcess;
using testing::WaitUntil;

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One relay PC: its head, its relay and the panel's link to it.
struct Site {
    std::string address;
    std::string version;  // the head's laser version, which tells its answers apart
    std::unique_ptr<testing::SimulatedHead> head;
    std::unique_ptr<ChildProcess> relay;
    std::uint16_t relayPort = 0;
    std::unique_ptr<CRemoteLink> link;
    std::string heard;

    std::string Answer() const { return "?VER LV" + version + " "; }
    // What the link has been handed so far, all of it.
    const std::string& Hear() {
        char buffer[256];
        for (long n; (n = link->Read(buffer, sizeof buffer)) > 0;)
            heard.append(buffer, static_cast<std::size_t>(n));
        return heard;
    }
    // Asks the head for its version and waits for the answer.
    bool Ask() {
        const int answers = Count(Hear(), Answer());
        if (link->Write("?VER\r", 5) != 5) return false;
        return WaitUntil([&] { return Count(Hear(), Answer()) > answers; }, 10000);
    }
};

CRemoteLink::Settings LinkSettings(std::uint16_t relayPort) {
    CRemoteLink::Settings settings;
    settings.relayPort = relayPort;
    settings.connectTimeoutMs = 1000;
    settings.callTimeoutMs = 2000;
    settings.backoffMs = 200;
    return settings;
}

TEST(RelaysOnOneHub, EachLinkHearsOnlyItsHeadAndOutlivesTheOtherRelay) {
    const testing::ScratchDir dir("korva-relays");
    CallbackHub::Settings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    auto hub = std::make_shared<CallbackHub>(settings);
    std::string error;
    // Serving before the first attach: the relays are told the port as they start.
    ASSERT_TRUE(hub->Listen(error)) << error;

    Site sites[2];
    sites[0].address = "127.0.0.2";
    sites[0].version = "1.1";
    sites[1].address = "127.0.0.3";
    sites[1].version = "2.2";
    const std::regex serving("korva-relay: serving on ([0-9.]+):([0-9]+), head on .*");
    for (Site& site : sites) {
        SCOPED_TRACE(site.address);
        site.head = std::make_unique<testing::SimulatedHead>(
            dir.Path(), std::vector<std::string>{"--laser-version", site.version},
            "head-" + site.address);
        ASSERT_TRUE(site.head->Started());
        site.relay = std::make_unique<ChildProcess>(
            std::vector<std::string>{KORVA_RELAY_PATH, "--device", site.head->Link(), "--listen",
                                     site.address, "--port", "0", "--callback-port",
                                     std::to_string(hub->Port()), "--allow", "127.0.0.1"},
            ChildProcess::Errors::kWithOutput);
        std::string said;
        ASSERT_TRUE(site.relay->ReadLine(said)) << "korva-relay did not start";
        std::smatch match;
        ASSERT_TRUE(std::regex_match(said, match, serving)) << said;
        site.relayPort = static_cast<std::uint16_t>(std::stoi(match[2]));
        site.link = std::make_unique<CRemoteLink>(LinkSettings(site.relayPort), hub);
        site.link->SetAddresses(site.address, "127.0.0.1");
        ASSERT_TRUE(site.link->Open("Remote")) << site.link->LastError();
    }
    ASSERT_TRUE(WaitUntil(
        [&] { return sites[0].link->CallbackServing() && sites[1].link->CallbackServing(); },
        10000));

    // The same question to both heads, twice over: each answer reaches its own link alone.
    for (int round = 0; round < 2; ++round)
        for (Site& site : sites) ASSERT_TRUE(site.Ask()) << site.address << ": " << site.heard;
    for (Site& site : sites) {
        const Site& other = &site == &sites[0] ? sites[1] : sites[0];
        EXPECT_EQ(Count(site.Hear(), site.Answer()), 2) << site.heard;
        EXPECT_EQ(Count(site.heard, other.Answer()), 0) << site.address << " heard " << site.heard;
        EXPECT_EQ(site.head->CountReceived("?VER"), 2) << "only its own link's questions";
    }

    // A third link to the relay at 127.0.0.2 is refused before it calls it: the relay stays
    // with the first link, which is heard as before.
    {
        CRemoteLink third(LinkSettings(sites[0].relayPort), hub);
        third.SetAddresses("127.0.0.2", "127.0.0.1");
        EXPECT_FALSE(third.Open("Remote"));
        EXPECT_EQ(third.LastError(), "another head already uses the relay at 127.0.0.2");
    }
    EXPECT_TRUE(sites[0].Ask()) << sites[0].heard;

    // The relay at 127.0.0.3 ends: its link's writes fail, the other head goes on.
    EXPECT_EQ(sites[1].relay->Stop(SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return sites[1].link->Write("?VER\r", 5) == -1; }, 10000));
    EXPECT_TRUE(testing::EndsWith(sites[1].link->LastError(), "Connection refused"))
        << sites[1].link->LastError();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sites[0].Ask()) << sites[0].heard;
    EXPECT_TRUE(sites[0].link->CallbackServing());
    EXPECT_EQ(Count(sites[0].Hear(), sites[1].Answer()), 0) << sites[0].heard;

    for (Site& site : sites) {
        site.link->Close();
        EXPECT_TRUE(site.link->WaitIdle(10000));
    }
    EXPECT_FALSE(hub->Serving()) << "both relays let go";
    EXPECT_EQ(sites[0].relay->Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace korva
