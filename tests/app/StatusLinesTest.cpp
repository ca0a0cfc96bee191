// The texts and colours of the status lines, the About box's version line and the routing of
// error texts.
#include "session/StatusLines.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

// Each case pairs a mode with its expected line and background value: only "ADJUSTING" gives 0,
// and every other mode, the empty one included, gives 2, so the line keeps the "Laserstatus: "
// prefix even with nothing after it.
TEST(StatusLines, LaserLineIsYellowOnlyWhileAdjusting) {
    struct Case {
        std::string mode;
        std::string text;
        int background;
    };
    for (const Case& c :
         {Case{"ADJUSTING", "Laserstatus: ADJUSTING", 0},
          Case{"RUN 60%", "Laserstatus: RUN 60%", 2}, Case{"", "Laserstatus: ", 2}}) {
        const LineLook look = LaserStatusLook(c.mode);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.background, c.background) << c.mode;
    }
}

TEST(StatusLines, BeamModeLineWithAndWithoutText) {
    EXPECT_EQ(BeamModeLook("MODULATED").text, "Beammode: MODULATED");
    EXPECT_EQ(BeamModeLook("MODULATED").background, 2);
    // With an empty mode the text ends in "- - - " with a trailing space and background 1, unlike
    // the blank look below, which has no trailing space; both spellings are pinned exactly.
    EXPECT_EQ(BeamModeLook("").text, "Beammode: - - - ");
    EXPECT_EQ(BeamModeLook("").background, 1);
    EXPECT_EQ(BlankLaserStatusLook().text, "Laserstatus: - - -");
    EXPECT_EQ(BlankBeamModeLook().text, "Beammode: - - -");
}

// A trailing zero is dropped only when at least two digits follow the point, and a space takes its
// place so the line keeps its length: "4.20" becomes "4.2  " and "4.100" loses one zero to give
// "4.10  ". "4.0" and "40" stay as they are, and an empty version leaves two spaces around the
// gap.
TEST(StatusLines, VersionLineDropsOnlyALateTrailingZero) {
    struct Case {
        std::string version;
        std::string line;
    };
    for (const Case& c :
         {Case{"4.20", "Laserversion: 4.2  (Rev. 0503)"},
          Case{"4.0", "Laserversion: 4.0 (Rev. 0503)"},
          Case{"4.2", "Laserversion: 4.2 (Rev. 0503)"},
          Case{"4.100", "Laserversion: 4.10  (Rev. 0503)"},
          Case{"40", "Laserversion: 40 (Rev. 0503)"}, Case{"", "Laserversion:  (Rev. 0503)"}}) {
        EXPECT_EQ(VersionLine(c.version, "0503"), c.line) << c.version;
    }
}

TEST(StatusLines, PortNotAvailableNamesThePort) {
    // Without a port name the quotes are left out as well, not printed around an empty name.
    EXPECT_EQ(PortNotAvailableText(""), "COM-Port not available!");
    EXPECT_EQ(PortNotAvailableText("COM3"), "COM-Port 'COM3' not available!");
}

TEST(StatusLines, ErrorTextsAreRouted) {
    struct Case {
        std::string text;
        ErrorRoute::Kind kind;
        std::string routed;
    };
    // The routed text begins after the first "->", so "x->y" keeps its own arrow, and a bare
    // "Error occured" still goes to the error output with empty text. An "?ERROR" answer is cut
    // from that marker on, dropping whatever came before it.
    for (const Case& c : {
             // A lost connection is the link's verdict, never a line of text.
             Case{"Connection-Error", ErrorRoute::Ignore, ""},
             Case{"Error occured ->EO DI0008", ErrorRoute::ErrorOutput, "EO DI0008"},
             Case{"Error occured ->x->y", ErrorRoute::ErrorOutput, "x->y"},
             Case{"Error occured", ErrorRoute::ErrorOutput, ""},
             Case{"xx ?ERROR DI0008 NE", ErrorRoute::ErrorAnswer, "?ERROR DI0008 NE"},
             Case{"", ErrorRoute::Ignore, ""},
             Case{"?STAT MDOF ACK", ErrorRoute::Ignore, ""},
         }) {
        const ErrorRoute route = RouteErrorText(c.text);
        EXPECT_EQ(route.kind, c.kind) << c.text;
        // Route text is not compared for ignored texts, since no text is routed for them.
        if (c.kind != ErrorRoute::Ignore) {
            EXPECT_EQ(route.text, c.routed) << c.text;
        }
    }
}

}  // namespace
}  // namespace korva
