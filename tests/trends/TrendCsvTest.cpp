// The trends as comma-separated values: rows as the record file and Save… write them, their
// times in ISO 8601 local time with the offset, a round trip through the text, and the record
// file appended to across runs.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/trends/TrendTestSamples.h"
#include "trends/StatusSample.h"
#include "trends/TrendCsv.h"
#include "trends/TrendFeed.h"
#include "trends/TrendRecorder.h"
#include "trends/TrendStore.h"
#include "trends/TrendTime.h"

namespace korva {
namespace {

using testing::Entry;
using testing::Report;

// An unreadable reading; rows write it as an empty field.
constexpr float x = NAN;
// 2024-05-03 12:22:07.123 UTC.
constexpr std::int64_t kMoment = 1714738927123;

// The offset is in seconds and is added to the UTC milliseconds before the fields are written.
// kMoment is 12:22:07.123 UTC, so an offset of 7200 gives 14:22:07.123+02:00, and -45000 (minus
// 12:30) moves the local date back a day. Power is written without decimals, the other readings
// with at least one, and a missing mode is an empty second field.
TEST(TrendCsvTest, RowsCarryLocalTimeWithItsOffsetTheHeadsModeAndEmptyFieldsForGaps) {
    struct Case {
        TrendSample sample;
        int offset;
        const char* row;
    };
    TrendSample run = Report(0, {100, 1.8f, 24.5f, 31.2f, 25.0f}, HeadMode::Run);
    run.time = kMoment;
    // Power and heat sink are unreadable and give empty fields, while a current of exactly 0 is a
    // reading and is written as 0.0.
    TrendSample gaps = Report(0, {x, 0, -3.5f, x, 25.25f}, HeadMode::Sleep);
    gaps.time = kMoment;
    TrendSample unknown = Report(0, {x, x, x, x, x}, std::nullopt);
    unknown.time = kMoment;
    const Case cases[] = {
        {run, 7200, "2024-05-03T14:22:07.123+02:00,RN,100,1.8,24.5,31.2,25.0\n"},
        {run, 0, "2024-05-03T12:22:07.123+00:00,RN,100,1.8,24.5,31.2,25.0\n"},
        // Half-hour zones, and a local date that is still the day before.
        {run, -(12 * 3600 + 30 * 60), "2024-05-02T23:52:07.123-12:30,RN,100,1.8,24.5,31.2,25.0\n"},
        // More decimals than the head gives are kept rather than rounded away.
        {gaps, 3600, "2024-05-03T13:22:07.123+01:00,SL,,0.0,-3.5,,25.25\n"},
        {unknown, 0, "2024-05-03T12:22:07.123+00:00,,,,,,\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrendCsvRow(c.sample, c.offset), c.row);
}

// Only the full form is read: a T between date and time, either three fraction digits or none, and
// an offset written as ±HH:MM or Z. Anything else gives nullopt, a trailing space included. The
// offset is taken away, so 23:52:07.123-12:30 lands on 12:22:07.123 UTC the next day. Times before
// 1970 come out negative.
TEST(TrendCsvTest, IsoTimesReadBackToTheMomentWhateverTheOffset) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> utcMs;
    };
    const Case cases[] = {
        {"2024-05-03T14:22:07.123+02:00", kMoment},
        {"2024-05-02T23:52:07.123-12:30", kMoment},
        {"2024-05-03T12:22:07.123Z", kMoment},
        {"2024-05-03T12:22:07Z", kMoment - 123},
        {"1970-01-01T00:00:00.000+00:00", 0},
        {"1969-12-31T23:59:59.999+00:00", -1},
        {"2024-02-29T00:00:00.000+00:00", 1709164800000},
        {"2024-05-03 14:22:07.123+02:00", std::nullopt},
        {"2024-05-03T14:22:07.12+02:00", std::nullopt},
        {"2024-13-03T14:22:07.123+02:00", std::nullopt},
        {"2024-05-03T14:22:07.123+0200", std::nullopt},
        {"2024-05-03T14:22:07.123+02:00 ", std::nullopt},
        {"2024-05-03T14:22", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseIsoTime(c.text), c.utcMs) << c.text;
}

// 20700 s is +05:45 and -45000 s is -12:30. A year past 9999 is written in full.
TEST(TrendCsvTest, IsoTimesAreWrittenFieldByFieldWhateverTheOffset) {
    struct Case {
        std::int64_t utcMs;
        int offset;
        const char* text;
    };
    const Case cases[] = {
        {kMoment, 7200, "2024-05-03T14:22:07.123+02:00"},
        {kMoment, -45000, "2024-05-02T23:52:07.123-12:30"},
        {kMoment, 20700, "2024-05-03T18:07:07.123+05:45"},
        {0, 0, "1970-01-01T00:00:00.000+00:00"},
        {-1, 0, "1969-12-31T23:59:59.999+00:00"},
        {1709164800000, 0, "2024-02-29T00:00:00.000+00:00"},
        {253402300799999, 0, "9999-12-31T23:59:59.999+00:00"},
        {253402300800000, 0, "10000-01-01T00:00:00.000+00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatIsoTime(c.utcMs, c.offset), c.text);
        // Only texts of the 29-character form YYYY-MM-DDTHH:MM:SS.mmm+HH:MM are read back, so the
        // five-digit year is checked in the writing direction only.
        if (std::string(c.text).size() == 29) {
            EXPECT_EQ(ParseIsoTime(c.text), c.utcMs) << c.text;
        }
    }
}

// The span runs from 20000 ms up to, but not including, 40000 ms. Only reports become rows: the
// error answer and the loss leave no row, only a jump in the times. The offset function is called
// with each row's own time.
TEST(TrendCsvTest, TheShownSpanRoundTripsItsReportsAndLeavesGapsAsJumpsInTime) {
    TrendStore store;
    store.Add(Report(10, {1, 2, 3, 4, 5}, HeadMode::Off));  // before the span
    store.Add(Report(20.5, {100, 1.8f, 24.5f, 31.2f, 25.0f}, HeadMode::Run));
    store.Add(Report(21.6, {x, 1.9f, 24.6f, x, 25.1f}, HeadMode::Error));
    store.Add(Entry(22, EntryKind::ErrorAnswer));
    store.Add(Entry(23, EntryKind::Lost));
    store.Add(Report(30, {0, 0, 24.4f, 28.0f, 24.9f}, std::nullopt));
    store.Add(Report(40, {1, 1, 1, 1, 1}));  // at the span's end: after it
    // An offset that changes inside the span, as at a change to summer time.
    const auto offset = [](std::int64_t t) { return t < 25000 ? 3600 : 7200; };
    const std::string text = TrendCsvText(store, 20000, 40000, offset);

    std::istringstream lines(text);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "time,mode,power_w,diode_current_a,diode_temp_c,heat_sink_c,nlo_c");
    std::vector<TrendSample> back;
    while (std::getline(lines, line)) {
        const auto row = ParseTrendCsvRow(line);
        ASSERT_TRUE(row) << line;
        back.push_back(*row);
    }
    // The store positions of the three reports inside the span; the error answer at 3 and the loss
    // at 4 have no rows.
    const std::size_t reports[] = {1, 2, 5};
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        const TrendSample& original = store[reports[i]];
        EXPECT_EQ(back[i].time, original.time);
        EXPECT_EQ(back[i].mode, original.mode);
        for (int q = 0; q < kQuantities; ++q)
            EXPECT_EQ(back[i].Value(Quantity(q)), original.Value(Quantity(q))) << i << ' ' << q;
    }
    // The report at 30000 ms is at or after 25000, so it takes offset 7200: 00:00:30 UTC becomes
    // 02:00:30+02:00. Its unknown mode gives an empty field, and its power of 0 is written as 0.
    EXPECT_NE(text.find("T02:00:30.000+02:00,,0,0.0,24.4,28.0,24.9\n"), std::string::npos) << text;

    // These are refused: an empty line, six or eight fields, a mode code that is not known, and a
    // value that is not a number.
    for (const char* bad : {"", "2024-05-03T14:22:07.123+02:00,RN,1,2,3,4",
                            "2024-05-03T14:22:07.123+02:00,XX,1,2,3,4,5",
                            "2024-05-03T14:22:07.123+02:00,RN,1,2,3,4,5,6",
                            "2024-05-03T14:22:07.123+02:00,RN,1,2,a,4,5"})
        EXPECT_FALSE(ParseTrendCsvRow(bad)) << bad;
}

// Each test gets a fresh folder from mkdtemp. TearDown removes only record.csv, so rmdir fails
// quietly if a test leaves any other file behind.
class TrendRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, which is why the pattern is a writable array and
        // not a string literal.
        char pattern[] = "/tmp/korva-trends-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::remove((dir_ + "/record.csv").c_str());
        ::rmdir(dir_.c_str());
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string dir_;
};

// A second Open on the same path appends rows and writes no second header. The first read happens
// inside the scope, so the row must already be flushed before the recorder is destroyed.
TEST_F(TrendRecorderTest, WritesTheHeaderOnceAndEachRowAtOnceAcrossRuns) {
    const std::string path = dir_ + "/record.csv";
    TrendSample a = Report(0, {100, 1.8f, 24.5f, 31.2f, 25.0f});
    a.time = kMoment;
    std::string error;
    {
        TrendRecorder recorder;
        ASSERT_TRUE(recorder.Open(path, &error)) << error;
        ASSERT_TRUE(recorder.Append(a, 0, &error)) << error;
        // On disk before the recorder is closed: an unattended run may end by a pulled plug.
        EXPECT_EQ(Read(path), std::string(kTrendCsvHeader) + "\n" + TrendCsvRow(a, 0));
    }
    TrendRecorder again;
    ASSERT_TRUE(again.Open(path, &error)) << error;
    ASSERT_TRUE(again.Append(a, 3600, &error));
    EXPECT_EQ(Read(path),
              std::string(kTrendCsvHeader) + "\n" + TrendCsvRow(a, 0) + TrendCsvRow(a, 3600));
}

// The error text is the system's description of errno, and Append on a recorder that failed to
// open also fails.
TEST_F(TrendRecorderTest, AFileThatCannotBeOpenedGivesTheSystemsReason) {
    TrendRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Open(dir_ + "/no-such-folder/record.csv", &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(recorder.Open(dir_, &error));  // a folder
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(recorder.IsOpen());
    EXPECT_FALSE(recorder.Append(Report(0, {}), 0, &error));
}

// The clock lambda reads now, so the loop sets the moment of each reply before handing it over;
// the offset function always returns 0. Every reply becomes its own row even though the store
// folds them: the 40 replies 25 ms apart cover 975 ms and leave 2 entries, the newest counting 39.
// Its NLO high is 25.9 because i % 10 reaches 9.
TEST_F(TrendRecorderTest, TheRecordFileHasARowForEveryReportTheStoreFolds) {
    const std::string path = dir_ + "/record.csv";
    std::int64_t now = kMoment;
    TrendFeed feed({[&] { return now; }, [](std::int64_t) { return 0; }});
    std::string error;
    ASSERT_TRUE(feed.RecordTo(path, &error)) << error;
    // Forty reports within a second, faster than the panel polls.
    std::string rows;
    for (int i = 0; i < 40; ++i) {
        now = kMoment + i * 25;
        const std::string line = "?STAT MDRN KYON ILON PW250 NT25." + std::to_string(i % 10) +
                                 " DT24.5 DC01.8 HT30.5 ACK";
        rows += TrendCsvRow(*SampleFromStatusReply(line, now), 0);
        feed.OnStatusReply(line);
    }
    EXPECT_EQ(Read(path), std::string(kTrendCsvHeader) + "\n" + rows);
    ASSERT_EQ(feed.Store().Size(), 2u);
    EXPECT_EQ(feed.Store().Newest().reports, 39);
    EXPECT_EQ(feed.Store().Range(1, Quantity::Nlo).high, 25.9f);
}

// Default TrendFolding keeps every report, so the store's size counts each reply the feed took.
TEST_F(TrendRecorderTest, AFeedWhoseFileStopsTakingRowsSaysWhyAndGoesOnStoring) {
    const std::string path = dir_ + "/record.csv";
    // Five reports of one moment, none folded: the store's count shows each was taken.
    TrendFeed feed({[] { return kMoment; }, [](std::int64_t) { return 0; }}, TrendFolding{});
    std::string error;
    ASSERT_TRUE(feed.RecordTo(path, &error)) << error;
    const std::string line = "?STAT MDRN KYON ILON PW250 NT25.0 DT24.5 DC01.8 HT30.5 ACK";
    const std::string row = TrendCsvRow(*SampleFromStatusReply(line, kMoment), 0);

    // Room for two more rows, as on a disk that fills up: the system refuses the third.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // The limit allows the header, its newline and exactly two rows, so the third row is the first
    // write refused.
    small.rlim_cur = std::strlen(kTrendCsvHeader) + 1 + 2 * row.size();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 5; ++i) feed.OnStatusReply(line);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, SIG_DFL);

    // After the refused write the feed stops recording and keeps the reason, but the store still
    // takes all five replies. The file keeps only the rows written before the refusal.
    EXPECT_EQ(feed.RecordError(), "File too large");
    EXPECT_FALSE(feed.IsRecording());
    EXPECT_EQ(feed.Store().Size(), 5u);
    EXPECT_EQ(Read(path), std::string(kTrendCsvHeader) + "\n" + row + row);
}

}  // namespace
}  // namespace korva
