// A definition's columns reached by name: a misspelt name must fail at once rather than
// change another column.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/dataview/def_builder.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;
using namespace otkup::host::build;

TEST(def_builder, a_column_is_reached_by_its_name_and_an_unknown_name_throws) {
    data_view_def d;
    d.name = "builder_sample_view";
    d.columns = {text_col("dokument", 10), date_col("datum"), num_col("kolicina", 3)};
    column_named(d, "datum").key = true;
    EXPECT_FALSE(d.columns[0].key);
    EXPECT_TRUE(d.columns[1].key);
    EXPECT_FALSE(d.columns[2].key);
    for (const char* wrong : {"Datum", "datum ", "", "kol"})
        EXPECT_THROW(column_named(d, wrong), std::logic_error) << wrong;
    try {
        column_named(d, "datun");
        ADD_FAILURE() << "a misspelt name was taken";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("builder_sample_view"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("datun"), std::string::npos);
    }
}

}  // namespace
}  // namespace otkup::testing
