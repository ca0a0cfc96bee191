// korva-relay's options: the allow list in one argument (as the service's environment file
// gives it), repeated, and the lists and values that must be refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/relay/RelayOptions.h"

namespace korva::relay {
namespace {

struct Parsed {
    bool ok = false;
    RelayOptions options;
    std::string error;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "korva-relay");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    Parsed parsed;
    parsed.ok =
        ParseRelayOptions(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.error);
    return parsed;
}

using Addresses = std::vector<std::string>;

struct AllowCase {
    std::vector<std::string> args;
    Addresses expected;
};

TEST(RelayOptions, AllowListsInOneArgumentOrRepeated) {
    const AllowCase cases[] = {
        {{}, {"127.0.0.1"}},
        {{"--allow", "10.0.0.7"}, {"10.0.0.7"}},
        {{"--allow", "10.0.0.7,10.0.0.8"}, {"10.0.0.7", "10.0.0.8"}},
        {{"--allow", "10.0.0.7 10.0.0.8"}, {"10.0.0.7", "10.0.0.8"}},
        {{"--allow", " 10.0.0.7 ,\t10.0.0.8, "}, {"10.0.0.7", "10.0.0.8"}},
        {{"--allow", "10.0.0.7,,10.0.0.8"}, {"10.0.0.7", "10.0.0.8"}},
        // Next to the refused ranges: the last unicast address before multicast, and one that
        // may be a subnet's broadcast address or a host's (only the network knows).
        {{"--allow", "223.255.255.255 10.0.0.255"}, {"223.255.255.255", "10.0.0.255"}},
        // The default goes once the first list is given; later lists add to it.
        {{"--allow", "10.0.0.7", "--allow", "10.0.0.8 10.0.0.9"},
         {"10.0.0.7", "10.0.0.8", "10.0.0.9"}},
    };
    for (const AllowCase& c : cases) {
        std::vector<std::string> args{"--device", "/dev/ttyUSB0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Parsed parsed = Parse(args);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.options.allow, c.expected) << ::testing::PrintToString(c.args);
    }
}

TEST(RelayOptions, RefusesEmptyOrBadListsAndValues) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        // An unset variable in the service must not silently open the relay to nobody or all.
        {{"--device", "/dev/ttyUSB0", "--allow", ""}, "--allow: no address given"},
        {{"--device", "/dev/ttyUSB0", "--allow", " , "}, "--allow: no address given"},
        {{"--device", "/dev/ttyUSB0", "--allow", "10.0.0.7,relay.example"},
         "--allow: not an IPv4 address: relay.example"},
        {{"--device", "/dev/ttyUSB0", "--allow", "10.0.0.7;10.0.0.8"},
         "--allow: not an IPv4 address: 10.0.0.7;10.0.0.8"},
        {{"--device", "/dev/ttyUSB0", "--allow"}, "--allow needs a value"},
        // No panel has these: anyone could attach, and we would call back ourselves, a whole
        // network or nobody.
        {{"--device", "/dev/ttyUSB0", "--allow", "0.0.0.0"},
         "--allow: 0.0.0.0 cannot be a panel's address: it is the unspecified address"},
        {{"--device", "/dev/ttyUSB0", "--allow", "10.0.0.7 255.255.255.255"},
         "--allow: 255.255.255.255 cannot be a panel's address: it is the broadcast address"},
        {{"--device", "/dev/ttyUSB0", "--allow", "10.0.0.7", "--allow", "224.0.0.1"},
         "--allow: 224.0.0.1 cannot be a panel's address: it is a multicast address"},
        {{"--device", "/dev/ttyUSB0", "--allow", "239.255.255.250"},
         "--allow: 239.255.255.250 cannot be a panel's address: it is a multicast address"},
        {{"--device", ""}, "--device is required (see --help)"},
        {{"--device", "/dev/ttyUSB0", "--port", "-1"}, "--port: not a port number: -1"},
        // The relay may serve on a port the system chooses; it calls panels back on a known one.
        {{"--device", "/dev/ttyUSB0", "--callback-port", "0"},
         "--callback-port: not a port number: 0"},
        {{"--device", "/dev/ttyUSB0", "--callback-port", "65536"},
         "--callback-port: not a port number: 65536"},
        {{"--device", "/dev/ttyUSB0", "--listen", "any"}, "--listen: not an IPv4 address: any"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.args);
        EXPECT_FALSE(parsed.ok) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(RelayOptions, EveryOptionReachesItsField) {
    const Parsed parsed =
        Parse({"--device", "/dev/ttyACM0", "--listen", "192.168.1.5", "--port", "2004",
               "--callback-port", "2005", "--verbose", "--allow", "192.168.1.20"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.device, "/dev/ttyACM0");
    EXPECT_EQ(parsed.options.listenAddress, "192.168.1.5");
    EXPECT_EQ(parsed.options.port, 2004);
    EXPECT_EQ(parsed.options.callbackPort, 2005);
    EXPECT_TRUE(parsed.options.verbose);
    EXPECT_EQ(parsed.options.allow, Addresses{"192.168.1.20"});

    const Parsed defaults = Parse({"--device", "/dev/ttyS0"});
    ASSERT_TRUE(defaults.ok) << defaults.error;
    EXPECT_EQ(defaults.options.port, 1004);
    EXPECT_EQ(defaults.options.callbackPort, 1005);
    const Parsed chosen = Parse({"--device", "/dev/ttyS0", "--port", "0"});
    ASSERT_TRUE(chosen.ok) << chosen.error;
    EXPECT_EQ(chosen.options.port, 0);
}

}  // namespace
}  // namespace korva::relay
