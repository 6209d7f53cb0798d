// What reaches the disk, and what a disk that is full or lacks features
// does to a recording and to the one already at its path: a power cut (an
// ext4 image copied as it stands, while recording and after the end), a full
// disk at Start, a Trash that runs out of room halfway through a move, and
// the ways of keeping a take beside its path. The disks are small file
// systems of the test's own (tmpfs, or an ext4 image on a loop device),
// which need the right to mount; without it those tests skip.
#include "capture_engine.h"
#include "disk_space.h"
#include "disk_sync.h"
#include "encoder.h"
#include "engine_support.h"
#include "error.h"
#include "previous_recording.h"
#include "recording_settings.h"
#include "trash_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

using namespace quorvel::engine;
using namespace enginetest;

namespace {

// Everything in a folder but "." and "..", by name.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::string out = run("ls -A " + quote(folder) + " 2>/dev/null");
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        if (end > at)
            names.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// A small file system of the test's own, mounted in a scratch folder:
// tmpfs, ext4 on a loop device over an image file, or exFAT through FUSE
// (which can neither rename without replacing nor make hard links). ok() is
// false (with why()) where this process may not mount, or lacks the tools.
class SmallDisk {
public:
    enum Kind { Tmpfs, Ext4, ExfatFuse };
    SmallDisk(Kind kind, const std::string& size)
    {
        mount_ = scratch_.file("disk");
        image_ = scratch_.file("disk.img");
        run("mkdir -p " + quote(mount_));
        int status = -1;
        std::string out;
        if (kind == Tmpfs) {
            out = run("mount -t tmpfs -o size=" + size + " quorvel-test " + quote(mount_) + " 2>&1", &status);
        } else if (kind == ExfatFuse) {
            out = run("truncate -s " + size + " " + quote(image_) + " && mkfs.exfat " + quote(image_) +
                          " >/dev/null 2>&1 && losetup -f --show " + quote(image_) + " 2>&1",
                      &status);
            if (status == 0) {
                loop_ = out.substr(0, out.find('\n'));
                out = run("mount.exfat-fuse " + quote(loop_) + " " + quote(mount_) + " 2>&1", &status);
            }
        } else {
            out = run("truncate -s " + size + " " + quote(image_) + " && mkfs.ext4 -q -F -m 0 " + quote(image_) +
                          " 2>&1 && mount -o loop " + quote(image_) + " " + quote(mount_) + " 2>&1",
                      &status);
        }
        mounted_ = status == 0;
        if (!mounted_)
            why_ = "cannot mount a small file system here (" + out + ")";
    }
    ~SmallDisk()
    {
        if (mounted_)
            run("umount " + quote(mount_) + " 2>/dev/null || umount -l " + quote(mount_));
        if (!loop_.empty())
            run("losetup -d " + quote(loop_));
    }
    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::string file(const std::string& name) const { return mount_ + "/" + name; }
    const std::string& path() const { return mount_; }
    // Writes a file of zeros until the file system is full, less `leave`
    // bytes (in 4 KiB steps).
    void fill(const std::string& name, long long leave)
    {
        int fd = open(file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::vector<char> block(4096, 0);
        for (;;) {
            struct statvfs fs;
            ASSERT_EQ(fstatvfs(fd, &fs), 0);
            const long long free = static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
            if (free <= leave)
                break;
            const size_t n = static_cast<size_t>(std::min<long long>(free - leave, 65536));
            block.resize(n);
            if (write(fd, block.data(), n) <= 0)
                break;
            fsync(fd);
        }
        close(fd);
    }
    // The ext4 image as it stands at this moment, the way a power cut
    // leaves the disk: copied, its journal replayed by fsck, and the file
    // at `name` in it taken out to `to`. False when it holds no such file.
    bool afterPowerCut(const std::string& name, const std::string& to, std::string* fsck)
    {
        const std::string copy = scratch_.file("cut.img");
        int status = -1;
        run("cp --sparse=always " + quote(image_) + " " + quote(copy), &status);
        if (status != 0)
            return false;
        *fsck = run("e2fsck -fy " + quote(copy) + " 2>&1 | tail -1");
        run("rm -f " + quote(to) + "; debugfs -R " + quote("dump /" + name + " " + to) + " " + quote(copy) +
            " >/dev/null 2>&1");
        return exists(to);
    }

private:
    ScratchDir scratch_;
    std::string mount_, image_, why_, loop_;
    bool mounted_ = false;
};

EncodeParams wavParams(int rate, int channels, int bits)
{
    EncodeParams p;
    p.format = OutputFormat::Wav;
    p.sampleRate = rate;
    p.channels = channels;
    p.bitsPerSample = bits;
    return p;
}

// Seconds of a 440 Hz tone, 16-bit at the rate, mono.
std::string toneS16(int rate, double seconds)
{
    std::vector<float> t = tone(440, rate, 1, static_cast<long long>(rate * seconds));
    std::string pcm;
    for (float v : t) {
        auto s = static_cast<int16_t>(v * 32767);
        pcm += static_cast<char>(s & 0xFF);
        pcm += static_cast<char>((s >> 8) & 0xFF);
    }
    return pcm;
}

// A power cut while recording loses at most the last two seconds; one after
// the end loses nothing. Without the syncs, the kernel would write the file
// out only after half a minute (ext4 commits the entry after 5 s), and the
// copy would hold an empty file or none.
TEST(PowerCut, KeepsAllButTheLastSecondsWhileRecordingAndAllOnceFinished)
{
    SmallDisk disk(SmallDisk::Ext4, "64M");
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    ScratchDir out;
    const int rate = 22050;
    const std::string pcm = toneS16(rate, 3.0);
    auto encoder = Encoder::create(wavParams(rate, 1, 16), disk.file("take.wav"));
    // Three seconds in 20 ms fragments, as the writer gets them.
    const size_t fragment = static_cast<size_t>(rate / 50 * 2);
    for (size_t at = 0; at < pcm.size(); at += fragment)
        encoder->write(pcm.data() + at, std::min(fragment, pcm.size() - at));
    // Two seconds later the machine goes off.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000 + 500));
    std::string fsck;
    const std::string whileRecording = out.file("while.wav");
    ASSERT_TRUE(disk.afterPowerCut("take.wav", whileRecording, &fsck)) << "no file after the cut; fsck: " << fsck;
    const double stated = probe(whileRecording).duration;
    const double decoded = static_cast<double>(decodedFrames(whileRecording)) / rate;
    EXPECT_GE(decoded, 3.0 - 0.05) << "a cut two seconds after the sound lost it (fsck: " << fsck << ")";
    EXPECT_NEAR(stated, decoded, 0.05) << "the header does not state what survived";

    encoder->finish();
    // The last sync follows the end at once, off the writer's thread.
    DiskSync::instance().settle();
    const std::string afterEnd = out.file("after.wav");
    ASSERT_TRUE(disk.afterPowerCut("take.wav", afterEnd, &fsck)) << fsck;
    EXPECT_TRUE(readAll(afterEnd) == readAll(disk.file("take.wav"))) << "a cut after the end lost some of the file";
}

// Start checks the room on the disk before anything is touched: on a disk
// without room for the first seconds it refuses, saying so, and the take at
// the path stays there; with room for them it goes ahead.
TEST(FullDisk, StartRefusesBeforeTouchingThePreviousTake)
{
    SmallDisk disk(SmallDisk::Tmpfs, "1m");
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    const std::string take = disk.file("take.wav");
    writeFile(take, std::string(100000, 'p'));
    disk.fill("filler", 300 * 1000);
    struct Case {
        const char* name;
        long long bytesPerSecond;
        bool fits;
    } cases[] = {
        {"WAV 16-bit stereo 44.1 kHz", 44100 * 4, false},
        {"WAV 8-bit mono 11 kHz", 11025, true},
        {"MP3 320 kbit/s", 40000, true},
        {"a megabyte a second", 1000 * 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = errorOf([&] { checkRoomToRecord(take, c.bytesPerSecond); });
        if (c.fits) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find("Cannot record to \"" + take + "\": the disk is full ("), std::string::npos) << error;
            EXPECT_NE(error.find("The recording already there is left where it was."), std::string::npos) << error;
        }
        EXPECT_TRUE(readAll(take) == std::string(100000, 'p')) << "the take at the path changed";
    }
    // Nothing at the path: the message has nothing to say of it.
    const std::string error = errorOf([&] { checkRoomToRecord(disk.file("new.wav"), 44100 * 4); });
    EXPECT_NE(error.find("the disk is full"), std::string::npos);
    EXPECT_EQ(error.find("already there"), std::string::npos) << error;

    // The engine's Start makes the check first, before the Trash is asked.
    ASSERT_TRUE(serverReachable());
    CaptureEngine engine;
    RecordingSettings settings;
    settings.fileName = take;
    settings.format = OutputFormat::Wav;
    settings.channels = 2;
    settings.bitsPerSample = 16;
    settings.sampleRate = 44100;
    const std::string refused = errorOf([&] { engine.start(settings); });
    EXPECT_NE(refused.find("the disk is full"), std::string::npos) << refused;
    EXPECT_FALSE(engine.recording());
    EXPECT_TRUE(readAll(take) == std::string(100000, 'p')) << "the take at the path changed";
    EXPECT_EQ(entries(disk.path()), (std::vector<std::string>{"filler", "take.wav"})) << "something was moved";
}

// A Trash on a full disk moves the file into its files/ folder and then
// cannot write the record of where it came from. The move is undone: the
// take is back at its path, whole, and no broken record is left; the Start
// is refused. With room, the take's record is whole: trash-cli lists it and
// restores it to its path.
TEST(FullDisk, ATrashMoveWithoutItsRecordIsUndone)
{
    // ext4: the Trash does not take files on tmpfs (a system mount to it).
    SmallDisk disk(SmallDisk::Ext4, "8M");
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    // The Trash at the top of this file system (the home Trash is on
    // another one), made while there is room.
    const std::string trash = disk.file(".Trash-" + std::to_string(getuid()));
    run("mkdir -m 700 " + quote(trash) + " " + quote(trash + "/files") + " " + quote(trash + "/info"));
    const std::string take = disk.file("take.wav");
    const std::string contents(64 * 1024, 't');
    writeFile(take, contents);
    disk.fill("filler", 0);

    const std::string error = errorOf([&] { keepPreviousRecording(take); });
    EXPECT_NE(error.find("so it was put back where it was, and it is not overwritten."), std::string::npos) << error;
    EXPECT_TRUE(readAll(take) == contents) << "the take is not back at its path, whole";
    EXPECT_EQ(entries(trash + "/files"), std::vector<std::string>{});
    EXPECT_EQ(entries(trash + "/info"), std::vector<std::string>{}) << "a broken record was left";

    // With room again the same take goes to that Trash, with its record.
    run("rm -f " + quote(disk.file("filler")));
    keepPreviousRecording(take);
    EXPECT_FALSE(exists(take));
    ASSERT_EQ(entries(trash + "/files"), std::vector<std::string>{"take.wav"});
    EXPECT_TRUE(readAll(trash + "/files/take.wav") == contents);
    EXPECT_TRUE(recordsPath(readAll(trash + "/info/take.wav.trashinfo"), take, disk.path()));
    if (system("command -v trash-restore >/dev/null 2>&1") == 0) {
        // A Trash client lists it under its path and puts it back there.
        const std::string listed = run("trash-list 2>&1");
        EXPECT_NE(listed.find(take), std::string::npos) << "trash-list: " << listed.substr(0, 300);
        run("cd " + quote(disk.path()) + " && echo 0 | trash-restore " + quote(take) + " >/dev/null 2>&1");
        EXPECT_TRUE(readAll(take) == contents) << "trash-restore did not put the take back";
    }
}

TEST(TrashRecord, NamesThePathTheFileCameFrom)
{
    ScratchDir dir;
    run("mkdir -p " + quote(dir.file("a b")));
    const std::string path = dir.file("a b/take 1.wav");
    const std::string escaped = dir.path() + "/a%20b/take%201.wav";
    const std::string date = "DeletionDate=2026-12-31T10:00:00\n";
    struct Case {
        const char* name;
        std::string info;
        std::string top;
        bool records;
    } cases[] = {
        {"absolute", "[Trash Info]\nPath=" + escaped + "\n" + date, "/", true},
        {"relative to the top", "[Trash Info]\nPath=" + escaped.substr(dir.path().size() + 1) + "\n" + date, dir.path(),
         true},
        {"CRLF lines", "[Trash Info]\r\nPath=" + escaped + "\r\n" + date, "/", true},
        {"empty (a full disk)", "", "/", false},
        {"no date", "[Trash Info]\nPath=" + escaped + "\n", "/", false},
        {"no group", "Path=" + escaped + "\n" + date, "/", false},
        {"another group", "[Other]\nPath=" + escaped + "\n" + date, "/", false},
        {"another file", "[Trash Info]\nPath=" + dir.path() + "/a%20b/take%202.wav\n" + date, "/", false},
        {"cut short", "[Trash Info]\nPath=" + escaped.substr(0, escaped.size() - 1) + "\n" + date, "/", false},
        {"broken escape", "[Trash Info]\nPath=" + dir.path() + "/a%2\n" + date, "/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordsPath(c.info, path, c.top), c.records) << c.name;
}

// Each way of renaming without replacing, from the one a file system lacks
// onwards: the file gets the new name when it is free, and when it is taken
// neither file changes.
TEST(Beside, EveryWayOfRenamingReplacesNothing)
{
    const struct {
        const char* name;
        NoReplaceStep step;
    } steps[] = {
        {"in one step", NoReplaceStep::Rename},
        {"through a hard link", NoReplaceStep::Link},
        {"onto a name made first", NoReplaceStep::Placeholder},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        ScratchDir dir;
        const std::string from = dir.file("take.wav"), to = dir.file("take (previous).wav");
        writeFile(from, "the take");
        writeFile(to, "somebody's file");
        int err = 0;
        EXPECT_FALSE(renameNoReplace(from, to, &err, s.step));
        EXPECT_EQ(err, EEXIST);
        EXPECT_EQ(readAll(from), "the take");
        EXPECT_EQ(readAll(to), "somebody's file");

        unlink(to.c_str());
        EXPECT_TRUE(renameNoReplace(from, to, &err, s.step)) << strerror(err);
        EXPECT_FALSE(exists(from));
        EXPECT_EQ(readAll(to), "the take");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"take (previous).wav"});
    }
}

// On exFAT through FUSE, with no Trash that can take the file (the home
// Trash on another file system, and a file where the disk's own Trash
// folder would be), the take is kept beside the path, and the new recording
// is made.
TEST(Beside, KeepsTheTakeWhereRenamesCannotRefuseToReplace)
{
    SmallDisk disk(SmallDisk::ExfatFuse, "16M");
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    writeFile(disk.file(".Trash-" + std::to_string(getuid())), "not a folder");
    const std::string take = disk.file("take.wav");
    writeFile(take, "the first take");
    EncodeParams p = wavParams(8000, 1, 16);
    for (int i = 0; i < 2; ++i) {
        auto encoder = Encoder::create(p, take);
        encoder->write("\1\2\3\4", 4);
        encoder->finish();
    }
    std::vector<std::string> beside;
    for (const std::string& name : entries(disk.path()))
        if (name.rfind("take (previous recording ", 0) == 0)
            beside.push_back(readAll(disk.file(name)));
    ASSERT_EQ(beside.size(), 2u);
    EXPECT_TRUE(beside[0] == "the first take" || beside[1] == "the first take") << "the first take was lost";
    EXPECT_NE((beside[0] + beside[1]).find("RIFF"), std::string::npos) << "the second take was lost";
    EXPECT_EQ(readAll(take).substr(0, 4), "RIFF");
}

}  // namespace
