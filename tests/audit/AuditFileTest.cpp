// The audit file as others read it: python3's json module (an independent parser) takes every
// line the trail wrote, whatever bytes the head names and commands held; the file is only ever
// appended to; and a full disk refuses a line whole, keeping every line before it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "audit/AuditTrail.h"
#include "tests/audit/AuditFiles.h"

namespace korva {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;
using testing::ParsedFile;
using testing::ParseWithPython;
using testing::ReadAll;
using testing::SmallDisk;

const system_clock::time_point kMoment = system_clock::time_point(milliseconds(1797473585042));

class AuditFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "/korva-audit-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    AuditTrail::Clock Fixed() const {
        return [] { return kMoment; };
    }
    std::string dir_;
};

TEST_F(AuditFile, PythonReadsEveryLineWhateverTheTextsHold) {
    struct Case {
        std::string head;
        std::string command;
        std::string headUtf8;  // what a reader must get back
        std::string commandUtf8;
    };
    const Case cases[] = {
        {R"(Stage "A")", R"(!RUN "50")", R"(Stage "A")", R"(!RUN "50")"},
        {R"(C:\heads\left)", R"(\\x\")", R"(C:\heads\left)", R"(\\x\")"},
        {"line\nbreak", "a\rb\tc\x01\x1b\x7f", "line\nbreak", "a\rb\tc\x01\x1b\x7f"},
        {std::string("nul\0byte", 8), "}{\"", std::string("nul\0byte", 8), "}{\""},
        {"B\xfchne \x80", "caf\xe9 \x81", "B\xc3\xbchne \xe2\x82\xac", "caf\xc3\xa9 \xc2\x81"},
        {"K\xc3\xbchlraum", "\xe2\x80\xa8 \xe2\x80\xa9", "K\xc3\xbchlraum",
         "\xe2\x80\xa8 \xe2\x80\xa9"},
    };
    const std::string path = dir_ + "/audit.jsonl";
    AuditTrail trail({"tech \"x\"", "booth\\1"}, Fixed());
    std::string reason;
    ASSERT_TRUE(trail.Open(path, false, &reason)) << reason;
    for (const Case& c : cases) {
        AuditRecord record = trail.Record(c.head, "terminal");
        record.command = c.command;
        ASSERT_TRUE(trail.Append(record, &reason)) << reason;
    }
    const ParsedFile file = ParseWithPython(path);
    ASSERT_TRUE(file.read) << "python3 did not read " << path;
    EXPECT_TRUE(file.terminated);
    ASSERT_EQ(file.lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& line = file.lines[i];
        ASSERT_TRUE(line.valid) << "line " << i;
        EXPECT_EQ(line.Get("head"), cases[i].headUtf8) << "line " << i;
        EXPECT_EQ(line.Get("command"), cases[i].commandUtf8) << "line " << i;
        EXPECT_EQ(line.Get("user"), "tech \"x\"");
        EXPECT_EQ(line.Get("host"), "booth\\1");
        EXPECT_EQ(line.Get("action"), "terminal");
        EXPECT_EQ(line.timeMs, 1797473585042);
        ASSERT_EQ(line.keys.size(), 6u);
        EXPECT_EQ(line.keys[0].first, "time");
        EXPECT_EQ(line.keys[5].first, "command");
    }
}

TEST_F(AuditFile, OnlyAppendsToWhatIsThere) {
    const std::string path = dir_ + "/audit.jsonl";
    const std::string earlier = R"({"time":"2026-01-01T00:00:00.000+00:00","user":"old"})"
                                "\n";
    std::ofstream(path, std::ios::binary) << earlier;
    ::chmod(path.c_str(), 0640);
    struct stat made {};
    ASSERT_EQ(::stat(path.c_str(), &made), 0);
    {
        // Two panels on one file: each line whole, in the order written.
        AuditTrail first({"a", "h"}, Fixed());
        AuditTrail second({"b", "h"}, Fixed());
        std::string reason;
        ASSERT_TRUE(first.Open(path, false, &reason)) << reason;
        ASSERT_TRUE(second.Open(path, false, &reason)) << reason;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(first.Append(first.Record("left", "mode"), &reason)) << reason;
            ASSERT_TRUE(second.Append(second.Record("right", "mode"), &reason)) << reason;
        }
    }
    const std::string all = ReadAll(path);
    EXPECT_EQ(all.substr(0, earlier.size()), earlier);
    const ParsedFile file = ParseWithPython(path);
    ASSERT_TRUE(file.read);
    ASSERT_EQ(file.lines.size(), 7u);
    EXPECT_TRUE(file.AllValid());
    for (size_t i = 1; i < 7; ++i) EXPECT_EQ(file.lines[i].Get("user"), i % 2 ? "a" : "b");
    // Same file, same permissions: opening it for the trail never made a new one.
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, made.st_ino);
    EXPECT_EQ(after.st_mode, made.st_mode);
}

TEST_F(AuditFile, AFileEndingInsideALineGetsTheNextLineOnItsOwn) {
    const std::string path = dir_ + "/audit.jsonl";
    const std::string cut = R"({"time":"2026-01-01T00:00:00.000+00:00","us)";
    std::ofstream(path, std::ios::binary) << cut;
    AuditTrail trail({"tech", "h"}, Fixed());
    std::string reason;
    ASSERT_TRUE(trail.Open(path, false, &reason)) << reason;
    ASSERT_TRUE(trail.Append(trail.Record("left", "mode"), &reason)) << reason;
    EXPECT_EQ(ReadAll(path).substr(0, cut.size() + 1), cut + "\n");
    const ParsedFile file = ParseWithPython(path);
    ASSERT_EQ(file.lines.size(), 2u);
    EXPECT_FALSE(file.lines[0].valid);
    EXPECT_TRUE(file.lines[1].valid);
    EXPECT_EQ(file.lines[1].Get("user"), "tech");
}

TEST_F(AuditFile, NewFileIsTheUsersOwnAndItsFoldersAreMadeWhenAsked) {
    AuditTrail trail({"tech", "h"}, Fixed());
    std::string reason;
    const std::string nested = dir_ + "/state/korva/audit.jsonl";
    EXPECT_FALSE(trail.Open(nested, false, &reason));
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
    ASSERT_TRUE(trail.Open(nested, true, &reason)) << reason;
    struct stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir_ + "/state/korva").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder is no file to append to.
    EXPECT_FALSE(trail.Open(dir_, false, &reason));
    EXPECT_NE(reason.find("Is a directory"), std::string::npos) << reason;
    EXPECT_FALSE(trail.Append(trail.Record("left", "mode"), &reason));
}

TEST(AuditFullDisk, RefusesTheLineThatDoesNotFitAndKeepsEveryLineBefore) {
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs of the test's own: " << disk.Problem();
    // Room to give back once the disk is full.
    {
        std::ofstream ballast(disk.Path() + "/ballast", std::ios::binary);
        ballast << std::string(16384, 'b');
    }
    const std::string path = disk.Path() + "/audit.jsonl";
    AuditTrail trail({"tech", "booth-1"}, [] { return kMoment; });
    std::string reason;
    ASSERT_TRUE(trail.Open(path, false, &reason)) << reason;
    int written = 0;
    std::string before;
    bool refused = false;
    for (int i = 0; i < 1000 && !refused; ++i) {
        // A few lines on an empty disk, then the disk full: the lines that still fit in the
        // file's last page go, and the one that crosses into a page there is no room for not.
        if (i == 5) disk.Fill("filler");
        AuditRecord record = trail.Record("Stage left", "level");
        record.command = "!LEV " + std::to_string(i);
        before = ReadAll(path);
        if (trail.Append(record, &reason))
            ++written;
        else
            refused = true;
    }
    ASSERT_TRUE(refused) << "the disk never filled";
    EXPECT_GT(written, 5);
    EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
    // Nothing of the refused line, and every line before it as it was.
    EXPECT_EQ(ReadAll(path), before);
    ParsedFile file = ParseWithPython(path);
    ASSERT_TRUE(file.read);
    EXPECT_TRUE(file.terminated);
    EXPECT_TRUE(file.AllValid());
    ASSERT_EQ(static_cast<int>(file.lines.size()), written);
    for (int i = 0; i < written; ++i)
        EXPECT_EQ(file.lines[static_cast<size_t>(i)].Get("command"), "!LEV " + std::to_string(i));

    // Room again: the trail carries on where it stopped.
    ASSERT_EQ(::unlink((disk.Path() + "/ballast").c_str()), 0);
    AuditRecord next = trail.Record("Stage left", "mode");
    next.command = "!OFF";
    ASSERT_TRUE(trail.Append(next, &reason)) << reason;
    file = ParseWithPython(path);
    ASSERT_EQ(static_cast<int>(file.lines.size()), written + 1);
    EXPECT_TRUE(file.AllValid());
    EXPECT_EQ(file.lines.back().Get("command"), "!OFF");
}

}  // namespace
}  // namespace korva
