#pragma once
// The goods-processing tests' world: the demo company's units, goods and accounts, with pallets,
// allocations and goods-ledger rows of their own (committed, since the windows commit too), and
// windows opened as the program opens them and closed after each test.
#include <gtest/gtest.h>

#include <QPointer>

#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/report/page_model.h"
#include "host/ancestors/startup.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/window.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing::processing {

using namespace otkup::host;

class processing_test : public window_db_test {
protected:
    void SetUp() override {
        window_db_test::SetUp();
        // Pallets: closed single goods S-A (raspberries), S-B (blackberries); open single goods
        // S-O; mixed M-1 (open) and M-2 (closed). Allocations give S-A and S-B their harvest days.
        // Ledger on the goods account 1320 up to the document date: raspberries 100 kg for
        // 1000.00 in; blackberries 50 kg for 600.00 in, 30 kg for 300.00 out. After the date and
        // on another account: rows that must not count.
        admin(
            "SET session_replication_role = replica;"  // posted documents refuse deletes
            " DELETE FROM otkup_obr_rob; DELETE FROM otkup_obr_rob2; DELETE FROM otkup_obr_rob_palete;"
            " DELETE FROM otkupm1_palete; SET session_replication_role = DEFAULT;"
            " DELETE FROM obr_rob; DELETE FROM roba; DELETE FROM k_pdvu; DELETE FROM k_pdvu_temp;"
            " DELETE FROM paleta_sif;"
            " INSERT INTO paleta_sif (sif_pal, roba, zatvorena, mix) VALUES"
            "  ('S-A', '100001', 1, 0), ('S-B', '100003', 1, 0), ('S-O', '100001', 0, 0),"
            "  ('M-1', NULL, 0, 1), ('M-2', NULL, 1, 1);"
            // a line's allocations of other days: data of old, from before the rows took their
            // document's date
            " SET session_replication_role = replica;"
            " INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb,"
            "  kol_amb, kolicina, dug) VALUES"
            "  (3, '2/600', '600', '2024-07-11', 'K00004', '100001', 'S-A', 'GPL', 10, 26.25, true),"
            "  (3, '2/600', '600', '2024-07-09', 'K00004', '100001', 'S-A', 'GPL', 30, 78.75, true),"
            "  (3, '2/600', '600', '2024-07-10', 'K00004', '100003', 'S-B', 'GPL', 5, 12, true);"
            " SET session_replication_role = DEFAULT; SELECT otvorene_palete_zbir_obnovi();"
            " INSERT INTO roba (kolicina, datum, nalog, cena, dug, vrednost, roba, konto, rj, vrsta) VALUES"
            "  (100, '2024-07-09', 'X', 10, true, 1000.00, '100001', '1320', 'OM01', '600'),"
            "  (50, '2024-07-10', 'X', 12, true, 600.00, '100003', '1320', 'PR01', '999'),"
            "  (30, '2024-07-12', 'X', 10, false, 300.00, '100003', '1320', 'MG01', '600'),"
            "  (70, '2024-07-20', 'X', 50, true, 3500.00, '100001', '1320', 'OM01', '600'),"
            "  (10, '2024-07-09', 'X', 99, true, 990.00, '100001', '1330', 'OM01', '600');");
    }
    void TearDown() override {
        settle();
        for (auto& w : opened)
            if (w && !w->is_closed()) w->close_window();
        settle();
        sqlca().rollback();
        window_db_test::TearDown();
    }

    // Another session: what is committed.
public:
    static std::string admin(const std::string& sql) { return admin_exec(db_name(), sql); }
    static long count(const std::string& sql) { return std::stol(admin(sql)); }

protected:

    // A processing document in preparation (status 1) or posted (0), committed.
    static void document(const std::string& dokument, int status, const std::string& datum = "2024-07-15",
                         int godina = 2024) {
        admin("INSERT INTO otkup_obr_rob (dokument, vrsta, godina, datum, nalog, rj, rj_izl, status)"
              " VALUES ($$" + dokument + "$$, '605', " + std::to_string(godina) + ", '" + datum + "', $$" + dokument +
              "/605$$, 'PR01', 'MG01', " + std::to_string(status) + ")");
    }
    // An obtained-goods line of the document.
    static void line(const std::string& dokument, const std::string& sif_pal, const std::string& roba,
                     const std::string& kolicina, const std::string& cena, const std::string& vrednost,
                     const std::string& br_kutija = "NULL", int godina = 2024) {
        admin("INSERT INTO otkup_obr_rob2 (dokument, vrsta, godina, sif_pal, konto, roba, kolicina, cena, vrednost,"
              " br_kutija) VALUES ($$" + dokument + "$$, '605', " + std::to_string(godina) + ", '" + sif_pal +
              "', '1320', '" + roba + "', " + kolicina + ", " + cena + ", " + vrednost + ", " + br_kutija + ")");
    }
    static void consumed(const std::string& dokument, const std::string& sif_pal, int godina = 2024) {
        admin("INSERT INTO otkup_obr_rob_palete (dokument, vrsta, godina, sif_pal) VALUES ($$" + dokument +
              "$$, '605', " + std::to_string(godina) + ", '" + sif_pal + "')");
    }
    // The stock module's rows under the document's key: its header, one line of each line
    // table and VAT lines of two invoices: a producer's on a purchase account (one line
    // deductible, one not) and a cooperative's on an account of no sub-kind (one exempt line).
    static void stock_rows(const std::string& dokument, int godina = 2024) {
        const std::string k = "$$" + dokument + "$$, '605', " + std::to_string(godina);
        admin("INSERT INTO obr_rob (dokument, vrsta, godina, datum, nalog, status, rj, rj_izl) VALUES (" + k +
              ", '2024-07-15', $$S" + dokument + "$$, 0, 'PR01', 'MG01');"
              " INSERT INTO obr_rob1 (dokument, vrsta, godina, roba, konto, kolicina, cena, vrednost, zalihe, pros_cena)"
              "  VALUES (" + k + ", '100001', '1320', 10.5, 10, 105.00, 40, 9.5);"
              " INSERT INTO obr_rob2 (dokument, vrsta, godina, roba, konto, kolicina, cena, vrednost, zalihe, pros_cena)"
              "  VALUES (" + k + ", '200001', '1320', 9, 11, 99.00, 0, 11);"
              " INSERT INTO obr_robi (dokument, vrsta, godina, kolicina, cena, vrednost, opis)"
              "  VALUES (" + k + ", 1.5, 4, 6.00, 'kalo');"
              " INSERT INTO obr_robk (dokument, vrsta, godina, konto, t, komitent, rn, dpo, valuta, pdv, vrednost,"
              "  stopa, pdv_moze, u_pdv) VALUES"
              "  (" + k + ", '4354', '5', 'K00001', 'R1', '2024-07-14', '2024-07-20', 8.00, 100.00, 8, true, false),"
              "  (" + k + ", '4354', '5', 'K00001', 'R1', '2024-07-14', '2024-07-20', 2.00, 20.00, 10, false, false),"
              "  (" + k + ", '4350', '0', 'K00004', 'R2', '2024-07-13', '2024-07-20', 0, 50.00, 0, true, true),"
              "  (" + k + ", '4350', '1', 'K00004', 'R2', '2024-07-13', '2024-07-20', 5.00, 25.00, 20, true, true)");
    }

    static value item(dw_control& dw, const char* column, long row = 0) {
        return dw.dv().get_item(row ? row : dw.get_row(), column);
    }

    template <class W>
    W* keep(window* w) {
        auto* t = dynamic_cast<W*>(w);
        EXPECT_TRUE(t);
        if (t) opened.push_back(t);
        settle();
        return t;
    }

    std::vector<QPointer<window>> opened;
};

}  // namespace otkup::testing::processing
