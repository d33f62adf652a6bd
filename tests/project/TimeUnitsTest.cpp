/*
 * Checks how sample positions are written and read in each time unit: plain samples with dot
 * separators, milliseconds, SMPTE minutes:seconds:frames, and bars:beats:ticks. Format builds a
 * TimeFormat with just the unit and sample rate, and the other fields keep their defaults. The bar
 * cases match those defaults as half-second beats, four to a bar, with 96 ticks to a beat. A last
 * test maps the unit menu choices to the project's unit and frame rate.
 */
#include "project/TimeUnits.h"

#include "project/Project.h"

#include <gtest/gtest.h>

using namespace twr;

namespace {

TimeFormat Format(std::int32_t unit, std::int32_t rate)
{
    TimeFormat format;
    format.unit = unit;
    format.sampleRate = rate;
    return format;
}

struct FormatCase {
    std::int32_t unit;
    std::int32_t rate;
    std::int32_t frameRate;
    std::int32_t value;
    const char* text;
};

TEST(TimeUnitsTest, FormatPositionWritesEveryUnit)
{
    // 44100 samples at 44100 Hz is one second, written as 1.000 ms with the dot as thousands
    // separator; 44099 is 999.98 ms and is cut to 999. In SMPTE, 33075 samples at 22050 Hz is 1.5
    // s, giving 12 frames at 25 fps and 15 at 30. In bars, 33075 at 44100 Hz is 0.75 s, one and a
    // half beats, written as beat 1 tick 48.
    const FormatCase cases[] = {
        {kUnitSamples, 44100, 25, 0, "0"},
        {kUnitSamples, 44100, 25, 999, "999"},
        {kUnitSamples, 44100, 25, 1000, "1.000"},
        {kUnitSamples, 44100, 25, 1000000, "1.000.000"},
        {kUnitSamples, 44100, 25, 1234567, "1.234.567"},
        {kUnitSamples, 44100, 25, 1000005, "1.000.005"},
        {kUnitSamples, 44100, 25, 2147483647, "2.147.483.647"},
        {kUnitMilliseconds, 1000, 25, 83456, "83.456 ms"},
        {kUnitMilliseconds, 44100, 25, 44099, "999 ms"},
        {kUnitMilliseconds, 44100, 25, 44100, "1.000 ms"},
        {kUnitSmpte, 22050, 25, 22050, "00:01:00"},
        {kUnitSmpte, 22050, 25, 33075, "00:01:12"},
        {kUnitSmpte, 22050, 30, 33075, "00:01:15"},
        {kUnitSmpte, 1000, 25, 3600000, "60:00:00"},
        {kUnitBars, 22050, 25, 33075, "000:03:000"},
        {kUnitBars, 22050, 25, 88200, "002:00:000"},
        {kUnitBars, 22050, 25, 0, "000:00:000"},
        {kUnitBars, 44100, 25, 22050 + 11025, "000:01:048"},
    };
    for (const FormatCase& c : cases) {
        TimeFormat format = Format(c.unit, c.rate);
        format.smpteFrameRate = c.frameRate;
        EXPECT_EQ(FormatPosition(format, c.value), c.text) << "unit " << c.unit << " value " << c.value;
    }
}

TEST(TimeUnitsTest, BarsFollowTheBarDefinition)
{
    TimeFormat format = Format(kUnitBars, 1000);
    format.beatsPerBar = 3;
    format.beatUnit = 8;
    format.tempo = 60.0;
    // Bars of three seconds: 4.5 s is bar 1 plus 144 ticks, which in eighths
    // are (144 * 8 / 96) / 4 = beat 3, tick 0.
    EXPECT_EQ(FormatPosition(format, 4500), "001:03:000");
    // Ten samples later the tick still truncates to 0; twenty samples later it reaches 1.
    EXPECT_EQ(FormatPosition(format, 4510), "001:03:000");
    EXPECT_EQ(FormatPosition(format, 4520), "001:03:001");
}

TEST(TimeUnitsTest, FormatPositionUsesTheProjectUnit)
{
    Project project{};
    project.timeUnit = kUnitSmpte;
    project.sampleRate = 22050;
    project.beatsPerBar = 4;
    project.beatUnit = 4;
    project.tempo = 120.0f;
    project.pulsesPerQuarter = 96;
    // The project's unit and rate are used, and the frame rate 24 is passed in, so 1.5 s gives 12
    // frames.
    EXPECT_EQ(FormatPosition(&project, 33075, 24), "00:01:12");
    project.timeUnit = kUnitBars;
    EXPECT_EQ(FormatPosition(&project, 33075), "000:03:000");
}

TEST(TimeUnitsTest, ParsesTheFieldsOfEachUnit)
{
    TimeFormat format = Format(kUnitBars, 44100);
    // At 44100 Hz with four half-second beats to a bar, 1:2:0 is six beats, 6 * 22050 = 132300,
    // and 0:0:48 is half a beat, 11025.
    EXPECT_EQ(ParseBars("1:2:0", format), 132300);
    EXPECT_EQ(ParseBars("0:0:48", format), 11025);
    // 00:00:01:12 is 1 s plus 12/25 s, and 1.48 * 44100 = 65268. With three fields, 1:00:00 reads
    // as one minute. A semicolon separator gives 0.
    EXPECT_EQ(ParseSmpte("00:00:01:12", 44100, 25), 65268);
    EXPECT_EQ(ParseSmpte("1:00:00", 1000, 25), 60000);
    EXPECT_EQ(ParseSmpte("00:01;12", 44100, 25), 0);
    // Non-digits are skipped, and a value past the int32 range is held at 2147483647.
    EXPECT_EQ(ParseSamples("1.234.567"), 1234567);
    EXPECT_EQ(ParseSamples("x12 y3"), 123);
    EXPECT_EQ(ParseSamples("99999999999"), 2147483647);
    EXPECT_EQ(ParseMilliseconds("1.500 ms", 22050), 33075);
    // ParsePosition picks the SMPTE reading, and the result matches 25 frames per second from the
    // format's defaults.
    EXPECT_EQ(ParsePosition("00:01:12", kUnitSmpte, format), 65268);
}

TEST(TimeUnitsTest, FormattedTextReadsBackToTheSamePosition)
{
    TimeFormat format = Format(kUnitSamples, 44100);
    for (const std::int32_t value : {0, 999, 1000, 44100, 1234567})
        EXPECT_EQ(ParseSamples(FormatSamples(value)), value);
    for (const std::int32_t value : {0, 22050, 88200, 441000})
        EXPECT_EQ(ParseBars(FormatBars(format, value), format), value);
}

TEST(TimeUnitsTest, UnitChoicesSetUnitAndFrameRate)
{
    Project project{};
    std::int32_t frameRate = 25;
    // The choice sets the unit and writes its frame rate back through the reference; choosing
    // beats afterwards keeps the frame rate at 30.
    ApplyUnitChoice(&project, UnitChoice::Smpte30, frameRate);
    EXPECT_EQ(project.timeUnit, kUnitSmpte);
    EXPECT_EQ(frameRate, 30);
    EXPECT_EQ(CurrentUnitChoice(&project, frameRate), UnitChoice::Smpte30);
    ApplyUnitChoice(&project, UnitChoice::Beats, frameRate);
    EXPECT_EQ(project.timeUnit, kUnitBars);
    EXPECT_EQ(frameRate, 30);
    EXPECT_EQ(CurrentUnitChoice(&project, frameRate), UnitChoice::Beats);
}

} // namespace
