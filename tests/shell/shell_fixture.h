#pragma once
// A small register of goods, crate kinds, pallets and crate movements for the shell's checks,
// written through sqlca and rolled back after each test.
#include <gtest/gtest.h>

#include <string>

#include "host/db/transaction.h"
#include "support/qt_db_test.h"

namespace otkup::testing {

class shell_db_test : public qt_db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        auto& t = host::sqlca();
        const char* rows[] = {
            "INSERT INTO rob_sif (roba, roba_naziv, otkup_prepodne, otkup_poslepodne) VALUES"
            " ('TJ', 'Jutarnja roba', true, false), ('TP', 'Popodnevna roba', false, true)",
            "INSERT INTO ambalaza (sif_amb, naz_amb, tezina) VALUES ('TA', 'Test gajbica', 0.5)",
            // closed single goods; the same, consumed by processing; closed single goods not in
            // rob_sif; closed mixed; open single goods; open mixed
            "INSERT INTO paleta_sif (sif_pal, roba, zatvorena, mix) VALUES"
            " ('T-ZS', 'TJ', 1, 0), ('T-ZU', 'TJ', 1, 0), ('T-ZX', 'NEMA', 1, 0),"
            " ('T-ZM', 'TJ', 1, 1), ('T-OS', 'TJ', 0, 0), ('T-OM', NULL, 0, 1)",
            "INSERT INTO otkup_obr_rob_palete (dokument, vrsta, godina, sif_pal) VALUES"
            " ('1', '605', 2024, 'T-ZU'), ('2', '605', 2024, 'T-ZU')",
            "INSERT INTO amb_promet (sif_amb, otkupm1_auto_id, razduzenje) VALUES"
            " ('TA', 9001, 3), ('TA', 9002, 1), ('TA', 9002, 2)",
        };
        for (const char* sql : rows) {
            t.exec(sql);
            ASSERT_NE(t.sqlcode, host::sql_error) << t.sqlerrtext;
        }
    }
};

}  // namespace otkup::testing
