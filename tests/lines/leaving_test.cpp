// The line form counts what its child forms stored, not what its panels last showed: a child's
// "Snimi" shows in the line at once, and the line's "Snimi" and "Izlaz" read the panels again.
#include "line_fixture.h"

#include "host/ui/controls/controls.h"
#include "host/ancestors/w_azur1.h"
#include "support/crate_invariants.h"

namespace otkup::testing {
namespace {

class line_leaving : public line_form_db_test {};

// Follows one new line through two refused exits and one accepted save. The crate form is left
// open throughout, so the line has to learn of the ten crates from what is stored and not from
// that form closing.
TEST_F(line_leaving, the_lines_save_counts_the_crates_a_crate_form_still_open_has_stored) {
    long doc = make_doc({});
    document_controls d(doc);
    scripted_user user;
    window_ref w = d.open_new();
    ASSERT_TRUE(w);
    auto* f = static_cast<w_otkupm1_d*>(w.data());
    // The form already holds a key for a line that is not in the table yet. Crate movements and
    // allocations are stored under this key first, which is why the checks below can count them
    // while the line itself is still absent.
    const long id = f->otkupm1_auto_id;
    type(*f, "roba", "100001");
    type(*f, "bruto", "40");
    f->cb_amb_plus->press();
    settle();
    ASSERT_EQ(f->open_children().size(), 1u);
    window_ref crate = f->open_children().front().data();
    auto* c = dynamic_cast<host::w_azur1*>(crate.data());
    ASSERT_NE(c, nullptr);
    type(*c->dw_1, "sif_amb", "GPL");
    type(*c->dw_1, "razduzenje", "10");
    c->cb_ok->press();
    settle();
    // count_of reads through another session, so 1 means the movement is committed and not merely
    // pending in the form's transaction.
    EXPECT_EQ(count_of("amb_promet", id), 1);
    EXPECT_EQ(f->dw_amb->dv().row_count(), 1) << "the crate form's save shows in the line";
    ASSERT_TRUE(is_open(crate));

    // Both ways out have to be refused alike: 10 crates are brought back and none is on a pallet,
    // so 10 remain unallocated. The two passes share one form, so the first refusal must leave it
    // usable for the second.
    for (button* b : {f->cb_ok, f->cb_cancel}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // The expected message is registered before the press and checked by verify() after
        // settle(), once the queued work has run.
        user.expect_message("Nije uradjena sva raspodela po paletama!");
        b->press();
        settle();
        user.verify();
        EXPECT_TRUE(is_open(w));
        EXPECT_EQ(f->em_nerasporedjeno->get_text(), "10");
        EXPECT_EQ(f->dw_1->dv().get_item_number(1, "kolicina"), decimal(34)) << "40 less 10 crates of 0,6 kg";
        EXPECT_EQ(seen("SELECT count(*) FROM otkupm1 WHERE auto_id = " + std::to_string(id)), "0");
    }

    // the allocation form put the ten crates on a pallet meanwhile
    add_rows(doc, id, {}, {{"PR01-000001", "GPL", "10"}});
    // Nothing tells the form about the new allocation, so this press succeeds only if it reads the
    // panels again and finds 10 less 10 unallocated.
    f->cb_ok->press();
    settle();
    EXPECT_FALSE(is_open(w));
    EXPECT_FALSE(is_open(crate));
    EXPECT_EQ(seen("SELECT kolicina::text FROM otkupm1 WHERE auto_id = " + std::to_string(id)), "34.000");
    // The allocation went in with weight 0. All ten crates are on one pallet, so it ends with the
    // whole net weight: 34 / 10 * 10.
    EXPECT_EQ(seen("SELECT kolicina::text FROM otkupm1_palete WHERE otkupm1_auto_id = " + std::to_string(id)), "34.00");
    EXPECT_EQ(crate_pallet_breaches(db_name(), {id}), std::vector<std::string>{});
}

TEST_F(line_leaving, izlaz_after_a_refused_save_leaves_without_saving_again) {
    // A save can be refused in two ways: an insert meets a key that is already taken, or an update
    // meets a row that has changed since it was read.
    for (bool new_line : {true, false}) {
        SCOPED_TRACE(new_line ? "a new line" : "an existing line");
        long doc = make_doc({});
        document_controls d(doc);
        scripted_user user;
        long id = 0;
        window_ref w;
        std::string refusal;
        if (new_line) {
            w = d.open_new();
            ASSERT_TRUE(w);
            id = static_cast<w_otkupm1_d*>(w.data())->otkupm1_auto_id;
            // Ten crates back and ten on a pallet leave nothing unallocated, so the save gets past
            // the distribution message and reaches the database.
            add_rows(doc, id, {{"GPL", "10"}}, {{"PR01-000001", "GPL", "10"}});
            type(*static_cast<w_otkupm1_d*>(w.data()), "roba", "100001");
            // another session took the line's key meanwhile: the insert is refused
            seen("INSERT INTO otkupm1 (auto_id, dokument, vrsta, godina, roba) VALUES (" + std::to_string(id) + ", '" +
                 docs_[doc] + "', '600', 2024, '100002')");
            refusal = "otkupm1";
        } else {
            id = make_line(doc, {.bruto = "20", .kolicina = "14", .crates = {{"GPL", "10"}},
                                 .allocations = {{"PR01-000001", "GPL", "10", "14.00"}}});
            // The grid was filled when d was constructed, before this line existed. Without a
            // second retrieve open_line would not find it.
            d.lines.retrieve({value(static_cast<long long>(doc))});
            w = d.open_line(id);
            ASSERT_TRUE(w);
            // another workstation changed the line meanwhile
            seen("UPDATE otkupm1 SET ostalo_tara = 0.5, kolicina = 13.5 WHERE auto_id = " + std::to_string(id));
            refusal = "Podatak koji se menja je u međuvremenu obrisan ili promenjen";
        }
        auto* f = static_cast<w_otkupm1_d*>(w.data());
        // The snapshot is taken after the other session's write, so the later comparison shows
        // that neither button overwrote that session's row.
        const std::string stored = seen("SELECT coalesce(row(o.*)::text, '') FROM otkupm1 o WHERE auto_id = " +
                                        std::to_string(id));
        type(*f, "bruto", "30");
        reported.clear();
        ASSERT_TRUE(f->cb_ok->isEnabled());
        f->cb_ok->press();
        settle();
        user.verify();
        ASSERT_EQ(reported.size(), 1u) << "the refusal is told";
        EXPECT_NE(reported[0].find(refusal), std::string::npos) << reported[0];
        ASSERT_TRUE(is_open(w)) << "the refusal is shown on the line";

        reported.clear();
        f->cb_cancel->press();  // no second try, no second message
        settle();
        user.verify();
        EXPECT_TRUE(reported.empty()) << reported.front();
        EXPECT_FALSE(is_open(w));
        EXPECT_EQ(seen("SELECT coalesce(row(o.*)::text, '') FROM otkupm1 o WHERE auto_id = " + std::to_string(id)),
                  stored);
        if (new_line) {
            EXPECT_EQ(count_of("amb_promet", id), 0) << "discarded with the line";
            EXPECT_EQ(count_of("otkupm1_palete", id), 0);
        } else {
            // 13.5 kg over 10 crates, all on one pallet, gives 13.50: neither the 14.00 stored at
            // first nor a weight derived from the typed 30.
            EXPECT_EQ(seen("SELECT kolicina::text FROM otkupm1_palete WHERE otkupm1_auto_id = " + std::to_string(id)),
                      "13.50")
                << "the weights follow the stored line";
        }
    }
}

TEST_F(line_leaving, the_invariant_check_names_each_kind_of_breach) {
    long doc = make_doc({});
    // The net weight is 14 kg over 10 crates, or 1.4 kg each. Six crates at 8.40 are right, three
    // should weigh 4.20 but are stored with 5, and 6 + 3 leaves one crate off the pallets.
    long line = make_line(doc, {.bruto = "20", .kolicina = "14", .crates = {{"GPL", "10"}},
                                .allocations = {{"PR01-000001", "GPL", "6", "8.40"}, {"PR01-000002", "GPL", "3", "5"}}});
    add_rows(doc, 999001, {{"GPL", "2"}}, {{"PR01-000001", "GPL", "2"}});  // a line never stored
    const std::vector<std::string> found = crate_pallet_breaches(db_name(), {line, 999001});
    // ASSERT, because the checks below index the list up to found[3].
    ASSERT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
    EXPECT_NE(found[0].find("weighs 5.00, the stored line gives 4.20"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("of line 999001 without its line"), std::string::npos) << found[1];
    EXPECT_NE(found[2].find("crate movement"), std::string::npos) << found[2];
    EXPECT_NE(found[3].find(": 9.00 crates on pallets of 10.00 brought back"), std::string::npos) << found[3];
    // With false as the last argument the 9 of 10 crates are no longer reported, and the orphan
    // rows are left out because their key is not passed.
    EXPECT_EQ(crate_pallet_breaches(db_name(), {line}, false).size(), 1u) << "only the weight, the line not left";
}

}  // namespace
}  // namespace otkup::testing
