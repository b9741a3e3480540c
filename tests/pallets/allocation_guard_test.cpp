// An allocation always lies on a pallet of the register and never holds fewer than 0 crates:
// the database refuses it, and the allocation form neither saves it nor takes a negative count
// from the crate list. Pallet codes carry no blanks.
#include <gtest/gtest.h>

#include "fixture.h"
#include "host/ancestors/w_azur.h"
#include "host/ancestors/w_azur1.h"
#include "pallets/w_otkupm1_palete_d.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup::testing::pallets {
namespace {

// Line 7101 of document T/600: 30 GPL and 12 GDR brought back; all 30 GPL lie on pallet A and
// 14 GDR, two more than were brought back, on B.
class allocation_guard : public pallet_test {
protected:
    // The SQL texts in this file spell the key out as 7101, so the constant cannot be changed
    // alone.
    static constexpr long line_key = 7101;
    void SetUp() override {
        pallet_test::SetUp();
        // Clears the line's movements first, so that the 12 GDR and 30 GPL inserted next are all
        // it brought back; the counts the form offers are worked out from these totals.
        exec("DELETE FROM public.amb_promet WHERE otkupm1_auto_id = 7101");
        exec("INSERT INTO public.amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta,"
             " otkupm1_auto_id) VALUES ('2024-07-09', 'K00004', 'GDR', 0, 12, 'T/600', '600', 7101),"
             " ('2024-07-09', 'K00004', 'GPL', 0, 30, 'T/600', '600', 7101)");
        pallet("A");
        pallet("B");
        allocation(line_key, "A", "30");
        allocation(line_key, "B", "14", "0", "K00004", "2024-07-09", "100001", "GDR");
        // The checks read through another session, which sees committed rows only.
        commit();
        dw_pal.set_data_object("d_otkupm1_palete");
        dw_pal.set_transaction(sqlca());
        dw_pal.retrieve({value(line_key)});
        auto d = std::make_shared<data_view_def>();
        d->name = "test_line_view";
        d->columns = {{.name = "auto_id", .type = col_type::integer}, {.name = "roba", .type = col_type::text}};
        line.set_data_object(d);
        // This view has no SELECT, so its single row is put in by hand and made current for the
        // form.
        long r = line.dv().insert_row();
        line.dv().set_item(r, "auto_id", value(line_key));
        line.dv().set_item(r, "roba", value("100001"));
        line.set_row(r);
    }
    w_otkupm1_palete_d* open_form() {
        stru_azur_otkup_amb s;
        s.dw = &dw_pal;
        s.dw1 = &line;
        s.izbor = 1;
        s.otkupm1_auto_id = line_key;
        s.m_nalog = "T/600";
        s.m_datum = date::from_ymd(2024, 7, 9);
        s.m_komitent = "K00004";
        s.m_vrsta = "600";
        s.m_roba = "100001";
        s.m_rj = "PR01";
        auto* w = open_as_sheet<w_otkupm1_palete_d>("w_otkupm1_palete_d", s);
        // A failed opening is recorded here, but null is still returned, so callers assert on the
        // pointer before they use it.
        EXPECT_NE(w, nullptr);
        return w;
    }
    std::string allocations() {
        // Gives the line's allocations in the order they were stored, as in "A:GPL:30.00
        // B:GDR:14.00". A null pallet code needs the coalesce: joining text with null gives null,
        // and string_agg would drop the row unnoticed.
        return seen("SELECT string_agg(coalesce(sif_pal, '<null>') || ':' || sif_amb || ':' || kol_amb, ' '"
                    " ORDER BY auto_id) FROM otkupm1_palete WHERE otkupm1_auto_id = 7101");
    }
    // What the database answers to `sql` run by another session: "" when it took it.
    std::string refusal(const std::string& sql) {
        try {
            seen(sql);
            return "";
        } catch (const std::exception& e) {
            // Every standard exception ends up here, a mistyped statement's too, so a test of a
            // refusal has to look for the expected words and not just for a text that is not
            // empty.
            return e.what();
        }
    }

    // open_form passes both controls to the form by address; the save test then finds the new row
    // in dw_pal.
    dw_control dw_pal{nullptr, "dw_pal"};
    dw_control line{nullptr, "dw_1"};
};

TEST_F(allocation_guard, the_database_takes_only_an_allocation_on_a_pallet_of_the_register_with_crates_not_below_0) {
    // Left open after the date: each case adds the pallet, the kind, the count and the closing
    // bracket.
    const std::string insert =
        "INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, sif_pal, sif_amb, kol_amb)"
        " VALUES (7101, 'T/600', '600', '2024-07-09', ";
    struct c {
        const char* name;
        std::string sql;
        const char* refused;  // part of the database's answer; null: taken
    };
    // The cases share one set of rows. Refused statements change nothing, so they can come in any
    // order, while the two accepted ones stand last because they do change it. In the case of "A "
    // the expected answer has two blanks after the A, one from the code and one from the message.
    const c cases[] = {
        {"no pallet", insert + "NULL, 'GPL', 1)", "Paleta nije upisana!"},
        {"an empty pallet code", insert + "'', 'GPL', 1)", "Paleta nije upisana!"},
        {"a code of blanks", insert + "'   ', 'GPL', 1)", "Paleta nije upisana!"},
        {"a pallet not in the register", insert + "'NEMA', 'GPL', 1)", "Paleta NEMA ne postoji!"},
        {"a pallet's code with a blank behind it", insert + "'A ', 'GPL', 1)", "Paleta A  ne postoji!"},
        {"a negative count", insert + "'B', 'GPL', -2)", "Količina ambalaže ne može biti manja od 0!"},
        {"moved onto no pallet", "UPDATE otkupm1_palete SET sif_pal = '' WHERE sif_pal = 'A'", "Paleta nije upisana!"},
        {"moved to a pallet not in the register", "UPDATE otkupm1_palete SET sif_pal = 'NEMA' WHERE sif_pal = 'A'",
         "Paleta NEMA ne postoji!"},
        {"a count changed below 0", "UPDATE otkupm1_palete SET kol_amb = -1 WHERE sif_pal = 'A'",
         "Količina ambalaže ne može biti manja od 0!"},
        {"no crates at all", insert + "'B', 'GPL', 0)", nullptr},
        {"a count changed to 0", "UPDATE otkupm1_palete SET kol_amb = 0 WHERE sif_pal = 'B'", nullptr},
    };
    for (const c& x : cases) {
        SCOPED_TRACE(x.name);
        // Read anew for each case, because an accepted statement changes what the next one starts
        // from.
        const std::string before = allocations();
        const std::string answer = refusal(x.sql);
        if (x.refused) {
            EXPECT_NE(answer.find(x.refused), std::string::npos) << answer;
            EXPECT_EQ(allocations(), before) << "nothing is written";
        } else {
            EXPECT_EQ(answer, "");
        }
    }
}

TEST_F(allocation_guard, a_pallet_deleted_in_the_register_keeps_its_allocations_and_their_weights_follow_the_line) {
    seen("DELETE FROM paleta_sif WHERE sif_pal = 'A'");
    // the line's recomputation writes the weights of every allocation it has
    EXPECT_EQ(refusal("UPDATE otkupm1_palete SET dug = true, kolicina = round(kol_amb * 2.5, 2)"
                      " WHERE otkupm1_auto_id = 7101"),
              "");
    // 30 crates x 2.5 = 75.00, so the row outlived its pallet and still took the new weight.
    EXPECT_EQ(seen("SELECT kolicina::text FROM otkupm1_palete WHERE sif_pal = 'A'"), "75.00");
    // a row stored before the rule (here, past it) stays as it is and its weight can be written
    seen("SET session_replication_role = replica;"
         " INSERT INTO otkupm1_palete (otkupm1_auto_id, sif_pal, sif_amb, kol_amb) VALUES (7101, NULL, 'GPL', -3);");
    // The statement covers the rows on A and B as well as the one with no pallet and -3 crates. A
    // refusal of any of them would fail the whole update, so an empty answer means that all three
    // passed.
    EXPECT_EQ(refusal("UPDATE otkupm1_palete SET kolicina = 1 WHERE otkupm1_auto_id = 7101"), "");
    // changing its crates or pallet goes through the rule
    EXPECT_NE(refusal("UPDATE otkupm1_palete SET kol_amb = 31 WHERE sif_pal = 'A'").find("Paleta A ne postoji!"),
              std::string::npos);
}

TEST_F(allocation_guard, snimi_waits_for_a_pallet_and_says_why) {
    struct c {
        const char* name;
        const char* typed;  // into the pallet field; null: never entered
    };
    // Both passes must reach the same state, a form without a pallet, and both expect the same two
    // stored allocations at the start; the clean-up at the end of the loop restores them.
    for (const c& x : {c{"pallet field never entered", nullptr}, c{"open-pallet list cancelled", "NEMA"}}) {
        SCOPED_TRACE(x.name);
        scripted_user user;
        w_otkupm1_palete_d* w = open_form();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->no_pallet_note->get_text(), "Paleta nije izabrana!");
        if (x.typed) {
            // Queued before the typing, because the unknown code NEMA opens the list of pallets
            // while it is being entered.
            user.expect_pick_cancel("w_otvorene_paleteh");
            type(*w->dw_1, "sif_pal", x.typed);
        }
        // The question mark calls up the list of crate kinds, and the scripted user answers it
        // with GPL.
        user.expect_pick("w_amb_raspodelah", "GPL");
        type(*w->dw_1, "sif_amb", "?");
        user.verify();
        EXPECT_EQ(w->dw_1->dv().get_item_string(1, "sif_amb"), "GPL");
        EXPECT_FALSE(w->cb_ok->enabled()) << "a crate kind alone does not make the row savable";
        EXPECT_EQ(w->no_pallet_note->get_text(), "Paleta nije izabrana!");
        user.expect_message("Paleta nije izabrana!");
        // The handler is called directly because the button is disabled at this point; this shows
        // that the handler itself refuses the save and gives the reason.
        w->cb_ok_clicked();
        user.verify();
        EXPECT_EQ(allocations(), "A:GPL:30.00 B:GDR:14.00");
        EXPECT_TRUE(reported.empty());

        // with a pallet the row saves, 0 crates included: all of the kind's crates are on pallets
        type(*w->dw_1, "sif_pal", "B");
        EXPECT_TRUE(w->cb_ok->enabled());
        EXPECT_EQ(w->no_pallet_note->get_text(), "");
        w->cb_ok->press();
        settle();
        EXPECT_TRUE(reported.empty());
        // 30 GPL were brought back and 30 lie on A, so 0 are left to offer, and that 0 is stored
        // as it is.
        EXPECT_EQ(allocations(), "A:GPL:30.00 B:GDR:14.00 B:GPL:0.00");
        EXPECT_EQ(dw_pal.dv().row_count(), 3) << "the save shows the row in the line's panel";
        w->cb_cancel->press();
        settle();
        // Only the row just saved has a count of 0, so this takes the line back to its two
        // allocations for the next pass.
        seen("DELETE FROM otkupm1_palete WHERE otkupm1_auto_id = 7101 AND kol_amb = 0");
        // The row was deleted by SQL and not through the panel, so the panel is read again before
        // the next form is opened on it.
        dw_pal.retrieve({value(line_key)});
    }
}

TEST_F(allocation_guard, a_negative_answer_of_the_crate_list_is_refused_like_a_typed_count) {
    scripted_user user;
    w_otkupm1_palete_d* w = open_form();
    ASSERT_NE(w, nullptr);
    type(*w->dw_1, "sif_pal", "B");
    // GDR: 12 brought back, 14 on pallets
    user.expect_pick("w_amb_raspodelah", "GDR").expect_message("Količina ambalaže ne može biti 0 ili manja!");
    // The list's answer for GDR is 12 - 14 = -2. Both the pick and the message had to be queued
    // beforehand, since this one entry sets off the two of them.
    type(*w->dw_1, "sif_amb", "?");
    user.verify();
    const data_view& v = w->dw_1->dv();
    EXPECT_TRUE(v.get_item(1, "sif_amb").is_null()) << "neither the kind nor its count is taken";
    EXPECT_TRUE(v.get_item(1, "kol_amb").is_null());
    w->cb_cancel->press();
    settle();
    // The form was left without a save, so the stored allocations are the ones from SetUp.
    EXPECT_EQ(allocations(), "A:GPL:30.00 B:GDR:14.00");
}

TEST_F(allocation_guard, pallet_codes_are_trimmed_where_they_are_typed_and_a_blank_one_is_refused) {
    // Stored before the form opens, so that the code typed later with blanks around it has
    // something to collide with.
    pallet("PA");
    commit();
    scripted_user user;
    w_azur* list = open_as_sheet<w_azur>("w_paleta_sif");
    ASSERT_NE(list, nullptr);
    list->cb_dodaj->press();
    settle();
    auto* f = dynamic_cast<w_azur1*>(win::w_azur1.data());
    ASSERT_NE(f, nullptr);
    // This form was opened by the list's button and not by open_as_sheet, so the test adds it to
    // the opened windows itself.
    opened.push_back(f);
    // The new row comes with a code already filled in. It is kept because a refused entry must
    // leave it in place, and because the query at the end has to leave it out.
    const std::string proposed = f->dw_1->dv().get_item_string(1, "sif_pal");
    for (const char* blank : {"   ", ""}) {
        SCOPED_TRACE(std::string("'") + blank + "'");
        user.expect_message("Šifra palete ne može biti prazna!");
        type(*f->dw_1, "sif_pal", blank);
        user.verify();
        EXPECT_EQ(f->dw_1->dv().get_item_string(1, "sif_pal"), proposed);
    }
    user.expect_message("Šifra već postoji!");
    // Without the trimming, " PA " would differ from the stored PA and the duplicate would go
    // unnoticed.
    type(*f->dw_1, "sif_pal", " PA ");
    user.verify();
    // No message is queued for this entry: the code is new, and the blanks are removed without a
    // word.
    type(*f->dw_1, "sif_pal", "  PB ");
    EXPECT_EQ(f->dw_1->dv().get_item_string(1, "sif_pal"), "PB");
    f->cb_ok->press();
    settle();
    EXPECT_TRUE(reported.empty());
    // The pattern also matches codes stored with blanks around them, and the brackets make such
    // blanks visible: an untrimmed code would read "[  PB ]".
    EXPECT_EQ(seen("SELECT string_agg('[' || sif_pal || ']', ' ' ORDER BY sif_pal) FROM paleta_sif"
                   " WHERE sif_pal LIKE '%P%' AND sif_pal <> " + sqlca().quote_literal(proposed)),
              "[PA] [PB]");
}

}  // namespace
}  // namespace otkup::testing::pallets
