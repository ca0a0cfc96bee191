// Links to transports: which kind claims a link, what it opens, and the reason a link
// that cannot be opened gives.
#include "session/TransportRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/SerialPort.h"
#include "remote/RemoteLink.h"
#include "session/RelayTransportKind.h"
#include "session/SerialTransportKind.h"

namespace korva {
namespace {

// Serial is registered before relay, and the port box test below relies on this order: the serial
// entries come first and "Remote" comes last.
TransportRegistry Standard() {
    TransportRegistry registry;
    registry.Add(std::make_unique<SerialTransportKind>("/nonexistent-dev-root"));
    registry.Add(std::make_unique<RelayTransportKind>());
    return registry;
}

enum class Kind { Serial, Relay, None };

struct SpecCase {
    const char* spec;
    Kind kind;
    // Matched as a substring of the reason given, not as the whole reason, so the wording around
    // it may change.
    const char* problem;  // a part of the reason; nullptr: the link opens
    const char* boxName;
    // For relays: the addresses the remote link is given.
    const char* remote = "";
    const char* client = "";
};

class TransportRegistryTest : public ::testing::TestWithParam<SpecCase> {};

TEST_P(TransportRegistryTest, TurnsTheSpecIntoItsTransportOrSaysWhyNot) {
    const SpecCase& c = GetParam();
    const TransportRegistry registry = Standard();
    const TransportKind* kind = registry.KindOf(c.spec);
    switch (c.kind) {
        case Kind::Serial:
            EXPECT_NE(dynamic_cast<const SerialTransportKind*>(kind), nullptr);
            break;
        case Kind::Relay:
            EXPECT_NE(dynamic_cast<const RelayTransportKind*>(kind), nullptr);
            break;
        case Kind::None:
            EXPECT_EQ(kind, nullptr);
            break;
    }
    EXPECT_EQ(registry.PortBoxName(c.spec), c.boxName);

    std::string problem;
    // On failure Make returns null and fills the reason. The test then requires Problem() for the
    // same spec to give the identical text, so both paths must build their reasons the same way.
    const std::unique_ptr<Transport> line = registry.Make(c.spec, nullptr, &problem);
    if (c.problem) {
        EXPECT_EQ(line, nullptr);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_EQ(registry.Problem(c.spec), problem);
        return;
    }
    ASSERT_NE(line, nullptr) << problem;
    EXPECT_TRUE(registry.Problem(c.spec).empty());
    // The transport must come back unopened; opening it is left to the session.
    EXPECT_FALSE(line->IsOpen()) << "made closed; the session opens it";
    if (c.kind == Kind::Serial) {
        EXPECT_NE(dynamic_cast<CSerialPort*>(line.get()), nullptr);
    } else {
        auto* relay = dynamic_cast<CRemoteLink*>(line.get());
        ASSERT_NE(relay, nullptr);
        EXPECT_EQ(relay->RemoteAddressText(), c.remote);
        EXPECT_EQ(relay->ClientAddressText(), c.client);
    }
}

// "Remote" is claimed by the relay kind but carries no address. A slash with nothing before it
// counts as a missing relay address, and nothing after it, or a third part, is reported as a
// client-address problem. A space makes the spec malformed. An empty spec is claimed by no kind
// and has an empty box name.
INSTANTIATE_TEST_SUITE_P(
    Specs, TransportRegistryTest,
    ::testing::Values(
        SpecCase{"COM1", Kind::Serial, nullptr, "COM1"},
        SpecCase{"/dev/ttyUSB0", Kind::Serial, nullptr, "/dev/ttyUSB0"},
        SpecCase{"ttyACM3", Kind::Serial, nullptr, "ttyACM3"},
        SpecCase{"relay:192.0.2.7/192.0.2.1", Kind::Relay, nullptr, "Remote", "192.0.2.7",
                 "192.0.2.1"},
        // Without a client address, the one the system routes to the relay from.
        SpecCase{"relay:127.0.0.1", Kind::Relay, nullptr, "Remote", "127.0.0.1", "127.0.0.1"},
        SpecCase{"Remote", Kind::Relay, "no relay address chosen", "Remote"},
        SpecCase{"relay:", Kind::Relay, "the relay's address is missing", "Remote"},
        SpecCase{"relay:/192.0.2.1", Kind::Relay, "the relay's address is missing", "Remote"},
        SpecCase{"relay:192.0.2.7/", Kind::Relay, "the client address", "Remote"},
        SpecCase{"relay:192.0.2.7 /x", Kind::Relay, "malformed", "Remote"},
        SpecCase{"relay:192.0.2.7/1/2", Kind::Relay, "the client address", "Remote"},
        SpecCase{"", Kind::None, "no port chosen", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TransportRegistry, ThePortBoxListsTheSerialPortsThenTheRelay) {
    const TransportRegistry registry = Standard();
    const auto entries = registry.PortBoxEntries();
    // Nine entries: COM1 to COM8 at indices 0 to 7, then "Remote", listed even though the serial
    // kind's device root does not exist.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries.front(), "COM1");
    EXPECT_EQ(entries[7], "COM8");
    EXPECT_EQ(entries.back(), "Remote");
}

TEST(TransportRegistry, OnlySerialDevicesAreWatchedForTheirReturn) {
    const TransportRegistry registry = Standard();
    // HasDevice depends on the spec's kind, not on the path existing. A relay has no device, yet
    // DevicePresent reports it as present, so a relay is never treated as a device that has gone
    // away.
    EXPECT_TRUE(registry.HasDevice("/dev/ttyUSB0"));
    EXPECT_FALSE(registry.DevicePresent("/dev/korva-no-such-device"));
    EXPECT_FALSE(registry.HasDevice("relay:192.0.2.7"));
    EXPECT_TRUE(registry.DevicePresent("relay:192.0.2.7"));
}

TEST(RelaySpec, RoundTripsThroughItsText) {
    RelaySpec relay{"10.1.2.3", "10.1.2.9"};
    RelaySpec read;
    ASSERT_TRUE(ParseRelaySpec(MakeRelaySpec(relay), read, nullptr));
    EXPECT_EQ(read.remoteAddress, relay.remoteAddress);
    EXPECT_EQ(read.clientAddress, relay.clientAddress);
    // With an empty client address the "/client" part is left out entirely.
    EXPECT_EQ(MakeRelaySpec({"10.1.2.3", ""}), "relay:10.1.2.3");
}

}  // namespace
}  // namespace korva
