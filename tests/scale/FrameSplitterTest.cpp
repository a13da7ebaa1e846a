// The serial path's frame splitter: start and stop strings, delimiters, buffer limit.
#include "ScaleTestSupport.h"

#include "scale/FrameSplitter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace zelta;
using zelta::test::leitura;

namespace {

// Feeds the pieces in order into the caller's splitter and gathers what its callback hands out.
// Text that completes no frame stays in s, so a second call carries on the same stream.
QStringList alimentar(FrameSplitter& s, const std::vector<const char*>& pedacos) {
    QStringList frames;
    for (const char* p : pedacos)
        s.feed(leitura(p), [&frames](const QString& f) { frames << f; });
    return frames;
}

QStringList leituras(const std::vector<const char*>& textos) {
    QStringList l;
    for (const char* t : textos)
        l << leitura(t);
    return l;
}

FrameSplitter stxEtx() {
    FrameSplitter s;
    s.setStartString(QString(QChar(2)));
    s.setStopString(QString(QChar(3)));
    return s;
}

} // namespace

// In these texts < and > stand for characters 2 and 3, the start and stop strings set by stxEtx.
TEST(FrameSplitter, StartAndStopDelimitFramesAcrossArrivals) {
    struct Caso {
        std::vector<const char*> pedacos;
        std::vector<const char*> frames;
    };
    // In the second row ab and cd lie outside a frame and vanish, while "< 2" waits for the " >"
    // of the next piece. In "<<>>" the second start replaces the first, the first stop closes the
    // frame, and the last stop has no start left.
    const std::vector<Caso> casos = {
        {{"< 00123450 >"}, {"< 00123450 >"}},
        {{"ab< 1 >cd< 2", " >"}, {"< 1 >", "< 2 >"}},
        {{"<", " ", "1 ", ">"}, {"< 1 >"}},
        {{"< 1 >< 2 >< 3 >"}, {"< 1 >", "< 2 >", "< 3 >"}},
        {{"> 9 >< 1 >"}, {"< 1 >"}},  // a stop without a start is dropped
        {{"< 12< 34 >"}, {"< 34 >"}}, // an unfinished frame gives way to the next
        {{"<<>>"}, {"<>"}},
        {{"no frames at all"}, {}},
    };
    for (const Caso& c : casos) {
        // A fresh splitter for each row keeps one row's leftovers out of the next.
        FrameSplitter s = stxEtx();
        EXPECT_EQ(alimentar(s, c.pedacos), leituras(c.frames)) << c.pedacos.front();
    }
}

TEST(FrameSplitter, DelimitersCanBeLeftOut) {
    FrameSplitter s = stxEtx();
    s.setIncludeStrings(false);
    EXPECT_EQ(alimentar(s, {"< 1 >x< 2 >"}), leituras({" 1 ", " 2 "}));
}

TEST(FrameSplitter, OnlyStopOrOnlyStartOrNeither) {
    FrameSplitter stop;
    stop.setStopString(QStringLiteral("\r\n"));
    // The stop string itself is cut in two here, \r ending one piece and \n opening the next. The
    // final P stays behind, hence the buffered size of 1.
    EXPECT_EQ(alimentar(stop, {"P 100\r", "\nP 2", "00\r\nP"}), leituras({"P 100\r\n", "P 200\r\n"}));
    EXPECT_EQ(stop.bufferedSize(), 1);

    FrameSplitter start;
    start.setStartString(QString(QChar(2)));
    // With only a start string, a frame ends where the next start begins: "<c" closes "<b" and
    // then waits itself, and the x before the first start is lost.
    EXPECT_EQ(alimentar(start, {"x<a<b", "<c"}), leituras({"<a", "<b"}));

    FrameSplitter neither;
    // With neither string set, each arrival is a frame of its own and nothing is held back.
    EXPECT_EQ(alimentar(neither, {"abc", "de"}), leituras({"abc", "de"}));
    EXPECT_EQ(neither.bufferedSize(), 0);
}

TEST(FrameSplitter, MultiCharacterStringsSplitBetweenArrivals) {
    FrameSplitter s;
    s.setStartString(QStringLiteral("<<"));
    s.setStopString(QStringLiteral("!!"));
    QStringList frames;
    // The pieces bypass leitura because < is literal text here, half of the start string.
    for (const char* p : {"xx<", "<abc!", "!<", "<d!!"})
        s.feed(QString::fromLatin1(p), [&frames](const QString& f) { frames << f; });
    EXPECT_EQ(frames, QStringList({QStringLiteral("<<abc!!"), QStringLiteral("<<d!!")}));
}

TEST(FrameSplitter, BufferNeverPassesItsLimit) {
    FrameSplitter s = stxEtx();
    s.setMaxBufferSize(10);
    // A start that never ends: the frame is dropped and the next one still comes through.
    QStringList frames = alimentar(s, {"< 0000000000000000000000000000000"});
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_LE(s.bufferedSize(), 10);
    // The five zeros still belong to the dropped frame and must not show up in the next one.
    frames = alimentar(s, {"00000< 1 >"});
    EXPECT_EQ(frames, leituras({"< 1 >"}));

    // The text from the last start is kept when it fits.
    alimentar(s, {"< 99999999999999999< 12"});
    // The last start and its text, "< 12", take 4 of the 10 characters, so "3 >" can still
    // complete them.
    EXPECT_EQ(alimentar(s, {"3 >"}), leituras({"< 123 >"}));

    // The default limit applies when none is set, and to a limit of 0.
    FrameSplitter padrao;
    padrao.setStopString(QStringLiteral("\n"));
    padrao.setMaxBufferSize(0);
    EXPECT_EQ(padrao.maxBufferSize(), FrameSplitter::LimitePadrao);
    for (int i = 0; i < 100; ++i)
        alimentar(padrao, {"a stream that never sends the stop string "});
    EXPECT_LE(padrao.bufferedSize(), FrameSplitter::LimitePadrao);
}

TEST(FrameSplitter, BytesAreTakenOneCharacterPerByte) {
    FrameSplitter s = stxEtx();
    QStringList frames;
    // The explicit length counts start, blank, 0xe9, blank and stop. A lone 0xe9 is not valid
    // UTF-8, so decoding the bytes as UTF-8 would lose the value checked at index 2.
    s.feed(QByteArray("\x02 \xe9 \x03", 5), [&frames](const QString& f) { frames << f; });
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].size(), 5);
    EXPECT_EQ(frames[0][2].unicode(), 0xe9);
}
