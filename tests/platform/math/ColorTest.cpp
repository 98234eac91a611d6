/*
 * Checks colours in their two forms, float channels in Color and bytes in Color32, and the
 * conversions between them and hex text. Hex parsing is judged by converting the result to bytes,
 * so those tests also lean on Color32::FromColor, whose rounding and clamping have a test of their
 * own. The arithmetic test shows which operations clamp and which let channels leave the 0 to 1
 * range.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Color32.h"

namespace ew {
namespace {

TEST(ColorHex, ParsesRgbAndRgbaAndRejectsTheRest) {
    struct Case {
        std::string text;
        // Holds nullopt where the text must be refused.
        std::optional<Color32> expected;
    };
    const std::vector<Case> cases = {
        {"#FF0000", Color32(255, 0, 0, 255)},
        {"#00ff0080", Color32(0, 255, 0, 128)},
        {"#12AbEf", Color32(0x12, 0xAB, 0xEF, 255)},
        {"#00000000", Color32(0, 0, 0, 0)},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"FF0000", std::nullopt},
        {"#F00", std::nullopt},
        {"#FF000", std::nullopt},
        {"#FF0000F", std::nullopt},
        {"#FF0000FF00", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#FF 000", std::nullopt},
        {" #FF0000", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Color> parsed = Color::FromHex(c.text);
        // This has to be an ASSERT: if a text parsed that should not, going on would dereference
        // an empty expected value below.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(Color32::FromColor(*parsed), *c.expected) << c.text;
        }
    }
    EXPECT_EQ(Color::FromHex("#FF0000"), Color::red());
}

TEST(ColorHex, WritesWhatItReads) {
    for (const char* text : {"#FF0000FF", "#12ABEF80", "#00000000"}) {
        EXPECT_EQ(Color::FromHex(text)->ToHex(), text);
    }
    // Out-of-range channels are clamped before they are written: 2 becomes FF and -1 becomes 00.
    // 0.5 is 127.5 and rounds up to 128, hex 80.
    EXPECT_EQ(Color(2, -1, 0.5f, 1).ToHex(), "#FF0080FF");
}

TEST(Color32Conversion, RoundsAndClampsEachChannel) {
    struct Case {
        float channel;
        int expected;
    };
    // Scaling is by 255, then to the nearest byte: 0.25 gives 63.75 and so 64, while 0.4/255 gives
    // 0.4 and so 0.
    const std::vector<Case> cases = {
        {0, 0},      {1, 255},   {-0.5f, 0},      {3, 255},        {0.5f, 128},
        {0.25f, 64}, {0.2f, 51}, {1.0f / 255, 1}, {0.7f / 255, 1}, {0.4f / 255, 0},
    };
    for (const Case& c : cases) {
        const Color32 b = Color32::FromColor({c.channel, 0, 0, c.channel});
        EXPECT_EQ(b.r, c.expected) << c.channel;
        EXPECT_EQ(b.a, c.expected) << c.channel;
    }
    // Every byte survives the trip through float.
    for (int v = 0; v < 256; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        // Green runs opposite to the other channels, so mixing it up with one of them would show.
        const Color32 original(byte, static_cast<std::uint8_t>(255 - v), byte, byte);
        EXPECT_EQ(Color32::FromColor(original.ToColor()), original) << v;
    }
    EXPECT_EQ(Color32(255, 51, 0, 255).ToColor(), Color(1, 0.2f, 0, 1));
}

TEST(ColorArithmetic, LerpTintAndNamedColours) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // Lerp clamps its factor to 1, while LerpUnclamped below carries on past the end colour.
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 4), Color::white());
    EXPECT_EQ(Color::LerpUnclamped(Color::clear(), Color(1, 1, 1, 1), 2), Color(2, 2, 2, 2));
    EXPECT_EQ(Color::red() * Color::gray(), Color(0.5f, 0, 0, 1));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Addition covers alpha as well and does not clamp, hence the 2.
    EXPECT_EQ(Color::red() + Color::green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color(), Color::clear());
    EXPECT_EQ(Color32::FromColor(Color::yellow()), Color32(255, 235, 4, 255));
    // The byte version drops the fraction: 127.5 becomes 127 here, where FromColor would round it
    // to 128.
    EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 100, 10, 255}, 0.5f), Color32(127, 50, 5, 127));
}

}  // namespace
}  // namespace ew
