#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Wave.h"

namespace {

std::vector<int16_t> ramp(std::size_t n) {
    std::vector<int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(i * 37 - 20000);
    return s;
}

}  // namespace

TEST(Wave, ImageRoundTrip) {
    const auto samples = ramp(1000);
    const auto image = makeWavImage({22050, 1}, samples);
    ASSERT_EQ(image.size(), 44u + 2000u);
    EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(image.data() + 8, "WAVEfmt ", 8), 0);
    auto view = parseWavImage(image.data(), image.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->format, (AudioFormat{22050, 1}));
    ASSERT_EQ(view->sampleCount, 1000u);
    CaptureAudioOutput out;
    ASSERT_TRUE(playWavImage(image.data(), image.size(), out));
    EXPECT_EQ(out.samples(), samples);
    EXPECT_EQ(out.drainCount(), 1);
}

TEST(Wave, WritingNeverPassesTheCapacity) {
    const auto samples = ramp(1000);
    struct Case {
        std::size_t capacity, expected;
    } cases[] = {{0, 0}, {43, 0}, {44, 44}, {45, 44}, {46, 46}, {47, 46}, {500, 500}, {2044, 2044}, {9999, 2044}};
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(c.capacity + 64, 0xAB);
        std::size_t size = writeWavImage({22050, 1}, samples.data(), samples.size(), buffer.data(), c.capacity);
        EXPECT_EQ(size, c.expected) << c.capacity;
        for (std::size_t i = c.capacity; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAB) << "written past capacity " << c.capacity << " at " << i;
        if (size) {
            auto view = parseWavImage(buffer.data(), size);
            ASSERT_TRUE(view);
            EXPECT_EQ(view->sampleCount, (size - 44) / 2);
        }
    }
}

TEST(Wave, ParsingRejectsOrBoundsBadImages) {
    auto image = makeWavImage({16000, 1}, ramp(100));
    // A data size that claims more than the buffer holds is cut to the buffer.
    auto lying = image;
    lying[40] = 0xFF;
    lying[41] = 0xFF;
    lying[4] = 0xFF;
    lying[5] = 0xFF;
    auto view = parseWavImage(lying.data(), lying.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sampleCount, 100u);
    // Truncated headers, wrong tags, zeros (an untouched buffer) and 8-bit data.
    for (std::size_t cut : {0, 4, 11, 20, 35, 43}) EXPECT_FALSE(parseWavImage(image.data(), cut)) << cut;
    std::vector<uint8_t> zeros(4096, 0);
    EXPECT_FALSE(parseWavImage(zeros.data(), zeros.size()));
    EXPECT_FALSE(parseWavImage(nullptr, 100));
    auto eightBit = image;
    eightBit[34] = 8;
    EXPECT_FALSE(parseWavImage(eightBit.data(), eightBit.size()));
    CaptureAudioOutput out;
    EXPECT_FALSE(playWavImage(zeros.data(), zeros.size(), out));
    EXPECT_EQ(out.writeCount(), 0);
}

TEST(AudioOutput, WithoutSoundServerTheOutputRefusesSoundAndKeepsLooking) {
    ::setenv("PULSE_SERVER", "unix:/nonexistent/punctilla-test/pulse", 1);
    testing::internal::CaptureStderr();
    auto out = makeSystemAudioOutput("test");
    ASSERT_TRUE(out);
    const int16_t samples[4] = {1, 2, 3, 4};
    // Every sound is refused (each one looks for the server again), and
    // nothing is queued, drained or printed meanwhile.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(out->write({22050, 1}, samples, 4));
        out->drain();
        out->discard();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ::unsetenv("PULSE_SERVER");
}
