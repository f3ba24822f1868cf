/*
 * Checks the values behind the movie property pages: play speed, background colour, author,
 * description and loading screen. Load functions turn a ProjectHeader into dialog values, clamping
 * what is out of range, and Store functions write the edited values back. Between the two the
 * project stays as it was. The default author also goes through the profile, which outlives a
 * single project.
 */
#include "dialogs/movie_props/movie_property_values.h"

#include "support/scoped_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace kv;

TEST(MovieProperties, PlaySpeedOpensClampedAndCutToATenth)
{
    struct Case {
        double speed;
        int slider;
        const char* label;
    };
    const Case cases[] = { { 2.5, 20, "Play speed: 2.0" }, { 0.3, 5, "Play speed: 0.5" },
        { 1.23, 12, "Play speed: 1.2" }, { 1.0, 10, "Play speed: 1.0" }, { 1.99, 19, "Play speed: 1.9" },
        { std::numeric_limits<double>::quiet_NaN(), 10, "Play speed: 1.0" } };
    // The speed times ten is cut, not rounded, and held to 5 to 20: 1.99 gives 19, 2.5 gives 20
    // and 0.3 gives 5. NaN opens at normal speed, 10.
    for (const Case& c : cases) {
        ProjectHeader project;
        project.play_speed = c.speed;
        const BackgroundValues v = LoadBackgroundValues(project);
        EXPECT_EQ(v.slider, c.slider) << c.speed;
        EXPECT_EQ(PlaySpeedLabel("Play speed: %.1f", SliderToPlaySpeed(v.slider)), c.label);
        // Storing writes the slider position back, so a project with speed 2.5 has 2.0 after an
        // unedited round trip.
        StoreBackgroundValues(v, project);
        EXPECT_DOUBLE_EQ(project.play_speed, c.slider / 10.0);
    }
    // Every stored speed is a tenth from 0.5 to 2.0 that opens at its own position.
    for (int p = kPlaySpeedSliderMin - 3; p <= kPlaySpeedSliderMax + 3; ++p) {
        // The loop goes three steps past each end, so positions outside the range must be clamped
        // as well.
        const double speed = SliderToPlaySpeed(p);
        EXPECT_GE(speed, 0.5);
        EXPECT_LE(speed, 2.0);
        // Tenths such as 1.1 have no exact double, so the cut to a tenth must not lose a step
        // here.
        EXPECT_EQ(PlaySpeedToSlider(speed), std::clamp(p, 5, 20));
    }
    // A translated format without the number still shows it; a stray
    // conversion in it is not handed to the formatter.
    EXPECT_EQ(PlaySpeedLabel("Vitesse %s", 1.5), "Vitesse %s 1.5");
}

TEST(MovieProperties, BackgroundColourChangesOnlyWhenStored)
{
    ProjectHeader project;
    project.background_colour = Colour { 0x123456 };
    BackgroundValues v = LoadBackgroundValues(project);
    v.background = Colour { 0xABCDEF };
    // The loaded values are a copy: the edit above has not touched the project yet.
    EXPECT_EQ(project.background_colour.value, 0x123456u);
    StoreBackgroundValues(v, project);
    EXPECT_EQ(project.background_colour.value, 0xABCDEFu);
}

TEST(MovieProperties, TheLastConfirmedAuthorIsTheDefault)
{
    // Set up before the first DefaultAuthor call, which expects that no author has been
    // remembered.
    kvtest::ScopedProfile profileScope;
    ProjectHeader first;
    EXPECT_EQ(DefaultAuthor(first), "");
    StoreDocumentValues("Ann", "line 1\nline 2", first);
    EXPECT_EQ(first.description, "line 1\nline 2");
    ProjectHeader second;
    EXPECT_EQ(DefaultAuthor(second), "Ann");
    StoreDocumentValues("", "", second);
    ProjectHeader third;
    EXPECT_EQ(DefaultAuthor(third), "Ann") << "an empty author is not stored as the default";
    // The project's own author comes before the remembered "Ann".
    third.author = "Bo";
    EXPECT_EQ(DefaultAuthor(third), "Bo");
}

TEST(MovieProperties, LoadingScreenWidthsAndColours)
{
    struct Case {
        int32_t style;
        int width;
    };
    // The style doubles as the border width, held to 1 to 6: 0 and -5 give 1, 9 gives 6.
    for (const Case c : { Case { 0, 1 }, Case { 9, 6 }, Case { 3, 3 }, Case { -5, 1 } }) {
        ProjectHeader project;
        project.loading_screen.style = c.style;
        EXPECT_EQ(LoadLoadingScreenValues(project).width, c.width) << c.style;
    }
    ProjectHeader project;
    // Red, green and blue sit in the upper three bytes, so 0x11223300 loads as 0x112233.
    project.loading_screen.fill_colour = 0x11223300; // low byte not 255
    project.loading_screen.border_colour = 0x44556677;
    LoadingScreenValues v = LoadLoadingScreenValues(project);
    EXPECT_EQ(v.fill.value, 0x112233u);
    EXPECT_EQ(v.border.value, 0x445566u);
    v.alpha = true;
    v.percentage = 40;
    ASSERT_TRUE(StoreLoadingScreenValues(v, project));
    // Storing sets the low byte to 255 whatever it was before; here it was 0x00 and 0x77.
    EXPECT_EQ(project.loading_screen.fill_colour, 0x112233FFu);
    EXPECT_EQ(project.loading_screen.border_colour, 0x445566FFu);
    EXPECT_EQ(project.loading_screen.alpha, 1);
    EXPECT_EQ(project.loading_screen.percentage, 40);

    // Valid percentages run from 1 to 100. A refused store returns false and leaves the earlier 40
    // in place.
    for (int bad : { 0, 101, -1 }) {
        v.percentage = bad;
        EXPECT_FALSE(StoreLoadingScreenValues(v, project)) << bad;
        EXPECT_EQ(project.loading_screen.percentage, 40);
    }
}

} // namespace
