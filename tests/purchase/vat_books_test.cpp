// The VAT-book rows of a purchase calculation, checked against amounts worked out by hand:
// the lines row of each intake kind and book with ordinary, import and producer accounts, the
// cost, advance and customs rows, the k_pdvi rows, a second run, and a failing statement.
#include <gtest/gtest.h>

#include "host/db/transaction.h"
#include "purchase/vat_books.h"
#include "support/test_db.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;

namespace {

// The calculation of document V1 (all of it pending on sqlca, rolled back after each test):
//   lines     s_nab    s_pdv  deductible  rate  tariff
//             1000.00  200.00  yes        20    1
//              500.00    0.00  no          0    3   (t_koef 0.05)
//              300.00   31.00  no         10    2
//   services  100.00 + 20.00 VAT deductible; 50.00 without VAT, not deductible
// so Σs_nab 1800, Σs_pdv 231; u_vred_da 100, u_pdv_da 20, u_vred_ne 50, u_pdv_ne 0,
// u_vred_pdv_0 50, u_vred_da_pdv_ne0 100.
//   costs     4350 K00010 T-1   80.00 + 16.00 deductible
//             4354 K00001 T-2   40.00 + 10.00 not deductible (purchase from producers)
//   advances  K00004 (the calculation's partner) AV-1 200.00 + 40.00 deductible
//             K00001 (a cost partner, account 4354) AV-2 100.00 + 10.00 not deductible
//   customs   4361 (sub-kind 4) CAR-1 300.00 + 60.00; 4360 (sub-kind 3) CAR-2 70.00 without VAT
class vat_books : public db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        run("INSERT INTO tarife (t, naziv, stopa, pre_koef, t_koef) VALUES ('3', 'Test', 5, 0, 0.05)");
        run("INSERT INTO vp_kal (dokument, vrsta, godina, datum, nalog, vrsta_ulaza, konto, komitent, rn, dat_rn) "
            "VALUES ('V1', '600', 2024, '2024-07-10', 'V1/600', 1, '4350', 'K00004', 'R-1', '2024-07-11')");
        run("INSERT INTO vp_kal1 (dokument, vrsta, godina, s_nab, s_pdv, pdv_moze, stopa, t) VALUES "
            "('V1', '600', 2024, 1000, 200, true, 20, '1'), ('V1', '600', 2024, 500, 0, false, 0, '3'), "
            "('V1', '600', 2024, 300, 31, false, 10, '2')");
        run("INSERT INTO vp_kalu (dokument, vrsta, godina, vrednost, pdv, pdv_moze) VALUES "
            "('V1', '600', 2024, 100, 20, true), ('V1', '600', 2024, 50, 0, false)");
        run("INSERT INTO vp_kalk (dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze) VALUES "
            "('V1', '600', 2024, '4350', 'K00010', 'T-1', '2024-07-12', 80, 16, true), "
            "('V1', '600', 2024, '4354', 'K00001', 'T-2', '2024-07-12', 40, 10, false)");
        run("INSERT INTO vp_kalav (dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze) VALUES "
            "('V1', '600', 2024, '4350', 'K00004', 'AV-1', '2024-07-01', 200, 40, true), "
            "('V1', '600', 2024, '4350', 'K00001', 'AV-2', '2024-07-02', 100, 10, false)");
        run("INSERT INTO vp_kal_car (dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze) VALUES "
            "('V1', '600', 2024, '4361', 'K00010', 'CAR-1', '2024-07-03', 300, 60, true), "
            "('V1', '600', 2024, '4360', 'K00010', 'CAR-2', '2024-07-04', 70, 0, true)");
    }
    void TearDown() override {
        db_test::TearDown();
        admin_exec(db_name(), "DELETE FROM vp_kal WHERE dokument = 'V1'; DELETE FROM tarife WHERE t = '3';"
                              " DELETE FROM k_pdvu; DELETE FROM k_pdvu_temp; UPDATE sistem SET otkup_da_pdv = 0");
    }

    // The calculation is the rest of the application's to write: the superuser writes and commits
    // it, and the test's end removes it.
    void run(const std::string& sql) {
        setup_tx().exec(sql);
        ASSERT_NE(setup_tx().sqlcode, sql_error) << sql << ": " << setup_tx().sqlerrtext;
        ASSERT_EQ(setup_tx().f_commit(), 0) << setup_tx().sqlerrtext;
    }

    // The book's rows by invoice number: columns 1 to 11, then the eleven amounts.
    static std::vector<std::string> rows_of(const char* table) {
        result r = sqlca().exec(std::string("SELECT concat_ws('|', dokument, vrsta, datum, konto, komitent, rn, nalog, "
                                            "coalesce(datum2::text, '-'), dpo, naziv, pib), "
                                            "concat_ws(' ', ukupno, oslobodjeno, uvoz_bez_pdv, naknada_bez_pdv, pdv, "
                                            "pdv_odbiti, pdv_ne_odbiti, uvoz_vred, uvoz_pdv, otkup_vred, otkup_pdv) "
                                            "FROM public.") + table + " ORDER BY rn, auto_id");
        std::vector<std::string> out;
        for (int i = 0; i < r.rows(); ++i) out.push_back(r.get(i, 0).str() + " : " + r.get(i, 1).str());
        return out;
    }
    static std::vector<std::string> pdvi_rows() {
        result r = sqlca().exec(
            "SELECT concat_ws('|', dokument, vrsta, datum, konto, komitent, broj_dok, nalog, dpo), "
            "concat_ws(' ', iznos1, iznos2, iznos3, iznos4, iznos5, rb12, rb13, rb14, rb15, rb16, rb17) "
            "FROM public.k_pdvi ORDER BY rb13, rb15");
        std::vector<std::string> out;
        for (int i = 0; i < r.rows(); ++i) out.push_back(r.get(i, 0).str() + " : " + r.get(i, 1).str());
        return out;
    }

    static k_pdvu_result write(vat_book k) { return write_k_pdvu(sqlca(), k, "V1", "600", 2024); }
};

const std::string k_lines_head = "V1|600|2024-07-10|4350|K00004|R-1|V1/600|-|2024-07-11|Zemljoradnička zadru|101234567 : ";

TEST_F(vat_books, intake_kind_1_on_an_ordinary_account_writes_every_row_of_the_calculation) {
    k_pdvu_result o = write(vat_book::k_pdvu);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.otkup_da_pdv, 0);
    EXPECT_TRUE(reported.empty());
    const std::vector<std::string> expected = {
        // advances of the calculation's partner, then of the cost partner (account 4354: purchase)
        "V1|600|2024-07-10|4350|K00004|AV-1|V1/600|-|2024-07-01|Zemljoradnička zadru|101234567 : "
        "-240.00 0.00 0.00 0.00 -40.00 -40.00 0.00 0.00 0.00 0.00 0.00",
        "V1|600|2024-07-10|4350|K00001|AV-2|V1/600|-|2024-07-02|Milan Jovanović|1203975780015 : "
        "-110.00 -110.00 0.00 0.00 -10.00 0.00 -10.00 0.00 0.00 0.00 -10.00",
        // customs: sub-kind 4 is an import, sub-kind 3 is not
        "V1|600|2024-07-10|4361|K00010|CAR-1|V1/600|-|2024-07-03|Otkup Ćosić d.o.o.|109876543 : "
        "360.00 0.00 0.00 0.00 0.00 0.00 0.00 300.00 60.00 0.00 0.00",
        "V1|600|2024-07-10|4360|K00010|CAR-2|V1/600|-|2024-07-04|Otkup Ćosić d.o.o.|109876543 : "
        "70.00 70.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00",
        // lines: 1800+231+100+20+50+0; exempt 500+50; taxable 1800+100; VAT 231+20+0; deductible 200+20
        k_lines_head + "2201.00 550.00 0.00 1900.00 251.00 220.00 31.00 0.00 0.00 0.00 0.00",
        // costs: an ordinary one, and one of purchase whose VAT counts once
        "V1|600|2024-07-10|4350|K00010|T-1|V1/600|-|2024-07-12|Otkup Ćosić d.o.o.|109876543 : "
        "96.00 0.00 0.00 80.00 16.00 16.00 0.00 0.00 0.00 0.00 0.00",
        "V1|600|2024-07-10|4354|K00001|T-2|V1/600|-|2024-07-12|Milan Jovanović|1203975780015 : "
        "50.00 0.00 0.00 0.00 0.00 0.00 10.00 0.00 0.00 50.00 10.00",
    };
    EXPECT_EQ(rows_of("k_pdvu"), expected);
    EXPECT_TRUE(pdvi_rows().empty());
    EXPECT_TRUE(rows_of("k_pdvu_temp").empty());
}

TEST_F(vat_books, an_advance_is_written_once_whatever_sets_its_partner_is_in) {
    // K00004, the calculation's partner, is also a cost partner on a purchase account; K00001
    // holds two cost accounts of two sub-kinds. Each advance is still one invoice.
    run("INSERT INTO vp_kalk (dokument, vrsta, godina, konto, komitent, rn, dpo, vrednost, pdv, pdv_moze) VALUES "
        "('V1', '600', 2024, '4354', 'K00004', 'T-3', '2024-07-12', 10, 1, true), "
        "('V1', '600', 2024, '4350', 'K00001', 'T-4', '2024-07-12', 10, 1, true)");
    for (vat_book book : {vat_book::k_pdvu, vat_book::k_pdvu_temp}) {
        const char* table = book == vat_book::k_pdvu ? "k_pdvu" : "k_pdvu_temp";
        SCOPED_TRACE(table);
        EXPECT_EQ(write(book).rc, 0);
        std::vector<std::string> advances;
        for (const std::string& r : rows_of(table))
            if (r.find("|AV-") != std::string::npos) advances.push_back(r);
        const std::vector<std::string> expected = {
            // the sub-kind of the calculation's own account (4350: none)
            "V1|600|2024-07-10|4350|K00004|AV-1|V1/600|-|2024-07-01|Zemljoradnička zadru|101234567 : "
            "-240.00 0.00 0.00 0.00 -40.00 -40.00 0.00 0.00 0.00 0.00 0.00",
            // the first of its partner's cost accounts (4350 before 4354)
            "V1|600|2024-07-10|4350|K00001|AV-2|V1/600|-|2024-07-02|Milan Jovanović|1203975780015 : "
            "-110.00 -110.00 0.00 0.00 -10.00 0.00 -10.00 0.00 0.00 0.00 0.00",
        };
        EXPECT_EQ(advances, expected);
    }
}

TEST_F(vat_books, the_lines_row_follows_the_book_the_intake_kind_and_the_account) {
    struct case_t {
        const char* name;
        vat_book book;
        int vrsta_ulaza;
        const char* konto;
        int otkup_da_pdv;
        const char* amounts;  // columns 12 to 22 of the lines row; empty: no lines row
    };
    const case_t cases[] = {
        // import: nothing exempt, taxable or VAT; the book leaves the import columns to kind 2
        {"import, kind 1", vat_book::k_pdvu, 1, "4360", 0, "2201.00 0.00 0.00 0.00 0.00 220.00 31.00 0.00 0.00 0.00 0.00"},
        {"import, working copy", vat_book::k_pdvu_temp, 1, "4360", 0,
         "2201.00 0.00 0.00 0.00 0.00 220.00 31.00 1900.00 251.00 0.00 0.00"},
        {"import, kind 2", vat_book::k_pdvu, 2, "4361", 0,
         "2201.00 0.00 0.00 0.00 0.00 220.00 31.00 1900.00 251.00 0.00 0.00"},
        // producers: the value goes to otkup_vred, its VAT only when the setting says so
        {"producers, kind 1", vat_book::k_pdvu, 1, "4354", 0, "2201.00 550.00 0.00 0.00 0.00 0.00 31.00 0.00 0.00 1900.00 0.00"},
        {"producers, kind 1, VAT on", vat_book::k_pdvu, 1, "4354", 1,
         "2201.00 550.00 0.00 0.00 0.00 0.00 31.00 0.00 0.00 1900.00 251.00"},
        {"producers, working copy, VAT on", vat_book::k_pdvu_temp, 1, "4354", 1,
         "2201.00 550.00 0.00 0.00 0.00 0.00 31.00 0.00 0.00 1900.00 251.00"},
        {"producers, kind 2", vat_book::k_pdvu, 2, "4354", 0, "2201.00 550.00 0.00 0.00 0.00 0.00 31.00 0.00 0.00 1900.00 251.00"},
        // kind 2 on an ordinary account: the taxable value without services, VAT from the rates
        {"ordinary, kind 2", vat_book::k_pdvu, 2, "4350", 0, "2201.00 550.00 0.00 1800.00 230.00 220.00 31.00 0.00 0.00 0.00 0.00"},
        // another intake kind: the book has no lines row, the working copy still has one
        {"ordinary, kind 3", vat_book::k_pdvu, 3, "4350", 0, ""},
        {"ordinary, kind 3, working copy", vat_book::k_pdvu_temp, 3, "4350", 0,
         "2201.00 550.00 0.00 1900.00 251.00 220.00 31.00 0.00 0.00 0.00 0.00"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        run("DELETE FROM k_pdvu");
        run("DELETE FROM k_pdvu_temp");
        run("UPDATE vp_kal SET vrsta_ulaza = " + std::to_string(c.vrsta_ulaza) + ", konto = '" + c.konto + "'");
        run("UPDATE sistem SET otkup_da_pdv = " + std::to_string(c.otkup_da_pdv));
        ASSERT_EQ(write(c.book).rc, 0);
        const auto rows = rows_of(c.book == vat_book::k_pdvu ? "k_pdvu" : "k_pdvu_temp");
        std::string lines_row;
        for (const auto& r : rows)
            if (r.find("|R-1|") != std::string::npos) lines_row = r;
        const std::string head = "V1|600|2024-07-10|" + std::string(c.konto) + k_lines_head.substr(k_lines_head.find("|K00004"));
        EXPECT_EQ(lines_row, *c.amounts ? head + c.amounts : "");
        EXPECT_EQ(rows.size(), *c.amounts ? 7u : 6u);
    }
}

TEST_F(vat_books, intake_kind_2_adds_one_vat_book_row_per_tariff_and_a_second_run_replaces_everything) {
    run("UPDATE vp_kal SET vrsta_ulaza = 2");
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(write(vat_book::k_pdvu).rc, 0);
        EXPECT_EQ(rows_of("k_pdvu").size(), 7u);
        const std::string head = "V1|600|2024-07-10|4350|K00004|V1|V1/600|2024-07-10 : 0.00 0.00 0.00 0.00 0.00 0.00 ";
        EXPECT_EQ(pdvi_rows(), (std::vector<std::string>{
                                   head + "0.00 0.00 25.00 0.00 0.00",   // tariff 3: 500 x 0.05
                                   head + "30.00 0.00 0.00 0.00 0.00",   // tariff 2: 300 x 0.1
                                   head + "200.00 0.00 0.00 0.00 0.00",  // tariff 1: 1000 x 0.2
                               }));
    }
    // the working copy is written beside the book, and again only once
    ASSERT_EQ(write(vat_book::k_pdvu_temp).rc, 0);
    ASSERT_EQ(write(vat_book::k_pdvu_temp).rc, 0);
    EXPECT_EQ(rows_of("k_pdvu_temp").size(), 7u);
    EXPECT_EQ(rows_of("k_pdvu").size(), 7u);

    // a calculation without date or journal number is still replaced on a second run
    run("UPDATE vp_kal SET datum = NULL, nalog = NULL");
    ASSERT_EQ(write(vat_book::k_pdvu).rc, 0);
    ASSERT_EQ(write(vat_book::k_pdvu).rc, 0);
    EXPECT_EQ(sqlca().select_value("SELECT count(*) FROM k_pdvu WHERE datum IS NULL").whole(), 7);
    EXPECT_EQ(sqlca().select_value("SELECT count(*) FROM k_pdvi WHERE datum IS NULL").whole(), 3);
}

TEST_F(vat_books, a_failing_statement_stops_the_writer_and_keeps_the_rows_it_had) {
    ASSERT_EQ(write(vat_book::k_pdvu).rc, 0);
    const auto before = rows_of("k_pdvu");
    ASSERT_EQ(before.size(), 7u);
    // the cost's total no longer fits the book's amount column
    run("UPDATE vp_kalk SET vrednost = 9999999999999.99, pdv = 9999999999999.99 WHERE rn = 'T-1'");
    run("UPDATE vp_kal1 SET s_nab = s_nab + 1");
    sqlca().exec("UPDATE ambalaza SET naz_amb = 'pending' WHERE sif_amb = 'BIN'");
    k_pdvu_result o = write(vat_book::k_pdvu);
    EXPECT_EQ(o.rc, -1);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(rows_of("k_pdvu"), before);  // neither deleted nor half rewritten
    // the work pending before the writer is still there
    EXPECT_EQ(sqlca().select_value("SELECT count(*) FROM vp_kal1 WHERE s_nab = 1001").whole(), 1);
    EXPECT_EQ(sqlca().select_value("SELECT naz_amb FROM ambalaza WHERE sif_amb = 'BIN'").str(), "pending");
}

TEST_F(vat_books, a_document_without_calculation_writes_nothing) {
    k_pdvu_result o = write_k_pdvu(sqlca(), vat_book::k_pdvu, "NEMA", "600", 2024);
    EXPECT_EQ(o.rc, 0);
    k_pdvu_result t = write_k_pdvu(sqlca(), vat_book::k_pdvu_temp, "", "", 0);
    EXPECT_EQ(t.rc, 0);
    EXPECT_TRUE(rows_of("k_pdvu").empty());
    EXPECT_TRUE(rows_of("k_pdvu_temp").empty());
    EXPECT_TRUE(reported.empty());
}

}  // namespace
