// A purchase line's crates on pallets: the crate pick list of the line, the allocation form's
// three fields, saving and leaving, and the line form distributing its crates over two pallets.
#include <gtest/gtest.h>

#include "fixture.h"
#include "host/services/records.h"
#include "lines/w_otkupm1_d.h"
#include "pallets/w_amb_raspodelah.h"
#include "pallets/w_otkupm1_palete_d.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup::testing::pallets {
namespace {

// The definition carries columns but no select, so a control using it is never retrieved: SetUp
// inserts its single row by hand. Code under test that reads another column of the line needs that
// column added here.
std::shared_ptr<data_view_def> line_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_line_view";
    d->columns = {{.name = "auto_id", .type = col_type::integer}, {.name = "roba", .type = col_type::text}};
    return d;
}

// Line 7001 of document T/600 (partner K00004): 30 GPL crates brought back on one movement, 12
// GDR on another and 5 GDR handed out and none brought back; 20 GPL lie on pallet A already and
// 14 GDR, more than were brought back, on pallet B.
class allocation_world : public pallet_test {
protected:
    // The SQL texts in this fixture and in the tests below spell 7001 out instead of using this
    // constant, so a new key has to be changed in all of them together.
    static constexpr long line_key = 7001;
    void SetUp() override {
        pallet_test::SetUp();
        // The base SetUp clears pallets and allocations but not crate movements. Rows already in
        // the database for this key would add to the three inserted next and upset the row counts
        // and the sum.
        exec("DELETE FROM public.amb_promet WHERE otkupm1_auto_id = 7001");
        for (const char* sql : {
                 "INSERT INTO public.amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta,"
                 " otkupm1_auto_id) VALUES ('2024-07-09', 'K00004', 'GDR', 0, 12, 'T/600', '600', 7001),"
                 " ('2024-07-09', 'K00004', 'GPL', 0, 30, 'T/600', '600', 7001),"
                 " ('2024-07-10', 'K00001', 'GDR', 5, 0, 'T/600', '600', 7001)"})
            exec(sql);
        pallet("A");
        pallet("B");
        pallet("Z", 1);
        // The rest of a kind is what a movement brought back less what the line has on pallets.
        // These 20 GPL against 30 leave 10; the 14 GDR on the next line against 12 leave -2. That
        // call writes out the default arguments only to reach the last one, the crate kind.
        allocation(line_key, "A", "20");
        allocation(line_key, "B", "14", "0", "K00004", "2024-07-09", "100001", "GDR");
        allocation(8000, "B", "7");  // another line's crates on B
        commit();
        // The panel gets its view and transaction but no rows yet. A test that looks at its row
        // count retrieves it first, so that a later reading can be told from the starting state.
        dw_pal = std::make_unique<dw_control>(nullptr, "dw_pal");
        dw_pal->set_data_object("d_otkupm1_palete");
        dw_pal->set_transaction(sqlca());
        line = std::make_unique<dw_control>(nullptr, "dw_1");
        line->set_data_object(line_def());
        long r = line->dv().insert_row();
        line->dv().set_item(r, "auto_id", value(line_key));
        line->dv().set_item(r, "roba", value("100001"));
        line->set_row(r);
    }

    // The record holds plain pointers to controls this fixture owns. They stay valid for every
    // form opened with it because TearDown closes the forms before the fixture's members are
    // destroyed.
    stru_azur_otkup_amb record() const {
        stru_azur_otkup_amb s;
        s.dw = dw_pal.get();
        s.dw1 = line.get();
        s.izbor = 1;
        s.otkupm1_auto_id = line_key;
        s.m_nalog = "T/600";
        s.m_datum = date::from_ymd(2024, 7, 9);
        s.m_komitent = "K00004";
        s.m_vrsta = "600";
        s.m_roba = "100001";
        s.m_rj = "PR01";
        return s;
    }
    w_otkupm1_palete_d* open_form() {
        // The sheet is also entered in the list that TearDown closes. The check is an EXPECT
        // because a gtest ASSERT returns without a value and would not compile in a function that
        // returns a pointer.
        auto* w = open_as_sheet<w_otkupm1_palete_d>("w_otkupm1_palete_d", record());
        EXPECT_NE(w, nullptr);
        return w;
    }

    std::unique_ptr<dw_control> dw_pal;
    std::unique_ptr<dw_control> line;
};

// What the crate list answers when `drive` leaves it.
stru_azur_otkup_amb crate_answer(scripted_user& user, const stru_azur_otkup_amb& rec,
                                 std::function<void(w_amb_raspodelah&)> drive) {
    // The script must be registered before the modal open, which comes back only once the window
    // has closed; `drive` therefore runs inside that call and has to close the list itself, by
    // button or by closing the window.
    user.expect_window("w_amb_raspodelah", [drive](window& w) {
        auto* l = dynamic_cast<w_amb_raspodelah*>(&w);
        ASSERT_NE(l, nullptr);
        drive(*l);
    });
    EXPECT_TRUE(open_modal("w_amb_raspodelah", rec));
    // The answer travels back in the global message object. The pointer form of any_cast gives
    // null instead of throwing when something else is stored there, and the caller then gets an
    // empty record, whose fields fail the test's comparisons.
    auto* s = std::any_cast<stru_azur_otkup_amb>(&message.object_parm);
    return s ? *s : stru_azur_otkup_amb{};
}

using crate_list = allocation_world;

TEST_F(crate_list, shows_each_movement_with_the_crates_of_its_kind_not_yet_on_pallets) {
    scripted_user user;
    crate_answer(user, record(), [](w_amb_raspodelah& l) {
        const data_view& v = l.dw_browse->dv();
        ASSERT_EQ(v.row_count(), 3);
        // Each row subtracts the line's whole pallet count of its kind from its own returned
        // crates: 12 - 14 = -2, 30 - 20 = 10 and 0 - 14 = -14. The two GDR movements do not share
        // the 14; both are charged with it in full.
        struct row {
            const char* sif_amb;
            const char* razduzenje;
            const char* nerasporedjeno;
        };
        // by date, partner and movement: K00004's two of the 9th, then K00001's of the 10th
        const row expected[] = {{"GDR", "12", "-2"}, {"GPL", "30", "10"}, {"GDR", "0", "-14"}};
        // Data view rows count from 1 and the array from 0, hence the r - 1.
        for (long r = 1; r <= 3; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(v.get_item_string(r, "sif_amb"), expected[r - 1].sif_amb);
            EXPECT_EQ(v.display_text(r, "razduzenje"), expected[r - 1].razduzenje);
            EXPECT_EQ(v.display_text(r, "nerasporedjeno"), expected[r - 1].nerasporedjeno);
        }
        std::vector<report::page> pages = report::lay_out(const_cast<data_view&>(v));
        // The total simply adds the rows shown, -2 + 10 - 14 = -6, so the GDR on pallets weigh in
        // twice. Comparing with a one-element vector also checks that the total is printed once
        // over all pages.
        EXPECT_EQ(texts_of(pages, "sum_nerasporedjeno"), std::vector<std::string>{"-6"});
        l.cb_izlaz->press();
    });
    user.verify();
}

TEST_F(crate_list, answers_the_current_row_or_the_first_and_nothing_without_movements) {
    struct c {
        const char* name;
        long row;  // 0: left right after opening
        const char* sif_amb;
        decimal kol_amb;
    };
    // A negative rest is handed back as it is, neither raised to zero nor refused. With row 0 the
    // list is left untouched, which must give the same answer as standing on row 1.
    for (const c& x : {c{"first row after opening", 0, "GDR", -2}, c{"a row moved to", 2, "GPL", 10},
                       c{"handed out, none brought back", 3, "GDR", -14}}) {
        SCOPED_TRACE(x.name);
        scripted_user user;
        stru_azur_otkup_amb answer = crate_answer(user, record(), [&](w_amb_raspodelah& l) {
            if (x.row) l.dw_browse->set_row(x.row);
            l.cb_izlaz->press();
        });
        EXPECT_EQ(answer.sif_amb, x.sif_amb);
        EXPECT_EQ(answer.kol_amb, x.kol_amb);
        EXPECT_EQ(answer.otkupm1_auto_id, line_key) << "the rest goes back as it came";
        EXPECT_EQ(answer.m_rj, "PR01");
        // Besides the record, the list leaves the chosen row number in `red` and the crate kind in
        // `arg`, two globals that outlive the window.
        EXPECT_EQ(red, x.row ? x.row : 1);
        EXPECT_EQ(arg, value(x.sif_amb));
    }
    {
        // closed another way (the title bar): the current row is answered all the same
        scripted_user user;
        stru_azur_otkup_amb answer = crate_answer(user, record(), [](w_amb_raspodelah& l) {
            l.dw_browse->set_row(2);
            l.close_window();
        });
        EXPECT_EQ(answer.sif_amb, "GPL");
    }
    stru_azur_otkup_amb none = record();
    none.otkupm1_auto_id = 4242;
    scripted_user user;
    stru_azur_otkup_amb answer = crate_answer(user, none, [](w_amb_raspodelah& l) { l.cb_izlaz->press(); });
    EXPECT_EQ(answer.sif_amb, "");
    EXPECT_EQ(answer.kol_amb, decimal(0));
    // The cases above left a nonzero row number in this global, so zero here shows that an empty
    // list overwrites it instead of leaving the old choice standing.
    EXPECT_EQ(red, 0);
}

using allocation_form = allocation_world;

TEST_F(allocation_form, opens_a_new_row_of_the_line) {
    scripted_user user;
    w_otkupm1_palete_d* w = open_form();
    ASSERT_NE(w, nullptr);
    const data_view& v = w->dw_1->dv();
    ASSERT_EQ(v.row_count(), 1);
    EXPECT_EQ(w->title(), " Nova stavka ");
    EXPECT_FALSE(w->cb_ok->enabled());
    EXPECT_EQ(v.get_item_string(1, "nalog"), "T/600");
    EXPECT_EQ(v.get_item_string(1, "vrsta"), "600");
    EXPECT_EQ(v.get_item_string(1, "komitent"), "K00004");
    EXPECT_EQ(v.get_item_string(1, "roba"), "100001");
    EXPECT_EQ(v.get_item(1, "datum"), value(*date::from_ymd(2024, 7, 9)));
    EXPECT_EQ(v.get_item(1, "otkupm1_auto_id").whole(), line_key);
    EXPECT_TRUE(v.get_item(1, "sif_pal").is_null());
}

TEST_F(allocation_form, the_pallet_is_an_open_one_with_its_crates_shown) {
    struct c {
        const char* name;
        const char* typed;
        const char* picked;  // the open-pallet list opens and answers this
        const char* sif_pal, *on_pallet;
    };
    // A null `picked` means the typed code is accepted without a list. Otherwise the code typed is
    // dropped for the one picked, so "Z" ends as "B". The counts are those of SetUp over all
    // lines: 21 on B, 20 on A.
    const c cases[] = {
        {"an open pallet", "B", nullptr, "B", "21"},
        {"blanks around an open pallet", " A ", nullptr, "A", "20"},
        {"a closed pallet", "Z", "B", "B", "21"},
        {"no pallet at all", "NEMA", "A", "A", "20"},
    };
    for (const c& x : cases) {
        SCOPED_TRACE(x.name);
        scripted_user user;
        if (x.picked) user.expect_pick("w_otvorene_paleteh", x.picked);
        w_otkupm1_palete_d* w = open_form();
        type(*w->dw_1, "sif_pal", x.typed);
        EXPECT_EQ(w->dw_1->dv().get_item_string(1, "sif_pal"), x.sif_pal);
        EXPECT_EQ(w->dw_1->dv().display_text(1, "sum_amb"), x.on_pallet);
        EXPECT_EQ(w->m_sif_pal, x.sif_pal);
        user.verify();
        w->close_window();
        settle();
    }
}

TEST_F(allocation_form, the_crate_kind_comes_from_the_line_and_a_count_above_zero_is_kept) {
    scripted_user user;
    w_otkupm1_palete_d* w = open_form();
    data_view& v = w->dw_1->dv();
    // Typing in this field opens the crate list at once, so the pick must be scripted first. The
    // typed text is ignored; both the kind and the proposed count, 30 - 20 = 10, come from the
    // chosen row.
    user.expect_pick("w_amb_raspodelah", "GPL");
    type(*w->dw_1, "sif_amb", "anything");
    EXPECT_EQ(v.get_item_string(1, "sif_amb"), "GPL");
    EXPECT_EQ(v.get_item_number(1, "kol_amb"), decimal(10));
    EXPECT_EQ(w->ret_stru.sif_amb, "GPL");
    user.verify();
    for (const char* refused : {"0", "-3", ""}) {
        SCOPED_TRACE(refused);
        user.expect_message("Količina ambalaže ne može biti 0 ili manja!");
        type(*w->dw_1, "kol_amb", refused);
        EXPECT_EQ(v.get_item_number(1, "kol_amb"), decimal(10)) << "the previous count stays";
        user.verify();
    }
    type(*w->dw_1, "kol_amb", "25");  // more than is left is taken as typed
    EXPECT_EQ(v.get_item_number(1, "kol_amb"), decimal(25));
}

TEST_F(allocation_form, saving_stores_the_allocation_and_leaving_rereads_the_lines_panel) {
    scripted_user user;
    dw_pal->retrieve({value(line_key)});
    ASSERT_EQ(dw_pal->dv().row_count(), 2);
    w_otkupm1_palete_d* w = open_form();
    type(*w->dw_1, "sif_pal", "B");
    user.expect_pick("w_amb_raspodelah", "GPL");
    type(*w->dw_1, "sif_amb", "?");
    EXPECT_TRUE(w->cb_ok->enabled());
    // Saving leaves the form open, and closing it is a separate press below. The stored row has
    // weight 0.00 and `dug` false, because here no line form is open to work out the crates' share
    // of the weight.
    w->cb_ok->press();
    settle();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(seen("SELECT nalog || '/' || vrsta || '/' || datum || '/' || komitent || '/' || roba || '/' || sif_amb"
                   " || '/' || kol_amb || '/' || kolicina || '/' || dug FROM otkupm1_palete"
                   " WHERE otkupm1_auto_id = 7001 AND sif_pal = 'B' AND sif_amb = 'GPL'"),
              "T/600/600/2024-07-09/K00004/100001/GPL/10.00/0.00/false");
    // The guarded reference is taken while the form still exists. Once it closes, `w` points to a
    // destroyed window and may not be used until it is assigned again; only the reference can tell
    // that the form is gone.
    window_ref gone(w);
    w->cb_cancel->press();
    settle();
    EXPECT_TRUE(gone.isNull()) << "closed and gone";
    EXPECT_EQ(dw_pal->dv().row_count(), 3) << "the panel shows the saved allocation";
    // left without saving: nothing stored, the panel read again all the same
    w = open_form();
    type(*w->dw_1, "sif_pal", "A");
    w->cb_cancel->press();
    settle();
    EXPECT_EQ(seen("SELECT count(*) FROM otkupm1_palete WHERE otkupm1_auto_id = 7001"), "3");
    EXPECT_EQ(dw_pal->dv().row_count(), 3);
}

// The line form over the demo's document 2/600 of the intake unit, which distributes its crates:
// its line 3 weighs 130 kg gross, 1 kg other tare and 40 plastic crates of 0,6 kg brought back.
class line_on_pallets : public pallet_test {
protected:
    void SetUp() override {
        pallet_test::SetUp();
        pallet("E1");
        pallet("E2");
        commit();
        header.set_data_object(header_view());
        header.set_transaction(sqlca());
        ASSERT_EQ(header.retrieve({value(2)}), 1);
        header.set_row(1);
        lines.set_data_object(lines_view());
        lines.set_transaction(sqlca());
        lines.retrieve({value("2")});
        lines.set_row(1);
    }
    static std::shared_ptr<data_view_def> header_view() {
        auto d = std::make_shared<data_view_def>();
        d->name = "test_header_view";
        d->select = "SELECT auto_id, dokument, vrsta, godina, datum, nalog, rj, komitent, u_pdv, status,"
                    " radi_se_raspored FROM otkupm WHERE auto_id = :id";
        d->arguments = {{"id", col_type::number}};
        for (auto [n, t] : std::initializer_list<std::pair<const char*, col_type>>{
                 {"auto_id", col_type::integer}, {"dokument", col_type::text}, {"vrsta", col_type::text},
                 {"godina", col_type::integer}, {"datum", col_type::date}, {"nalog", col_type::text},
                 {"rj", col_type::text}, {"komitent", col_type::text}, {"u_pdv", col_type::text},
                 {"status", col_type::integer}, {"radi_se_raspored", col_type::integer}})
            d->columns.push_back({.name = n, .type = t});
        return d;
    }
    static std::shared_ptr<data_view_def> lines_view() {
        auto d = std::make_shared<data_view_def>();
        d->name = "test_lines_view";
        d->select = "SELECT auto_id FROM otkupm1 WHERE dokument = :dok ORDER BY auto_id";
        d->arguments = {{"dok", col_type::text}};
        d->columns = {{.name = "auto_id", .type = col_type::integer, .key = true}};
        return d;
    }
    // The allocation form the pallet "+" opened: pallet, crate kind as the list proposes, count.
    void allocate(w_otkupm1_d& f, const char* sif_pal, const char* kol_amb, scripted_user& user) {
        f.azur_nerasporedjeno();  // the "+" gets the focus first
        f.cb_pal_plus->press();
        settle();
        auto* w = dynamic_cast<w_otkupm1_palete_d*>(win::w_azur1.data());
        ASSERT_NE(w, nullptr);
        // Registered so that TearDown still closes the form if a step below fails. After a normal
        // close the guarded entry is null or marked closed and is skipped.
        opened.push_back(w);
        type(*w->dw_1, "sif_pal", sif_pal);
        user.expect_pick("w_amb_raspodelah", "GPL");
        type(*w->dw_1, "sif_amb", "?");
        if (kol_amb) type(*w->dw_1, "kol_amb", kol_amb);
        w->cb_ok->press();
        settle();
        w->cb_cancel->press();
        settle();
        user.verify();
    }

    dw_control header{nullptr, "dw_1"};
    dw_control lines{nullptr, "dw_grid1"};
};

TEST_F(line_on_pallets, crates_over_two_pallets_get_their_share_of_the_net_weight) {
    scripted_user user;
    stru_azur s;
    s.dw = &lines;
    s.dw1 = &header;
    s.m_t = "2";
    window_ref into;
    ASSERT_EQ(f_izmeni(s, "auto_id", "w_otkupm1_d", into), 1);
    settle();
    auto* f = dynamic_cast<w_otkupm1_d*>(into.data());
    ASSERT_NE(f, nullptr);
    opened.push_back(f);
    EXPECT_EQ(f->em_nerasporedjeno->get_text(), "40");

    // The order matters: the second call gives no count and relies on the list proposing 40 - 30 =
    // 10, which holds only once the first allocation has been saved.
    allocate(*f, "E1", "30", user);
    allocate(*f, "E2", nullptr, user);  // the 10 crates left, as the crate list proposes them
    EXPECT_EQ(f->dw_pal->dv().row_count(), 2);

    // The net weight is 130 - 1 - 40 × 0,6 = 105 kg. Thirty crates take 30 × 2,625 = 78,75 kg and
    // ten take 26,25 kg, together the 105 again. The line form fills in these weights and sets
    // `dug`, since the allocation form alone stores neither.
    f->azur_nerasporedjeno();
    EXPECT_EQ(f->em_nerasporedjeno->get_text(), "0");
    // 105 kg net over 40 crates: 2,625 kg a crate
    EXPECT_EQ(seen("SELECT string_agg(sif_pal || ':' || kol_amb || ':' || kolicina || ':' || dug, ' ' ORDER BY sif_pal)"
                   " FROM otkupm1_palete WHERE otkupm1_auto_id = 3"),
              "E1:30.00:78.75:true E2:10.00:26.25:true");
    EXPECT_EQ(seen("SELECT string_agg(sif_pal || ':' || kol_amb || ':' || pal_kolicina, ' ' ORDER BY sif_pal)"
                   " FROM palete_kolicina"),
              "E1:30.00:78.75 E2:10.00:26.25");
    // Both pallets were made without goods, so the code found here came from the allocations.
    EXPECT_EQ(seen("SELECT string_agg(sif_pal || ':' || roba, ' ' ORDER BY sif_pal) FROM paleta_sif"),
              "E1:100001 E2:100001");

    // With no crates left, the same button that opened the form twice now answers with this
    // message.
    user.expect_message("Raspored je završen!");
    f->cb_pal_plus->press();
    settle();
}

}  // namespace
}  // namespace otkup::testing::pallets
