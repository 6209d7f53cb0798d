// Input pins: the ports of a source as the engine lists them (a port whose
// jack is empty is left out unless it is the active one), their ids, and the
// port that a start makes the active one. The test's sound server makes no
// source with ports, so a connection that gives one of its real sources the
// ports of a sound card stands in for the server's answers about ports; the
// recording itself comes from that real source.
#include "capture_engine.h"
#include "engine_support.h"
#include "pulse_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace quorvel::engine;
using namespace enginetest;
using Jack = PortReading::Jack;

namespace {

std::vector<std::string> namesOf(const std::vector<SourcePort>& ports)
{
    std::vector<std::string> names;
    for (const auto& p : ports)
        names.push_back(p.name);
    return names;
}

// The ports of a sound card's capture side, as the server reads them.
const std::vector<PortReading> kCardPorts = {
    {"analog-input-mic", "Microphone", Jack::Plugged},
    {"analog-input-headset-mic", "Headset Microphone", Jack::Empty},
    {"analog-input-linein", "Line In", Jack::Unknown},
};

// The server's sources, with the ports above on one of them; a port chosen
// through it becomes that source's active port here, as on a card.
class PortedServer : public PulseClient {
public:
    explicit PortedServer(std::string source) : source_(std::move(source)) {}

    std::vector<SourceInfo> sources() override
    {
        std::vector<SourceInfo> list = PulseClient::sources();
        for (SourceInfo& s : list)
            if (s.name == source_) {
                s.activePort = active_;
                s.ports = listedPorts(kCardPorts, active_);
            }
        return list;
    }
    void setActivePort(const SourceInfo& source, const std::string& port) override
    {
        chosen.push_back(source.name + " " + port);
        if (source.name == source_)
            active_ = port;
    }

    std::vector<std::string> chosen;  // "<source> <port>" for each choice

private:
    std::string source_;
    std::string active_ = "analog-input-mic";
};

}  // namespace

TEST(Ports, AnEmptyJackIsListedOnlyWhenItsPortIsTheActiveOne)
{
    struct Case {
        std::string active;
        std::vector<std::string> want;
    } cases[] = {
        {"analog-input-mic", {"analog-input-mic", "analog-input-linein"}},
        {"analog-input-headset-mic", {"analog-input-mic", "analog-input-headset-mic", "analog-input-linein"}},
        {"", {"analog-input-mic", "analog-input-linein"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        EXPECT_EQ(namesOf(listedPorts(kCardPorts, c.active)), c.want);
    }
    // A port the server gives no description of is listed by its name.
    std::vector<SourcePort> plain = listedPorts({{"spdif", "", Jack::Unknown}}, "");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].description, "spdif");
}

// Needs the sound server that scripts/test.sh starts.
TEST(Ports, PinsAreTheChosenDevicesPortsAndAStartMakesTheChosenOneActive)
{
    ASSERT_TRUE(serverReachable());
    ServerSources server = serverSources();
    ASSERT_FALSE(server.defaultName.empty());
    auto owned = std::make_unique<PortedServer>(server.defaultName);
    PortedServer& ported = *owned;
    CaptureEngine engine(std::move(owned));
    ScratchDir dir;

    std::vector<std::string> devices = engine.devices();
    int device = 0;  // the default source comes first
    ASSERT_EQ(engine.deviceId(device), server.defaultName);
    EXPECT_EQ(engine.pins(device), (std::vector<std::string>{"Microphone", "Line In"}));
    EXPECT_EQ(engine.pinId(0), "analog-input-mic");
    EXPECT_EQ(engine.pinId(1), "analog-input-linein");
    EXPECT_EQ(errorOf([&] { engine.pinId(2); }).rfind("The input pin index 2 is out of range", 0), 0u);

    // The line input: chosen at the start, and the recording comes from the
    // device.
    RecordingSettings settings;
    settings.deviceIndex = device;
    settings.pinIndex = 1;
    settings.fileName = dir.file("line.wav");
    engine.start(settings);
    EXPECT_TRUE(engine.recording());
    engine.stop();
    EXPECT_EQ(ported.chosen, (std::vector<std::string>{server.defaultName + " analog-input-linein"}));
    EXPECT_EQ(probe(settings.fileName).codec, "pcm_s16le");

    // The port that is already active is not chosen again.
    settings.fileName = dir.file("again.wav");
    engine.start(settings);
    engine.stop();
    EXPECT_EQ(ported.chosen.size(), 1u);

    // A pin index means a port of the device whose pins were listed: for
    // another device it chooses nothing.
    int other = indexOf(devices, "Sine source at 440 Hz");
    ASSERT_GT(other, 0);
    settings.deviceIndex = other;
    settings.pinIndex = 0;
    settings.fileName = dir.file("other.wav");
    engine.start(settings);
    engine.stop();
    EXPECT_EQ(ported.chosen.size(), 1u);
}
