// The yard-scale simulator: its frames, weight profiles and faults, and its two lines.
#include "PortsTestSupport.h"
#include "YardScaleSimulator.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

using namespace zelta::sim;
using namespace Qt::StringLiterals;

// Checks the simulator from the inside out: the bytes of one frame, the weight and stability a
// profile gives at a moment, the share of frames the fault injector spoils, and last the running
// simulator on both its lines. The frame, profile and fault tests call the parts directly with
// chosen times and need no event loop. The line test does need it, since simulator and readers
// share one thread and frames move only while waitFor processes events.
TEST(SimulatorFrames, EachProtocolWritesItsFrame) {
    const struct {
        Protocol protocol;
        double weight;
        bool stable;
        // The first value is the number of decimals, the second the checksum. With {1, false, 100}
        // the weight 1234.5 is written as 012345 and the 100 as 001000, both without a decimal
        // point.
        FrameOptions options;
        // A literal is split after \x02 where the next character is a hex digit, such as E or 0,
        // because the compiler would otherwise take it into the escape.
        QByteArray expected;
    } cases[] = {
        {Protocol::Toledo, 32150, true, {}, QByteArray("\x02+0 032150000000\r")},
        {Protocol::Toledo, 32150, false, {}, QByteArray("\x02+8 032150000000\r")},
        {Protocol::Toledo, -20, true, {}, QByteArray("\x02+2 000020000000\r")},
        {Protocol::Toledo, 1234.5, true, {1, false, 100}, QByteArray("\x02,0 012345001000\r")},
        {Protocol::Lider,
         18500,
         true,
         {},
         QByteArray("\x02"
                    "E+018500\x03")},
        {Protocol::Lider, -40, false, {}, QByteArray("\x02I-000040\x03")},
        {Protocol::Generic, 1234, true, {}, QByteArray("ST,GS,+0001234kg\r\n")},
        {Protocol::Generic, 1234, false, {}, QByteArray("US,GS,+0001234kg\r\n")},
        {Protocol::Protocol2, 1234.5, true, {1, false, 0}, QByteArray("[1234.5]")},
        {Protocol::Protocol2, 0.05, false, {2, false, 0}, QByteArray("[U0.05]")},
        {Protocol::Protocol2, -30, true, {}, QByteArray("[-30]")},
        {Protocol::Plain,
         32000,
         false,
         {},
         QByteArray("\x02"
                    "0032000\x03")},
        // An indicator shows its lowest digits.
        {Protocol::Lider,
         1234567,
         true,
         {},
         QByteArray("\x02"
                    "E+234567\x03")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame(c.protocol, c.weight, c.stable, c.options), c.expected) << c.expected.toStdString();
}

TEST(SimulatorFrames, ToledoChecksumMakesTheSevenBitSumZero) {
    FrameOptions options;
    options.checksum = true;
    const QByteArray f = frame(Protocol::Toledo, 4560, true, options);
    // The plain frame has 17 bytes: start, three status characters, two groups of six digits and
    // the carriage return. The checksum adds one.
    ASSERT_EQ(f.size(), 18);
    unsigned sum = 0;
    for (const char c : f)
        sum += static_cast<unsigned char>(c);
    // The other 17 bytes add up to 729, which is 89 modulo 128, so the checksum's low seven bits
    // must be 39 to reach a multiple of 128.
    EXPECT_EQ(sum & 0x7F, 0u);
}

TEST(SimulatorFrames, NamesAndReaderSettings) {
    EXPECT_EQ(protocolFromName(u"TOLEDO"_s), Protocol::Toledo);
    EXPECT_EQ(protocolFromName(u"p2"_s), Protocol::Protocol2);
    EXPECT_FALSE(protocolFromName(u"acme"_s).has_value());
    // The reader settings find the weight and the mark in the frames.
    for (Protocol p : {Protocol::Toledo, Protocol::Lider}) {
        const ReaderSettings s = readerSettings(p);
        const QByteArray f = frame(p, 4560, true);
        const qsizetype start = f.indexOf(static_cast<char>(s.startCode)); // 0-based = 1-based I - 1
        // Positions count from the start character, so the index needs no minus 1: in a Toledo
        // frame the weight follows the start and three status characters, at start + 4.
        EXPECT_EQ(f.mid(start + s.weightPosition, s.weightLength), QByteArray("004560"));
        EXPECT_EQ(f.at(start + s.stabilityPosition), s.stableMark);
    }
    // A Generic frame has no start character, so its positions count from 1 at the first
    // character: in ST,GS,+0004560kg the weight begins at the 8th, index 7.
    const ReaderSettings g = readerSettings(Protocol::Generic);
    const QByteArray f = frame(Protocol::Generic, 4560, true);
    EXPECT_EQ(f.mid(g.weightPosition - 1, g.weightLength), QByteArray("0004560"));
    EXPECT_EQ(f.at(g.stabilityPosition - 1), g.stableMark);
}

TEST(SimulatorProfiles, TruckDrivesOnSettlesAndLeaves) {
    // A cycle of 100 lets each time below be read as a percentage of the cycle; 160 is therefore
    // the same moment as 60.
    WeightProfile truck = WeightProfile::truck(32000, 100);
    EXPECT_EQ(truck.at(5).weight, 0);
    EXPECT_TRUE(truck.at(5).stable);
    const Reading driving = truck.at(22);
    EXPECT_FALSE(driving.stable);
    EXPECT_GT(driving.weight, 0);
    EXPECT_LT(driving.weight, 32000);
    EXPECT_FALSE(truck.at(35).stable); // still swinging
    const Reading settled = truck.at(60);
    EXPECT_TRUE(settled.stable);
    EXPECT_EQ(settled.weight, 32000);
    EXPECT_FALSE(truck.at(85).stable);
    EXPECT_EQ(truck.at(95).weight, 0);
    EXPECT_EQ(truck.at(160).weight, 32000); // the next truck, same cycle
    for (double t = 0; t < 100; t += 0.37)
        EXPECT_EQ(std::fmod(truck.at(t).weight, 10.0), 0.0) << t; // whole divisions
}

TEST(SimulatorProfiles, ParsingAndNoise) {
    EXPECT_EQ(WeightProfile::parse(u"fixed:18500"_s)->at(0).weight, 18500);
    EXPECT_EQ(WeightProfile::parse(u"truck:30000:20"_s)->kind(), WeightProfile::Kind::Truck);
    EXPECT_FALSE(WeightProfile::parse(u"truck:abc"_s).has_value());
    EXPECT_FALSE(WeightProfile::parse(u"wobble:1"_s).has_value());
    // A cycle of zero length is refused at parsing, as it leaves no period to repeat.
    EXPECT_FALSE(WeightProfile::parse(u"truck:30000:0"_s).has_value());

    // Two profiles from the same text are stepped side by side; each reading must match its twin
    // and stay within 9950 to 10050.
    WeightProfile a = *WeightProfile::parse(u"noise:10000:50"_s);
    WeightProfile b = *WeightProfile::parse(u"noise:10000:50"_s);
    bool varied = false;
    for (int i = 0; i < 50; ++i) {
        const Reading ra = a.at(i), rb = b.at(i);
        EXPECT_EQ(ra.weight, rb.weight); // same seed, same readings
        EXPECT_LE(std::fabs(ra.weight - 10000), 50);
        varied = varied || ra.weight != 10000;
    }
    // Without this check a profile that ignored the noise and gave 10000 each time would pass.
    EXPECT_TRUE(varied);
}

TEST(SimulatorFaults, DropsAndGarblesTheirShare) {
    const QByteArray f = frame(Protocol::Toledo, 32000, true);
    FaultInjector none;
    EXPECT_EQ(none.apply(f), f);
    FaultInjector faults(0.2, 0.2, 7);
    int dropped = 0, garbled = 0;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray out = faults.apply(f);
        // Tested first, because an empty result also differs from f and would be counted as
        // garbled.
        if (out.isEmpty())
            ++dropped;
        else if (out != f)
            ++garbled;
    }
    // 2000 frames at 0.2 give 400 drops; of the 1600 left, 0.2 gives 320. The margin of 80 is more
    // than four standard deviations.
    EXPECT_NEAR(dropped, 400, 80);
    EXPECT_NEAR(garbled, 320, 80); // a fifth of what is left
}

TEST(SimulatorLines, SendsTheSameFramesOverTcpAndAPseudoTerminal) {
    SimulatorSettings settings;
    settings.protocol = Protocol::Generic;
    settings.profile = WeightProfile::fixed(7770);
    settings.framesPerSecond = 40;
    YardScaleSimulator scale(settings);
    ASSERT_TRUE(scale.listenTcp());
    ASSERT_TRUE(scale.openPseudoTerminal());
    EXPECT_TRUE(scale.pseudoTerminalPath().startsWith(u"/dev/pts/"_s));
    int frames = 0;
    scale.onFrame = [&frames](const Reading&, const QByteArray&) {
        ++frames;
    };
    scale.start();

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, scale.tcpPort());
    // A frame is 18 bytes, so 36 bytes hold at least one whole frame even if the stream were
    // joined in mid-frame.
    ASSERT_TRUE(zelta::test::waitFor([&] { return client.bytesAvailable() >= 36; }));
    EXPECT_TRUE(client.readAll().contains("ST,GS,+0007770kg\r\n"));

    // O_NONBLOCK makes read return at once when nothing is there; a blocking read would stop the
    // event loop that has to send the frames. O_NOCTTY keeps the terminal from becoming the test's
    // controlling terminal.
    const int line =
        ::open(scale.pseudoTerminalPath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);
    // Gathers the pieces over several calls, since one read may end in the middle of a frame.
    QByteArray got;
    ASSERT_TRUE(zelta::test::waitFor([&] {
        char buffer[256];
        const ssize_t n = ::read(line, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, n);
        return got.contains("ST,GS,+0007770kg\r\n");
    }));
    ::close(line);
    // It keeps sending: more frames follow (waited for, not timed, so a busy machine passes).
    const int before = frames;
    EXPECT_TRUE(zelta::test::waitFor([&] { return frames - before >= 3; }));
}
