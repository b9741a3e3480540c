// What the line's data views decide by themselves: the full-pallet mark and the column rules.
#include <gtest/gtest.h>

#include "host/dataview/data_view.h"
#include "lines/dataviews.h"

namespace otkup {
namespace {

using namespace otkup::host;

// Puts rows into data views built by name and asks the views' rules about them directly, with no
// form or document around them. The pallet half calls the colour functions with a row_ctx, the
// line half types text through accept_text and compares the edit_result. The rules see one row at
// a time, so a fresh row or a retyped field is enough for each case.
TEST(full_pallet, marked_from_240_crates_text_blinks_on_odd_seconds) {
    data_view pallets("d_otkupm1_palete");
    ASSERT_GE(pallets.def().column_index("sum_kol_amb"), 0);
    struct c {
        value sum;
        bool full;
    };
    const report::rgb yellow{255, 253, 187}, white{255, 255, 255}, red{255, 0, 0}, black{0, 0, 0};
    // The limit is inclusive and nothing is rounded: 239.5 stays unmarked, 240 is marked. A row
    // whose sum is null counts as not full.
    for (const c& x : {c{value(decimal(239)), false}, c{value(decimal(240)), true}, c{value(decimal::of("239.5")), false},
                       c{value(decimal(1200)), true}, c{value(), false}}) {
        long r = pallets.insert_row();
        ASSERT_TRUE(x.sum.is_null() || pallets.set_item(r, "sum_kol_amb", x.sum));
        row_ctx ctx(pallets, r);
        SCOPED_TRACE(x.sum.display());
        EXPECT_EQ(full_pallet(ctx), x.full);
        EXPECT_EQ(*full_pallet_background(ctx), x.full ? yellow : white);
        // The second argument is the second of the clock: at 7 a full pallet's text is red, at 8
        // it is black again.
        EXPECT_EQ(*full_pallet_text(ctx, 7), x.full ? red : black);
        EXPECT_EQ(*full_pallet_text(ctx, 8), black);
    }
}

TEST(line_rules, quantity_and_price_rules_refuse_with_their_messages) {
    data_view line("d_otkupm1_d");
    long r = line.insert_row();
    struct c {
        const char* column;
        const char* typed;
        const char* refused;  // the message, or null when taken
    };
    // A quantity may be negative but not zero, while a price must be above zero, so "-3" passes
    // and "-1" does not. Text is typed with a decimal comma.
    for (const c& x : {c{"kolicina", "0", "Količina mora biti različita od 0!"}, c{"kolicina", "0,000", "Količina mora biti različita od 0!"},
                       c{"kolicina", "12,5", nullptr}, c{"kolicina", "-3", nullptr},
                       c{"vp_cena", "0", "Cena mora biti veća od 0!"}, c{"vp_cena", "-1", "Cena mora biti veća od 0!"},
                       c{"vp_cena", "0,001", nullptr}}) {
        SCOPED_TRACE(std::string(x.column) + " " + x.typed);
        edit_result e = line.accept_text(r, x.column, x.typed);
        EXPECT_EQ(e.accepted, x.refused == nullptr);
        if (x.refused) {
            EXPECT_EQ(e.message, x.refused);
        }
    }
    // the goods name is shown, never written back
    EXPECT_FALSE(line.def().column("naziv")->updatable);
}

}  // namespace
}  // namespace otkup
