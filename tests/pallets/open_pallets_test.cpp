// The open-pallet list: which pallets it offers a line's goods, opening a new pallet (proposed,
// typed, twice, too long), and closing a pallet after its pallet list was printed.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "fixture.h"
#include "pallets/w_otvorene_paleteh.h"
#include "shell/checks.h"

namespace otkup::testing::pallets {
namespace {

// The list is worked while check_otvorene_palete is still waiting for its answer, so a test cannot
// drive it after the call. It hands its steps over beforehand as a callback, and run() returns the
// code the check answered with.
class open_pallets : public pallet_test {
protected:
    // What the user does in the list once it is open; the list is left afterwards if still open.
    static std::function<void(window&)> list(std::function<void(w_otvorene_paleteh&)> drive) {
        // `drive` is captured by copy because the returned function is called later, when the
        // parameter of list() no longer exists.
        return [drive](window& w) {
            auto* l = dynamic_cast<w_otvorene_paleteh*>(&w);
            // A fatal assertion only returns from this lambda, which is enough to keep `drive`
            // from being called on a null pointer.
            ASSERT_NE(l, nullptr);
            drive(*l);
            // Choosing a pallet can close the list by itself, so it is left only when still open.
            // A list that stayed open would keep the waiting call from returning.
            if (!l->is_closed()) l->leave();
        };
    }
    // Opens the list as the allocation form's pallet check does, with the user working it.
    // `then` queues what the user meets inside the list.
    std::string run(scripted_user& user, const std::string& goods, std::function<void(w_otvorene_paleteh&)> drive,
                    std::function<void(scripted_user&)> then = {}) {
        // The window is queued before whatever `then` adds, in the order the user meets them:
        // first the list, then the questions, prints and messages that come up inside it.
        user.expect_window("w_otvorene_paleteh", list(std::move(drive)));
        if (then) then(user);
        return ask(goods);
    }
    // PR01 is the unit the pallets are opened for, and it begins the codes the list proposes, as
    // in "PR01-".
    static std::string ask(const std::string& goods) { return check_otvorene_palete("?", goods, "PR01"); }
    // Returns the stored codes in the order the list shows them, so comparing with a vector checks
    // the order as well as the content.
    static std::vector<std::string> codes(const w_otvorene_paleteh& l) {
        std::vector<std::string> out;
        const data_view& v = l.dw_browse->dv();
        for (long r = 1; r <= v.row_count(); ++r) out.push_back(v.get_item_string(r, "sif_pal"));
        return out;
    }
    // Counts through another session, so a pallet is counted only once it is committed. The code
    // is quoted because it goes into the text of the statement and may hold blanks or letters
    // typed by hand.
    long pallets_named(const std::string& code) {
        return std::stol(seen("SELECT count(*) FROM paleta_sif WHERE sif_pal = " + sqlca().quote_literal(code)));
    }
};

// Covers both ways a pallet gets its goods, from its allocations (G1, G2) and from the register
// alone (R1). C1 has an allocation of matching goods but is closed, so it must never be offered.
TEST_F(open_pallets, offers_open_pallets_of_the_goods_and_empty_ones) {
    pallet("E1");                  // open, no crates
    pallet("G1");                  // open, raspberries on it
    pallet("G2");                  // open, blackberries on it
    pallet("C1", 1);               // closed
    pallet("R1", 0, "100001");     // open, goods set in the register, no crates yet
    allocation(901, "G1", "10");
    allocation(902, "G2", "5", "0", "K00004", "2024-07-09", "100003");
    allocation(903, "C1", "5");
    commit();
    struct c {
        const char* goods;
        std::vector<std::string> offered;
    };
    // The empty pallet E1 suits any of the three questions. Goods 100001 add G1 and R1, goods
    // 100003 add G2, and a line without goods gets E1 alone.
    for (const c& x : {c{"100001", {"E1", "G1", "R1"}}, c{"100003", {"E1", "G2"}}, c{"", {"E1"}}}) {
        SCOPED_TRACE(x.goods);
        scripted_user user;
        std::string answer = run(user, x.goods, [&](w_otvorene_paleteh& l) {
            EXPECT_EQ(codes(l), x.offered);
            EXPECT_TRUE(l.choose_value(x.offered.back()));
        });
        // The last pallet offered is chosen, and the check must answer with that code. For 100001
        // this is R1 and not the first row, so an answer that ignored the choice would show.
        EXPECT_EQ(answer, x.offered.back());
    }
    // the box: an empty pallet is "Prazna" on pale yellow, one with crates shows them on cyan
    scripted_user user;
    // Goods 100001 are asked for again, so rows 1, 2 and 3 are E1, G1 and R1, as in the first case
    // above.
    run(user, "100001", [](w_otvorene_paleteh& l) {
        const data_view& v = l.dw_browse->dv();
        EXPECT_EQ(v.get_item_string(1, "opis"), "Prazna");
        EXPECT_EQ(v.get_item_string(1, "stanje"), "Otvorena");
        EXPECT_EQ(*v.def().row_background(row_ctx(v, 1)), (report::rgb{255, 253, 187}));
        EXPECT_EQ(v.display_text(2, "otvorene_palete_kol_amb"), "10");
        EXPECT_EQ(*v.def().row_background(row_ctx(v, 2)), (report::rgb{168, 244, 255}));
        // R1 has no crates yet, but its goods are set in the register, so the box shows their name
        // and not "Prazna".
        EXPECT_EQ(v.get_item_string(3, "opis"), "Malina Vilamet I klasa");
    });
}

TEST_F(open_pallets, a_new_pallet_is_proposed_for_the_unit_confirmed_and_committed) {
    scripted_user user;
    std::string proposed;
    std::string answer = run(user, "100001", [&](w_otvorene_paleteh& l) {
        EXPECT_TRUE(codes(l).empty());
        l.cb_dodaj_paletu->press();
        proposed = l.em_nova_paleta->get_text();
        // Only the beginning is compared, since the number after the dash comes from a database
        // sequence and is not fixed for the test.
        EXPECT_EQ(proposed.rfind("PR01-", 0), 0u) << proposed;
        EXPECT_EQ(pallets_named(proposed), 0) << "a proposal stores nothing";
        // Confirming is the step that stores the pallet and reads the list again, so the new code
        // can be chosen without reopening the window.
        l.cb_potvrdi->press();
        EXPECT_EQ(codes(l), std::vector<std::string>{proposed});
        EXPECT_EQ(l.dw_browse->dv().get_item_string(1, "opis"), "Prazna");
        EXPECT_TRUE(l.choose_value(proposed));
    });
    EXPECT_EQ(answer, proposed);
    // In PostgreSQL joining text with || gives null as soon as one part is null. The expected
    // "0/0//" therefore also shows that naz_pal was stored as an empty text and not left null.
    EXPECT_EQ(seen("SELECT zatvorena || '/' || mix || '/' || naz_pal || '/' FROM paleta_sif WHERE sif_pal = '" +
                   proposed + "'"),
              "0/0//")
        << "committed: another session sees it";
    EXPECT_TRUE(reported.empty());
}

// Puts the other workstation's whole insert between this one's proposal and its confirmation. The
// proposal has already drawn its number from the sequence, so the other session gets a different
// one although nothing is stored yet.
TEST_F(open_pallets, two_workstations_opening_pallets_at_once_get_two_pallets) {
    scripted_user user;
    std::string mine, theirs;
    run(user, "", [&](w_otvorene_paleteh& l) {
        l.cb_dodaj_paletu->press();
        mine = l.em_nova_paleta->get_text();
        // the other workstation proposes and confirms in the meantime
        theirs = admin_exec(db_name(), "INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena)"
                                       " SELECT create_sif_pal('PR01'), '', 0 RETURNING sif_pal");
        l.cb_potvrdi->press();
        // The list read after confirming shows the other workstation's committed pallet too, which
        // is why two codes are expected.
        EXPECT_EQ(codes(l).size(), 2u);
    });
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(pallets_named(mine), 1);
    EXPECT_EQ(pallets_named(theirs), 1);
    EXPECT_TRUE(reported.empty());
}

// The cases run one after another against the same database, and a pallet stored by one is still
// there for the next. A new case therefore needs a code of its own, unless it is meant to meet an
// existing pallet.
TEST_F(open_pallets, confirming_reports_a_code_that_exists_or_does_not_fit_and_stores_nothing_then) {
    pallet("DUPL");
    commit();
    struct c {
        const char* name;
        std::string typed;
        const char* message;   // shown to the user
        bool db_error;         // reported by the transaction
        long stored;           // pallets with the code afterwards
        std::string code = {};  // the code stored, when it is not the typed text
    };
    // The too long code has 15 characters, one more than PR01-999999999, the longest the database
    // hands out. It is refused by the database and so shows up as a reported error, while a blank
    // or repeated code is answered with a message. For DUPL the count of 1 is the pallet made
    // above.
    const c cases[] = {
        {"typed by hand", "RUČNA 1", nullptr, false, 1},
        {"blanks only are no code", "   ", "Šifra palete ne može biti prazna!", false, 0},
        {"blanks around a code are not part of it", " PX  ", nullptr, false, 1, "PX"},
        {"a code of another pallet", "DUPL", "Šifra već postoji!", false, 1},
        {"longer than a pallet code", "PR01-0000000001", nullptr, true, 0},
        {"empty field", "", nullptr, false, 0},
    };
    for (const c& x : cases) {
        SCOPED_TRACE(x.name);
        // `reported` collects errors across the whole test, so it is emptied for each case.
        // Otherwise an error of an earlier case would count for the later ones.
        reported.clear();
        scripted_user user;
        run(
            user, "",
            [&](w_otvorene_paleteh& l) {
                // The text is put straight into the field without asking for a proposal first, so
                // confirming has to work on whatever the field holds.
                l.em_nova_paleta->set_text(x.typed);
                l.cb_potvrdi->press();
            },
            [&](scripted_user& u) {
                if (x.message) u.expect_message(x.message);
            });
        // Checked inside the loop, so a message that did not appear is reported under the name of
        // its own case.
        user.verify();
        // Compared both ways: an expected error that is missing fails, and so does an error in a
        // case that should have none.
        EXPECT_EQ(!reported.empty(), x.db_error);
        if (!x.typed.empty()) {
            // The code looked up is the typed text unless the case names another one. For " PX  "
            // that is "PX", expected once, while the check below finds nothing under the text with
            // its blanks.
            EXPECT_EQ(pallets_named(x.code.empty() ? x.typed : x.code), x.stored);
        }
        if (!x.code.empty()) {
            EXPECT_EQ(pallets_named(x.typed), 0) << "never stored with its blanks";
        }
    }
    // the second "Potvrdi" of the same code names a pallet that exists
    scripted_user user;
    // One message is queued for two presses: the first "Potvrdi" stores the pallet without a word,
    // and only the second finds it there.
    run(
        user, "",
        [&](w_otvorene_paleteh& l) {
            l.em_nova_paleta->set_text("DVA PUTA");
            l.cb_potvrdi->press();
            l.cb_potvrdi->press();
            EXPECT_EQ(l.em_nova_paleta->get_text(), "DVA PUTA") << "the field keeps its text";
        },
        [](scripted_user& u) { u.expect_message("Šifra već postoji!"); });
    EXPECT_EQ(pallets_named("DVA PUTA"), 1);
}

TEST_F(open_pallets, a_pallet_opened_over_a_dropped_connection_is_reported_and_not_there) {
    pallet("PL1");
    commit();
    scripted_user user;
    run(user, "", [&](w_otvorene_paleteh& l) {
        // Ends this program's own database session from outside, through a connection to another
        // database. The process id comes from the libpq connection, so exactly that session is
        // hit, and the confirmation below is the first thing to run into the loss.
        admin_exec("postgres", "SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(sqlca().handle())) + ")");
        l.em_nova_paleta->set_text("NOVA");
        l.cb_potvrdi->press();
        EXPECT_FALSE(reported.empty()) << "the user is told";
        // PL1 was committed before the connection was lost, so it is still listed. NOVA is missing
        // because its insert never reached a commit.
        EXPECT_EQ(codes(l), std::vector<std::string>{"PL1"}) << "the list is read again over a new connection";
    });
    EXPECT_EQ(pallets_named("NOVA"), 0);
}

// Follows one closing from the question through the print to the committed state. PL1 carries two
// allocations of K00004 and one of K00001, so the print must add up within a producer as well as
// over the pallet.
TEST_F(open_pallets, closing_prints_the_pallet_list_and_closes_the_pallet) {
    pallet("PL1", 0, nullptr, 0, "24.5");
    pallet("PL2");
    // two allocations of one producer and one of another, with their net weights
    allocation(911, "PL1", "30", "78.75", "K00004");
    allocation(912, "PL1", "10", "26.25", "K00004");
    allocation(913, "PL1", "12", "31.50", "K00001");
    commit();
    // The pallet was made without goods, so this value was set by the database from the
    // allocations. The list needs it to offer PL1 for goods 100001.
    EXPECT_EQ(seen("SELECT roba FROM paleta_sif WHERE sif_pal = 'PL1'"), "100001") << "the pallet holds the goods";

    scripted_user user;
    auto then = [](scripted_user& u) {
        // The answer 1 stands for yes, and the print is expected after the question, as closing
        // runs in that order.
        u.expect_question("Štampati paletnu listu i zatvoriti paletu broj: PL1", 1).expect_print("d_paletna_lista_print", 1);
    };
    run(user, "100001", [&](w_otvorene_paleteh& l) {
        // PL2 is offered as well because it is empty. It must still be there after PL1 is closed,
        // which shows that only the current row's pallet is touched.
        ASSERT_EQ(codes(l), (std::vector<std::string>{"PL1", "PL2"}));
        l.dw_browse->set_row(1);
        l.cb_zatvori->press();
        EXPECT_EQ(codes(l), std::vector<std::string>{"PL2"}) << "a closed pallet leaves the list";
        EXPECT_EQ(red, 1);

        std::vector<report::page> pages = report::lay_out(l.dw_2->dv());
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(texts_of(pages, "rob_sif_roba_naziv"), std::vector<std::string>{"Malina Vilamet I klasa"});
        EXPECT_EQ(texts_of(pages, "naziv_dole"), std::vector<std::string>{"Malina Vilamet I klasa"});
        EXPECT_EQ(texts_of(pages, "sif_pal_dole"), std::vector<std::string>{"PL1"});
        // 30 + 10 + 12 = 52 crates, and the weights give 78.75 + 26.25 + 31.50 = 136.5. The
        // producers' part below repeats both totals, there with two decimals as "136,50".
        EXPECT_EQ(texts_of(pages, "sum_kol_amb"), std::vector<std::string>{"52"});
        EXPECT_EQ(texts_of(pages, "sum_pal_kol"), std::vector<std::string>{"136,5"});
        EXPECT_EQ(texts_of(pages, "paleta_sif_tezina"), std::vector<std::string>{"24,50"});
        // the producers, one line each with their sums, and the totals
        EXPECT_EQ(texts_of(pages, "komitent"), (std::vector<std::string>{"K00001", "K00004"}));
        // K00001 has 31.50 from one allocation, K00004 has 78.75 + 26.25 = 105.00 from two. The
        // crates on the next line go the same way: 12, and 30 + 10 = 40.
        EXPECT_EQ(texts_of(pages, "neto"), (std::vector<std::string>{"31,50", "105,00"}));
        EXPECT_EQ(texts_of(pages, "u_amb"), (std::vector<std::string>{"12", "40"}));
        EXPECT_EQ(texts_of(pages, "adresa"), (std::vector<std::string>{"Brekovo bb, Arilje", "Šljivovica bb, Čajetina"}));
        EXPECT_EQ(texts_of(pages, "sum_neto"), std::vector<std::string>{"136,50"});
        EXPECT_EQ(texts_of(pages, "sum_u_amb"), std::vector<std::string>{"52"});
        EXPECT_EQ(texts_of(pages, "paleta"), std::vector<std::string>{"PL1"});
        EXPECT_TRUE(has_text(pages, "Proizvod"));
        EXPECT_TRUE(has_text(pages, "Težina palete:"));
    }, then);
    EXPECT_EQ(seen("SELECT zatvorena FROM paleta_sif WHERE sif_pal = 'PL1'"), "1") << "committed";
    EXPECT_TRUE(reported.empty());
}

TEST_F(open_pallets, closing_without_yes_or_without_a_pallet_changes_nothing) {
    pallet("PL1");
    commit();
    {
        scripted_user user;
        run(
            user, "",
            [&](w_otvorene_paleteh& l) {
                // The question is answered with 0, which is not yes. No print is queued, and the
                // pallet has to stay in the list and open in the database.
                l.cb_zatvori->press();
                EXPECT_EQ(codes(l), std::vector<std::string>{"PL1"});
            },
            [](scripted_user& u) { u.expect_question("Štampati paletnu listu i zatvoriti paletu broj: PL1", 0); });
    }
    EXPECT_EQ(seen("SELECT zatvorena FROM paleta_sif WHERE sif_pal = 'PL1'"), "0");
    {
        // an empty list: no question, nothing printed or closed
        scripted_user user;
        run(user, "100001", [&](w_otvorene_paleteh& l) {
            // PL1 is empty and would be offered for these goods, so the rows are removed by hand
            // to leave the list without a current pallet.
            l.dw_browse->dv().reset();
            l.cb_zatvori->press();
        });
    }
    EXPECT_EQ(seen("SELECT zatvorena FROM paleta_sif WHERE sif_pal = 'PL1'"), "0");
}

// The pallet disappears after the list was read, so the row is still on the screen when closing
// starts. The loss shows only when the pallet is to be closed, after the question and the print,
// hence the message at the end.
TEST_F(open_pallets, closing_a_pallet_another_workstation_deleted_says_it_was_not_closed) {
    pallet("PL1");
    commit();
    scripted_user user;
    run(
        user, "",
        [&](w_otvorene_paleteh& l) {
            admin_exec(db_name(), "DELETE FROM paleta_sif WHERE sif_pal = 'PL1'");
            l.cb_zatvori->press();
            // The list is read again even though the closing failed, so the deleted pallet does
            // not stay on the screen.
            EXPECT_TRUE(codes(l).empty());
        },
        [](scripted_user& u) {
            u.expect_question("Štampati paletnu listu i zatvoriti paletu broj: PL1", 1)
                .expect_print("d_paletna_lista_print", 1)
                .expect_message("Paleta PL1 nije zatvorena!");
        });
}

}  // namespace
}  // namespace otkup::testing::pallets
