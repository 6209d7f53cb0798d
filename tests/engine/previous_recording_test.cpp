// Starting a recording on a path where something lies already: the previous
// recording goes to the Trash (restorable to its path) or, where no Trash
// takes it, beside the path; a symbolic link there is moved aside and never
// written through; a file another recorder holds is refused.
#include "encoder.h"
#include "engine_support.h"
#include "error.h"
#include "previous_recording.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel::engine;
using namespace enginetest;

namespace {

bool isLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A WAV recording of a few samples to the path, as a Start makes one.
void recordTo(const std::string& path)
{
    EncodeParams p;
    p.format = OutputFormat::Wav;
    p.channels = 1;
    p.bitsPerSample = 16;
    p.sampleRate = 8000;
    auto encoder = Encoder::create(p, path);
    const char pcm[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    encoder->write(pcm, sizeof pcm);
    encoder->finish();
}

// The Trash is the one in a data folder of the test's own, when the process
// has not asked for the user's data folder before (ctest runs each test in a
// process of its own); the tests read where it really is.
class PreviousRecordingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static ScratchDir data;
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        ownDataFolder_ = data.path();
    }

    std::string trash() const { return std::string(g_get_user_data_dir()) + "/Trash"; }
    bool trashIsOurs() const { return g_get_user_data_dir() == ownDataFolder_; }

    // The .trashinfo of a trashed file by its original path, or "".
    std::string trashInfoFor(const std::string& original) const
    {
        GDir* folder = g_dir_open((trash() + "/info").c_str(), 0, nullptr);
        if (!folder)
            return {};
        std::string found;
        while (const char* name = g_dir_read_name(folder)) {
            // "Path=" holds the original path, escaped as in a URI.
            std::string info = readAll(trash() + "/info/" + name);
            size_t at = info.find("\nPath=");
            if (at == std::string::npos)
                continue;
            at += 6;
            std::string escaped = info.substr(at, info.find('\n', at) - at);
            char* path = g_uri_unescape_string(escaped.c_str(), nullptr);
            const bool same = path && original == path;
            g_free(path);
            if (same) {
                found = std::string(name);
                found.resize(found.size() - std::string(".trashinfo").size());
            }
        }
        g_dir_close(folder);
        return found;
    }

    ScratchDir dir;
    static std::string ownDataFolder_;
};
std::string PreviousRecordingTest::ownDataFolder_;

TEST_F(PreviousRecordingTest, WhatLiesAtThePathIsKeptAndANewFileMade)
{
    struct Case {
        const char* name;
        bool link;             // a symbolic link at the path
        bool dangling;         // its target missing
        const char* contents;  // of the file at the path or the link's target
        bool toTrash;
    };
    const Case cases[] = {
        {"a recording", false, false, "the previous take", true},
        {"an empty file", false, false, "", false},
        {"a link to another file", true, false, "somebody else's file", true},
        {"a dangling link", true, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".wav");
        const std::string target = dir.file(std::string(c.name) + " target");
        if (c.link) {
            if (!c.dangling)
                writeFile(target, c.contents);
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        } else {
            writeFile(path, c.contents);
        }

        recordTo(path);

        // The path holds the new recording, as a file of its own.
        EXPECT_FALSE(isLink(path));
        EXPECT_EQ(readAll(path).substr(0, 4), "RIFF");
        // A link's target is neither written nor made.
        if (c.link && !c.dangling) {
            EXPECT_EQ(readAll(target), c.contents);
        }
        if (c.dangling) {
            EXPECT_FALSE(exists(target));
        }
        // The previous one is in the Trash, whole, with its path.
        const std::string trashed = trashInfoFor(path);
        if (!c.toTrash) {
            EXPECT_EQ(trashed, "") << "an empty file went to the Trash";
            continue;
        }
        ASSERT_NE(trashed, "") << "nothing in " << trash() << " came from " << path;
        const std::string inTrash = trash() + "/files/" + trashed;
        EXPECT_EQ(isLink(inTrash), c.link);
        if (!c.link) {
            EXPECT_EQ(readAll(inTrash), c.contents);
        }
    }
}

TEST_F(PreviousRecordingTest, WithoutATrashItIsKeptBesideAndNeverOverwritten)
{
    if (!trashIsOurs())
        GTEST_SKIP() << "this process used the user's data folder before the test could set its own";
    // A file where the Trash folder would be: no Trash can be made.
    ASSERT_FALSE(exists(trash()));
    writeFile(trash(), "not a folder");
    const std::string path = dir.file("take.mp3");
    writeFile(path, "first take");
    recordTo(path);
    recordTo(path);  // the second take, kept beside as well
    unlink(trash().c_str());

    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    std::vector<std::string> beside;
    GDir* folder = g_dir_open(dir.path().c_str(), 0, nullptr);
    ASSERT_NE(folder, nullptr);
    while (const char* name = g_dir_read_name(folder))
        if (std::string(name).find("take (previous recording ") == 0)
            beside.push_back(dir.file(name));
    g_dir_close(folder);
    ASSERT_EQ(beside.size(), 2u);
    std::string contents = readAll(beside[0]) + "|" + readAll(beside[1]);
    EXPECT_NE(contents.find("first take"), std::string::npos) << contents;
    EXPECT_NE(contents.find("RIFF"), std::string::npos) << "the second take was lost";
    for (const std::string& name : beside)
        EXPECT_EQ(name.substr(name.size() - 5), ").mp3") << name;
}

TEST_F(PreviousRecordingTest, AFileAnotherRecorderHoldsIsRefusedAndLeftAlone)
{
    const std::string path = dir.file("held.wav");
    writeFile(path, "being recorded");
    int fd = open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    try {
        recordTo(path);
        ADD_FAILURE() << "a file being recorded was taken";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot record to \"" + path + "\": the file is being recorded by another program.");
    }
    close(fd);
    EXPECT_EQ(readAll(path), "being recorded");
    EXPECT_EQ(trashInfoFor(path), "");
}

TEST(BesideName, SaysWhatTheFileIsAndKeepsItsType)
{
    struct tm when = {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 16;
    when.tm_hour = 10;
    when.tm_min = 30;
    when.tm_sec = 5;
    when.tm_isdst = -1;
    const long long t = mktime(&when);
    struct Case {
        const char* path;
        int attempt;
        const char* expected;
    } cases[] = {
        {"/home/a/take.wav", 0, "/home/a/take (previous recording 2026-12-16 10.30.05).wav"},
        {"/home/a/take.wav", 1, "/home/a/take (previous recording 2026-12-16 10.30.05 2).wav"},
        {"/home/a.b/take", 0, "/home/a.b/take (previous recording 2026-12-16 10.30.05)"},
        {"/home/a/.take", 0, "/home/a/.take (previous recording 2026-12-16 10.30.05)"},
        {"take.tar.mp3", 0, "take.tar (previous recording 2026-12-16 10.30.05).mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(besideName(c.path, t, c.attempt), c.expected);
}

}  // namespace
