// Faces resolve to metric-compatible fonts and texts are measured the same on every device.
#include <gtest/gtest.h>

#include "host/report/fonts.h"

using namespace otkup::host::report;

namespace {

font_def face(const char* name, int points, bool bold = false) {
    font_def f;
    f.face = name;
    f.points = points;
    f.bold = bold;
    return f;
}

TEST(report_text, faces_resolve_to_metric_compatible_families) {
    EXPECT_EQ(resolved_family("Arial").toStdString(), "Liberation Sans");
    EXPECT_EQ(resolved_family("arial").toStdString(), "Liberation Sans");
    EXPECT_EQ(resolved_family("Courier New").toStdString(), "Liberation Mono");
    EXPECT_EQ(resolved_family("Tahoma").toStdString(), "Tahoma");
    EXPECT_EQ(resolved_family("").toStdString(), "Liberation Sans");
}

TEST(report_text, widths_follow_the_faces_metrics_in_layout_units) {
    // Advances of the metric-compatible faces, in font units of 2048 to the em; a unit across is 0.165 pt.
    EXPECT_NEAR(text_width(face("Arial", 10), "M"), 1706.0 / 2048 * 10 / 0.165, 0.3);
    EXPECT_NEAR(text_width(face("Arial", 10), "MMMMMMMMMM"), 10 * 1706.0 / 2048 * 10 / 0.165, 1.0);
    EXPECT_NEAR(text_width(face("Courier New", 10), "x"), 1229.0 / 2048 * 10 / 0.165, 0.3);
    EXPECT_NEAR(text_width(face("Arial", 20), "čćđšž"), 2 * text_width(face("Arial", 10), "čćđšž"), 0.5);
    EXPECT_GT(text_width(face("Arial", 10, true), "Ukupno"), text_width(face("Arial", 10), "Ukupno"));
    EXPECT_EQ(text_width(face("Arial", 10), ""), 0);
    // Line spacing of 10 pt Arial: ascent, descent and gap of 2355/2048 em, in units of 0.1875 pt.
    EXPECT_EQ(line_height(face("Arial", 10)), 62);
}

TEST(report_text, wrapping_breaks_at_blanks_and_inside_overlong_words) {
    const font_def f = face("Arial", 10);
    struct tcase {
        const char* name;
        std::string text;
        int width;
        std::vector<std::string> want;
    };
    const int w5 = int(text_width(f, "aaaaa")) + 1;
    const tcase cases[] = {
        {"empty", "", 500, {""}},
        {"fits", "jedan dva", 2000, {"jedan dva"}},
        {"breaks at the blank", "aaaaa bbbbb ccccc", w5, {"aaaaa", "bbbbb", "ccccc"}},
        {"keeps explicit line breaks", "Cena\nbez PDV", 2000, {"Cena", "bez PDV"}},
        {"windows line break", "a\r\nb", 2000, {"a", "b"}},
        {"overlong word is cut", "aaaaaaaaaaaa", w5, {"aaaaa", "aaaaa", "aa"}},
        {"no width: unbroken", "aaaaa bbbbb", 0, {"aaaaa bbbbb"}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = wrap_text(f, c.text, c.width);
        EXPECT_EQ(got, c.want);
        if (c.width <= 0) continue;
        for (const std::string& l : got) EXPECT_LE(text_width(f, l), c.width) << l;
    }
}

// Wrapping the same text again, at another width or in another font, breaks it for that width
// and font, not as it was broken before.
TEST(report_text, wrapping_a_text_again_follows_its_width_and_font) {
    const font_def plain = face("Arial", 10), bold = face("Arial", 10, true), big = face("Arial", 14);
    const std::string t = "aaaaa bbbbb ccccc";
    const int w5 = int(text_width(plain, "aaaaa")) + 1;
    const int w11 = int(text_width(plain, "aaaaa bbbbb")) + 1;
    struct tcase {
        const char* name;
        font_def f;
        int width;
        std::vector<std::string> want;
    };
    const tcase cases[] = {
        {"narrow", plain, w5, {"aaaaa", "bbbbb", "ccccc"}},
        {"wide", plain, 2000, {t}},
        {"two words a line", plain, w11, {"aaaaa bbbbb", "ccccc"}},
        {"narrow again", plain, w5, {"aaaaa", "bbbbb", "ccccc"}},
        {"bold is wider", bold, w11, {"aaaaa", "bbbbb", "ccccc"}},
        {"larger is wider", big, w11, {"aaaaa", "bbbbb", "ccccc"}},
        {"plain again", plain, w11, {"aaaaa bbbbb", "ccccc"}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrap_text(c.f, t, c.width), c.want);
    }
}

}  // namespace
