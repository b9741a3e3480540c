#pragma once
// What a data view's update() writes, worked out from its buffers alone: the statements in the
// order they are sent, with their parameters, and what each reads back. Nothing here touches
// the database; data_view_update.cpp sends the plan and takes back what it returns.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"

namespace otkup::host {

struct write_plan {
    // What a statement reads back: keys the database assigned to a new row (`cols`, taken at
    // once), and the compared columns as written (`refresh`, taken when the changes are
    // forgotten), starting at result column `offset`. A grouped update answers one row per
    // element of `slots`, numbered by its `ord` column (result column 1).
    struct read_back {
        uint32_t slot = 0;
        std::vector<int> cols;
        std::vector<int> refresh;
        int offset = 0;
        std::vector<uint32_t> slots;
    };

    std::string error;  // why nothing can be written (the definition cannot write its rows)
    // Deletes, then updates, then inserts; empty when there is nothing to write.
    std::vector<statement> statements;
    std::vector<bool> guarded;                // fails the update when its row is gone or changed
    std::map<size_t, read_back> returning;    // statement index -> what it reads back
};

write_plan plan_update(const data_view& dv);

// The select that counts the update table's rows matching row `row` as it was read, with the
// same comparison the update makes; empty with `error` set when the definition cannot write.
statement plan_row_check(const data_view& dv, long row, std::string& error);

}  // namespace otkup::host
