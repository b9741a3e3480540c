// The shell's pick lists: what each lists, what it answers, and the record the pallet lists keep.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/dataview/data_view_def.h"
#include "host/ancestors/w_help.h"
#include "host/ui/frame/window.h"
#include "shell/stru_azur_otkup_amb.h"
#include "shell/w_miks_paleteh.h"
#include "shell/w_zatvorene_paleteh.h"
#include "shell_fixture.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// The answer-column values of the list's rows that start with `prefix`, in list order.
std::vector<std::string> rows_of(const w_help& h, const std::string& prefix) {
    std::vector<std::string> out;
    const data_view& v = h.dw_browse->dv();
    for (long r = 1; r <= v.row_count(); ++r) {
        // kljuc names the list's answer column, so the helper works for pallets, goods and crates
        // alike.
        std::string k = v.get_item(r, h.kljuc).display();
        // Searching backwards from position 0 can only match at the start, so this is a
        // starts-with test. It leaves out rows whose codes do not belong to the test.
        if (k.rfind(prefix, 0) == 0) out.push_back(k);
    }
    return out;
}

long row_of(const data_view& v, const std::string& column, const std::string& value) {
    for (long r = 1; r <= v.row_count(); ++r)
        if (v.get_item(r, column).display() == value) return r;
    // Rows count from 1, so 0 can stand for not found.
    return 0;
}

// The tests look at a list while it is open. As open_modal returns only after the list has closed,
// the looking is done in the scripted user's callback, and the test goes on when the window is
// gone.
class pick_lists_test : public shell_db_test {
protected:
    // Opens the list modally and runs `look` on it before closing it.
    void inspect(const std::string& cls, std::function<void(w_help&)> look, std::any parm = {}) {
        scripted_user user;
        user.expect_window(cls, [&](window& w) {
            auto* h = dynamic_cast<w_help*>(&w);
            if (!h) ADD_FAILURE() << cls << " is no pick list";
            else look(*h);
            // Also reached when the window is no pick list, as otherwise open_modal would keep
            // waiting.
            w.close_window();
        });
        EXPECT_TRUE(open_modal(cls, std::move(parm))) << cls;
    }
};

// kljuc is the column whose value the list answers, so it has to exist in the data view named
// beside it. s_azuriraj is empty for the mixed and the closed pallets.
TEST_F(pick_lists_test, each_list_has_its_title_answer_column_and_data_view) {
    struct list_case {
        const char* cls;
        const char* title;
        const char* kljuc;
        const char* s_azuriraj;
        const char* data_object;
    };
    const list_case cases[] = {
        {"w_ambalazah", "Šifarnik ambalaže", "sif_amb", "w_ambalaza1", "d_ambalaza"},
        {"w_rob_sifh_poslepodne", "Šifarnik robe", "roba", "w_rob_sif1", "d_rob_sif_poslepodne"},
        {"w_rob_sifh_prepodne", "Šifarnik robe", "roba", "w_rob_sif1", "d_rob_sif_prepodne"},
        {"w_miks_paleteh", "Miks palete", "sif_pal", "", "d_miks_palete"},
        {"w_zatvorene_paleteh", "Zatvorene palete", "sif_pal", "", "d_zatvorene_palete"},
        {"w_paleta_sifh", "Šifarnik paleta", "sif_pal", "w_paleta_sif1", "d_paleta_sif"},
    };
    for (const auto& c : cases)
        inspect(c.cls, [&](w_help& h) {
            EXPECT_EQ(h.title(), c.title);
            EXPECT_EQ(h.kljuc, c.kljuc);
            EXPECT_EQ(h.s_azuriraj, c.s_azuriraj);
            EXPECT_EQ(h.dw_browse->data_object(), c.data_object);
        });
    reported.clear();  // the lists over other subsystems' data views may not be built yet
}

// The prefix T finds one code in each list, so goods of the other shift would show up as a second
// entry.
TEST_F(pick_lists_test, the_goods_lists_show_the_goods_of_their_shift_in_code_order) {
    inspect("w_rob_sifh_prepodne", [](w_help& h) {
        EXPECT_EQ(rows_of(h, "T"), std::vector<std::string>{"TJ"});
        long r = row_of(h.dw_browse->dv(), "roba", "TJ");
        EXPECT_EQ(h.dw_browse->dv().get_item(r, "roba_naziv").display(), "Jutarnja roba");
        // Starts at the second row and compares each code with the one before it, over the whole
        // list and not just the test's goods.
        for (long i = 2; i <= h.dw_browse->dv().row_count(); ++i)
            EXPECT_LE(h.dw_browse->dv().get_item(i - 1, "roba").display(), h.dw_browse->dv().get_item(i, "roba").display());
    });
    inspect("w_rob_sifh_poslepodne", [](w_help& h) { EXPECT_EQ(rows_of(h, "T"), std::vector<std::string>{"TP"}); });
    EXPECT_TRUE(reported.empty());
}

// Whether a pallet is closed makes no difference here, only whether it is mixed: T-OM is open and
// T-ZM closed, while the single-goods T-OS and T-ZS stay out.
TEST_F(pick_lists_test, the_mixed_list_shows_open_and_closed_mixed_pallets) {
    inspect("w_miks_paleteh", [](w_help& h) {
        EXPECT_EQ(rows_of(h, "T-"), (std::vector<std::string>{"T-OM", "T-ZM"}));
    });
    EXPECT_TRUE(reported.empty());
}

// T-ZU has two rows in processing, yet it must appear once and carry the flag 1. Joining the
// processing rows directly would list it twice, and counting them would give 2.
TEST_F(pick_lists_test, the_closed_list_marks_the_pallets_processing_consumed) {
    inspect("w_zatvorene_paleteh", [](w_help& h) {
        // T-ZX has goods that are not in rob_sif: not listed; mixed and open ones neither
        EXPECT_EQ(rows_of(h, "T-"), (std::vector<std::string>{"T-ZS", "T-ZU"}));
        const data_view& v = h.dw_browse->dv();
        long used = row_of(v, "sif_pal", "T-ZU"), unused = row_of(v, "sif_pal", "T-ZS");
        EXPECT_EQ(v.get_item(used, "koriscena").num(), decimal(1));  // two rows in processing, one flag
        EXPECT_EQ(v.get_item(unused, "koriscena").num(), decimal(0));
        EXPECT_EQ(v.get_item(used, "rob_sif_roba_naziv").display(), "Jutarnja roba");
        const auto& bg = v.def().row_background;
        // The colour function has to be set before it is called below. It is asked row by row:
        // white for an unused pallet, a slight tint for a consumed one.
        ASSERT_TRUE(bg);
        EXPECT_EQ(bg(row_ctx(v, unused)), (report::rgb{255, 255, 255}));
        EXPECT_EQ(bg(row_ctx(v, used)), (report::rgb{242, 255, 254}));
    });
    // a consumed pallet can still be picked
    scripted_user user;
    // Picked the way a user would, with an empty record sent along; the code is then found in
    // message.string_parm.
    user.expect_pick("w_zatvorene_paleteh", "T-ZU");
    EXPECT_TRUE(open_modal("w_zatvorene_paleteh", stru_azur_otkup_amb{}));
    EXPECT_EQ(message.string_parm, "T-ZU");
    EXPECT_TRUE(reported.empty());
}

// The record reaches the list through message.object_parm, which is already empty when the
// callback runs. The list must therefore have copied it while opening, and a window opened later
// cannot receive it by mistake.
TEST_F(pick_lists_test, the_pallet_lists_keep_their_own_copy_of_the_record) {
    stru_azur_otkup_amb s;
    s.m_roba = "TJ";
    s.m_rj = "PR01";
    inspect("w_zatvorene_paleteh", [](w_help& h) {
        auto& z = dynamic_cast<w_zatvorene_paleteh&>(h);
        // The goods are held twice, in the window's own field and inside pal_stru, and both have
        // to carry TJ.
        EXPECT_EQ(z.m_roba, "TJ");
        EXPECT_EQ(z.m_rj, "PR01");
        EXPECT_EQ(z.pal_stru.m_roba, "TJ");
        EXPECT_FALSE(message.object_parm.has_value());  // the message's copy is gone
        EXPECT_FALSE(rows_of(h, "T-").empty());
    }, s);
    inspect("w_miks_paleteh", [](w_help& h) {
        auto& m = dynamic_cast<w_miks_paleteh&>(h);
        EXPECT_EQ(m.m_rj, "PR01");
        EXPECT_FALSE(message.object_parm.has_value());
    }, s);
    // without a record the lists still show every row
    inspect("w_miks_paleteh", [](w_help& h) {
        // Empty although the openings before it sent TJ, so nothing is carried over from one list
        // to the next.
        EXPECT_EQ(dynamic_cast<w_miks_paleteh&>(h).m_roba, "");
        EXPECT_EQ(rows_of(h, "T-").size(), 2u);
    });
    inspect("w_zatvorene_paleteh", [](w_help& h) { EXPECT_EQ(rows_of(h, "T-").size(), 2u); });
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace otkup::testing
