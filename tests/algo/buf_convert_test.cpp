/*
 * Checks how raw audio is sorted into the ports of a step, for planar and for interleaved streams.
 * InitMap matches the names of the input and output maps and turns them into a list of copies,
 * which Convert then carries out for each period. The first tests run the prepare step through
 * Expect and compare both the logged list and the samples. The last ones call the two converters
 * directly on memory with spare bytes behind it, to see where copying stops.
 */
#include "algo/buf_convert.h"

#include <numeric>

#include "algo/chain_test.h"

namespace tarv::test {
namespace {

// Runs the one step by itself. A sample's tens are its frame, and its ones are its channel in the input map.
class BufConvertTest : public ChainTest {
protected:
    // An empty reference means that the stream brings one raw buffer. The text in copies is the
    // logged list: the number of copies, then each copy in the order of the input map.
    struct Case {
        std::string in;
        std::string out;
        Samples raw;
        Samples reference;
        Samples ports;  // one after the other
        std::string copies;
    };

    void Expect(bool interlaced, Case row) {
        SCOPED_TRACE(row.in + " to " + row.out);
        const AlgoChain::Info info = InfoOf({row.in, PrepareStep(MapXml("out", row.out)), interlaced});
        const auto step = Algo::Create(info.uid, AlgoChainConfig::Get(info.uid).algos.front(), STREAM, info.format);
        // Init makes and logs the list before any audio is known, so the list cannot depend on the
        // number of raw buffers.
        ASSERT_EQ(step->Init(info.scene, IN_DEVICE, OUT_DEVICE), 0);
        EXPECT_THAT(TakeLog(), Contains("I stream 7: covert map buf map size=" + row.copies));

        std::vector<int> sizes;
        for (int port = 0; port < step->GetOutPortNum(); ++port) {
            sizes.push_back(step->GetOutPortBufSize(port));
        }
        const RawBuf raws[] = {{row.raw.data(), row.raw.size() * sizeof(int16_t)},
                               {row.reference.data(), row.reference.size() * sizeof(int16_t)}};
        AlgoBuffer in;
        AlgoBuffer out;
        in.SetRaw(RawBufs(raws, row.reference.empty() ? 1 : 2));
        // The ports take their sizes from the step. Those that no copy fills are expected to read
        // as zeros.
        ASSERT_EQ(out.SetPort(sizes), 0);
        step->Process(in, out);

        Samples ports;
        for (size_t port = 0; port < sizes.size(); ++port) {
            const auto* samples = static_cast<const int16_t*>(out.GetPortBuffer()->data[port]);
            // Port sizes are in bytes, so they are divided to count samples.
            ports.insert(ports.end(), samples, samples + sizes[port] / sizeof(int16_t));
        }
        EXPECT_EQ(ports, row.ports);
        EXPECT_THAT(TakeErrors(), IsEmpty());
    }
};

TEST_F(BufConvertTest, PlanarBlocksGoToThePortsOfTheirNames) {
    // A planar copy is logged as its port and its bytes. With main,top,ec going to ec,top, the
    // block of main is skipped, top goes to port 1 and ec to port 0, hence 1-4,0-4.
    const Case cases[] = {
        {"main,ec", "ec,main", {10, 20, 11, 21}, {}, {11, 21, 10, 20}, "2,1-4,0-4,"},
        {"ec,main,ec", "main,ec,ec", {10, 20, 11, 21, 12, 22}, {}, {11, 21, 10, 20, 12, 22}, "3,1-4,0-4,2-4,"},
        {"main,top,ec", "ec,top", {10, 20, 11, 21, 12, 22}, {}, {12, 22, 11, 21}, "2,1-4,0-4,"},
        // Only the first port of a name is filled, and only from the first raw buffer.
        {"main", "main,main,ec", {10, 20}, {11, 21}, {10, 20, 0, 0, 0, 0}, "1,0-4,"},
    };
    for (const Case& row : cases) {
        Expect(false, row);
    }
}

TEST_F(BufConvertTest, InterleavedFramesGoToTheSlotsOfTheirNames) {
    const Samples two = {10, 11, 20, 21};
    const Samples three = {10, 11, 12, 20, 21, 22};
    // An interleaved copy is logged as port, offset in the port's frame, bytes, a number that is 1
    // where a slot is copied a second time, and offset in the raw frame. In 0-2-2-0-0, main moves
    // from byte 0 to byte 2 of port 0. Channels that are neighbours on both sides become one copy,
    // as in 0-0-4-0-0.
    const Case cases[] = {
        {"main,top", "main,top", two, {}, two, "1,0-0-4-0-0,"},
        {"main,top", "top,main", two, {}, {11, 10, 21, 20}, "2,0-2-2-0-0,0-0-2-0-2,"},
        {"main,top,ec", "main,top,ec", three, {}, {10, 11, 20, 21, 12, 22}, "2,0-0-4-0-0,1-0-2-0-4,"},
        {"ec,main,ec", "main,ec,ec", three, {}, {11, 21, 10, 12, 20, 22}, "3,1-0-2-0-0,0-0-2-0-2,1-2-2-0-4,"},
        // One run, but not the whole frame.
        {"main,top", "top", two, {}, {11, 21}, "1,0-0-2-0-2,"},
        {"main,ec", "main", two, {}, {10, 20}, "1,0-0-2-0-0,"},
        // Neighbours in the port, but not in the raw frame.
        {"main,ec,top", "main,top", three, {}, {10, 12, 20, 22}, "2,0-0-2-0-0,0-2-2-0-4,"},
        {"main,top", "main,main,top", two, {}, {10, 10, 11, 20, 20, 21}, "3,0-0-2-0-0,0-2-2-1-0,0-4-2-0-2,"},
    };
    for (const Case& row : cases) {
        Expect(true, row);
    }
}

TEST_F(BufConvertTest, ASecondRawBufferHoldsTheReferenceWhereverTheMapListsIt) {
    // The logged offsets count through the whole map, even where ec lies in the second buffer.
    // With ec,main,top the list has top at byte 4, yet a frame of the first buffer holds just main
    // and top, so top is read from byte 2 there and ec from the start of the other buffer.
    const Case cases[] = {
        {"main,top,ec", "main,top,ec", {10, 11, 20, 21}, {12, 22}, {10, 11, 20, 21, 12, 22}, "2,0-0-4-0-0,1-0-2-0-4,"},
        {"ec,main,top", "top,ec", {11, 12, 21, 22}, {10, 20}, {12, 22, 10, 20}, "2,1-0-2-0-0,0-0-2-0-4,"},
        {"main,ec,ec", "main,ec", {10, 20}, {11, 12, 21, 22}, {10, 20, 11, 21}, "2,0-0-2-0-0,1-0-2-0-2,"},
        {"main,ec", "main", {10, 20}, {11, 21}, {10, 20}, "1,0-0-2-0-0,"},
    };
    for (const Case& row : cases) {
        Expect(true, row);
    }
}

TEST_F(BufConvertTest, ALayoutThatCannotBeMappedIsRefused) {
    // At 1000 Hz the port holds one frame where the input has two.
    const auto narrow = [](const std::string& channel) { return FormatXml("out", channel, FormatAttrs("1000")); };
    // Formats are compared before names: the first row also asks for the unknown top, but the
    // format is what gets reported. A second ec in the output needs a second ec in the input,
    // although main may be repeated. Four bits are less than a byte, and such a format fails at
    // the first channel.
    const struct {
        bool interlaced;
        std::string children;
        std::string error;
        Lines unfit;
    } cases[] = {
        {true, MapXml("out", "top") + narrow("0"), "in format != out format for port 0"},
        {true, narrow("1"), "in format != out format for port 1"},
        {false, narrow("1"), "in port 1 format != out port 1 format"},
        {true, MapXml("out", "main,top"), "cannot map out channel top"},
        {true, MapXml("out", "main,ec,ec"), "cannot map out channel ec"},
        {true,
         FormatXml("in,out", "", FormatAttrs("2000", 1, 4)),
         "cannot map out channel main",
         {"invalid bit_width=\"4\" in format of Algo 1 of an AlgoChain"}},
    };
    for (auto row : cases) {
        Build({"main,ec", PrepareStep(row.children), row.interlaced});
        // The complaint about the width comes first, as it is logged while the configuration is
        // read.
        row.unfit.insert(row.unfit.end(), {"AlgoPrepare stream 7: " + row.error,
                                           "stream 7, algo prepare_ init fail for scene VoipScene"});
        EXPECT_EQ(TakeErrors(), row.unfit);
        EXPECT_THAT(Period({1, 2, 3, 4}), ElementsAre(1, 2, 3, 4));
    }
}

TEST_F(BufConvertTest, TheSingleCopyTakesTheWholeFramesOfAPeriodThatIsPartOfAFrameLongerThanThePort) {
    // Both channels move in one copy of whole frames. The port holds two frames or 8 bytes and the
    // period has 10, so the copy has to end at 8, and the fifth sample comes back as it was.
    Build({"main,top", PrepareStep() + FakeStep("twice")});

    EXPECT_THAT(Period({1, 2, 3, 4, 5}), ElementsAre(2, 4, 6, 8, 5));
    EXPECT_THAT(TakeErrors(), IsEmpty());
}

using Bytes = std::vector<uint8_t>;

// No raw byte may have this value. The longest input below is 48 bytes, doubled to 96, so the
// highest is 95.
constexpr uint8_t UNTOUCHED = 0xFF;

// A port of `size` bytes after `length` bytes of 0, 1, 2 and so on were converted. Both have as much again behind them.
Bytes Converted(const BufConvert& convert, size_t length, size_t size, int port) {
    // The bytes behind the input go on counting from length, so reading too far would show up in a
    // port as wrong values.
    Bytes raw(2 * length);
    std::iota(raw.begin(), raw.end(), 0);
    // Two ports are there in any case, also for a converter that fills one.
    Bytes memory[] = {Bytes(2 * size, UNTOUCHED), Bytes(2 * size, UNTOUCHED)};
    buffer_t ports{{memory[0].data(), memory[1].data()}, {static_cast<int>(size), static_cast<int>(size)}};
    const RawBuf raws[] = {{raw.data(), length}};
    convert.Convert(raws, &ports);
    // The spare half has to be as it was, or the copy ran past the end of the port.
    EXPECT_EQ(Bytes(memory[port].begin() + static_cast<ptrdiff_t>(size), memory[port].end()), Bytes(size, UNTOUCHED));
    memory[port].resize(size);
    return memory[port];
}

TEST_F(BufConvertTest, InterleavedSamplesOfAnyWidthStopAtTheLastWholeFrameOfEitherSide) {
    constexpr size_t PORT_FRAMES = 2;
    for (const uint32_t sample : {1, 2, 3, 4}) {
        InterlacedBufConvert convert(STREAM, [sample](bool, int) { return MakeFormat({2000}, 1, 8 * sample); });
        ASSERT_EQ(convert.InitMap({"a", "b", "c", "d"}, {"c", "d", "a"}), 0);
        const size_t rawFrame = 4 * size_t{sample};
        const size_t portSize = PORT_FRAMES * 3 * sample;
        // Goes through each length up to three raw frames, one more than the port can hold, so
        // both sides get to be the shorter one.
        for (size_t length = 1; length <= (PORT_FRAMES + 1) * rawFrame; ++length) {
            Bytes expected;
            for (size_t frame = 0; frame < std::min(length / rawFrame, PORT_FRAMES); ++frame) {
                // The places of c, d and a in the raw frame. With one-byte samples and a length of
                // 5 there is one whole frame, so the port gets 2, 3, 0 and keeps three untouched
                // bytes.
                for (const size_t channel : {2, 3, 0}) {
                    for (size_t byte = 0; byte < sample; ++byte) {
                        expected.push_back(static_cast<uint8_t>(frame * rawFrame + channel * sample + byte));
                    }
                }
            }
            expected.resize(portSize, UNTOUCHED);
            EXPECT_EQ(Converted(convert, length, portSize, 0), expected) << sample << " in " << length;
        }
    }
}

TEST_F(BufConvertTest, AReferenceMayBeWiderThanTheMicrophones) {
    // A raw frame is 2 bytes of main and 4 of ec, so the second frame starts at byte 6. Offsets
    // have to add up each channel's own width.
    InterlacedBufConvert convert(STREAM, [](bool, int port) { return MakeFormat({2000}, 1, port == 0 ? 16 : 32); });
    ASSERT_EQ(convert.InitMap({"main", "ec"}, {"main", "ec"}), 0);

    EXPECT_THAT(Converted(convert, 12, 4, 0), ElementsAre(0, 1, 6, 7));
    EXPECT_THAT(Converted(convert, 12, 8, 1), ElementsAre(2, 3, 4, 5, 8, 9, 10, 11));
}

TEST_F(BufConvertTest, AShortPlanarPeriodFillsWhatItReaches) {
    NormalBufConvert convert(
        STREAM, [](bool, int) { return MakeFormat({2000}); }, [](int) { return 4; }, 0);
    ASSERT_EQ(convert.InitMap({"a", "skipped", "b"}, {"a", "b"}), 0);

    // Blocks are 4 bytes, and the skipped one still takes up its place, so b starts at byte 8. Of
    // 10 bytes it gets two; 6 bytes end before it starts.
    EXPECT_THAT(Converted(convert, 10, 4, 1), ElementsAre(8, 9, UNTOUCHED, UNTOUCHED));
    EXPECT_EQ(Converted(convert, 6, 4, 1), Bytes(4, UNTOUCHED));
}

}  // namespace
}  // namespace tarv::test
