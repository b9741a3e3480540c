#pragma once
// A small register of goods, crate kinds, pallets and crate movements for the shell's checks,
// written by the superuser (a clerk writes no goods register) and removed after each test.
#include <gtest/gtest.h>

#include <string>

#include "host/db/transaction.h"
#include "support/qt_db_test.h"

namespace otkup::testing {

class shell_db_test : public qt_db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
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
        for (const char* sql : rows) ASSERT_NO_THROW(admin_exec(db_name(), sql)) << sql;
    }
    void TearDown() override {
        db_test::TearDown();
        admin_exec(db_name(),
                   "DELETE FROM amb_promet WHERE otkupm1_auto_id IN (9001, 9002);"
                   " DELETE FROM otkup_obr_rob_palete WHERE sif_pal = 'T-ZU';"
                   " DELETE FROM paleta_sif WHERE sif_pal IN ('T-ZS', 'T-ZU', 'T-ZX', 'T-ZM', 'T-OS', 'T-OM');"
                   " DELETE FROM ambalaza WHERE sif_amb = 'TA'; DELETE FROM rob_sif WHERE roba IN ('TJ', 'TP')");
    }
};

}  // namespace otkup::testing
