/*
 * Checks the functions that edit SQL as text: turning :name arguments into numbered parameters,
 * adding a condition to a select, building a condition from name and value pairs, and checking and
 * quoting identifiers. Results are compared as whole strings, so a change in spacing or letter
 * case of the output fails a test too. No database is needed, as the one transaction used is never
 * connected.
 */
#include <gtest/gtest.h>

#include "host/dataview/sql_text.h"
#include "host/db/transaction.h"

using namespace otkup::host;

namespace {
// The order of the names matters: the expected params are indexes into this list.
std::vector<argument_def> args(std::initializer_list<const char*> names) {
    std::vector<argument_def> a;
    for (auto* n : names) a.push_back({n, col_type::text});
    return a;
}
}  // namespace

// Entry i of params is the index of the argument bound to $i+1: with arguments x, y, z and :y used
// first, $1 is y and $2 is x, giving {1, 0}. Names match in any letter case and as whole words, so
// :k_2 is not taken for :k. Strings, quoted names, comments, dollar-quoted text and :: casts stay
// untouched.
TEST(rewrite_arguments, names_become_positions_bound_once) {
    struct {
        const char* sql;
        std::vector<argument_def> a;
        const char* want;
        std::vector<int> params;
    } cases[] = {
        {"SELECT * FROM t WHERE a = :a OR b = :a", args({"a"}), "SELECT * FROM t WHERE a = $1 OR b = $1", {0}},
        // numbered by first use, unused arguments not bound
        {"SELECT * FROM t WHERE y = :y AND x = :x", args({"x", "y", "z"}), "SELECT * FROM t WHERE y = $1 AND x = $2", {1, 0}},
        {"SELECT x::numeric, ':a' FROM t WHERE d = :a::date", args({"a"}), "SELECT x::numeric, ':a' FROM t WHERE d = $1::date", {0}},
        {"SELECT 'it''s :a', \"col:a\" FROM t WHERE k = :A", args({"a"}), "SELECT 'it''s :a', \"col:a\" FROM t WHERE k = $1", {0}},
        {"SELECT E'\\' :a' -- :a\n, /* :a */ $$ :a $$ FROM t WHERE k=:a", args({"a"}),
         "SELECT E'\\' :a' -- :a\n, /* :a */ $$ :a $$ FROM t WHERE k=$1", {0}},
        // an unknown :word (array slice) is left alone
        {"SELECT arr[1:n] FROM t WHERE k = :k", args({"k"}), "SELECT arr[1:n] FROM t WHERE k = $1", {0}},
        {"SELECT 1 WHERE :k_2 = :k", args({"k", "k_2"}), "SELECT 1 WHERE $1 = $2", {1, 0}},
    };
    for (auto& c : cases) {
        auto r = rewrite_arguments(c.sql, c.a);
        EXPECT_EQ(r.sql, c.want) << c.sql;
        EXPECT_EQ(r.params, c.params) << c.sql;
    }
}

// The old condition gets parentheses because AND binds tighter than OR: without them, b = 2 would
// let rows through whatever x is. Clauses inside a subselect or a string do not count as the
// select's own. A UNION is wrapped whole, since a WHERE at its end would narrow just the second
// branch.
TEST(add_condition, joins_the_where_or_adds_one) {
    struct {
        const char* sel;
        const char* want;
    } cases[] = {
        {"SELECT a FROM t", "SELECT a FROM t WHERE (x = 1)"},
        {"SELECT a FROM t;", "SELECT a FROM t WHERE (x = 1)"},
        {"SELECT a FROM t WHERE b = 2 OR c = 3", "SELECT a FROM t WHERE (b = 2 OR c = 3) AND (x = 1)"},
        {"SELECT a FROM t WHERE b = 2 ORDER BY a", "SELECT a FROM t WHERE (b = 2) AND (x = 1) ORDER BY a"},
        {"SELECT a FROM t ORDER BY a", "SELECT a FROM t WHERE (x = 1) ORDER BY a"},
        {"SELECT a, (SELECT max(b) FROM u WHERE u.k = t.k ORDER BY 1 LIMIT 1) FROM t ORDER BY a",
         "SELECT a, (SELECT max(b) FROM u WHERE u.k = t.k ORDER BY 1 LIMIT 1) FROM t WHERE (x = 1) ORDER BY a"},
        {"SELECT 'where' FROM t", "SELECT 'where' FROM t WHERE (x = 1)"},
        {"SELECT a FROM t GROUP BY a", "SELECT a FROM t WHERE (x = 1) GROUP BY a"},
        {"SELECT a FROM t UNION SELECT a FROM u", "SELECT * FROM (SELECT a FROM t UNION SELECT a FROM u) AS dv_narrowed WHERE (x = 1)"},
    };
    for (auto& c : cases) EXPECT_EQ(add_condition(c.sel, "x = 1"), c.want) << c.sel;
    // A blank condition leaves the select as it was, with no empty parentheses.
    EXPECT_EQ(add_condition("SELECT a FROM t", "  "), "SELECT a FROM t");
}

TEST(equals_condition, values_are_literals_and_names_are_checked) {
    transaction offline;  // not connected: quoting that holds under either string setting
    // The C++ text "a\\b" is a\b with one backslash, expected as an E'' literal with the backslash
    // doubled. The null must become IS NULL, because "= NULL" is never true in SQL.
    std::vector<std::pair<std::string, value>> p{
        {"dokument", value("O'Brien")}, {"vrsta", value("a\\b")}, {"godina", value(2024)},
        {"datum", value(*date::from_ymd(2024, 3, 5))}, {"t.kol", value(decimal::of("1.50"))}, {"rn", value()}};
    EXPECT_EQ(equals_condition(offline, p),
              "dokument = 'O''Brien' AND vrsta = E'a\\\\b' AND godina = 2024 AND datum = '2024-03-05' AND "
              "t.kol = 1.50 AND rn IS NULL");
    // Names are written into the SQL as they are and cannot be bound, so anything but a plain or
    // dotted identifier must throw, the empty name included.
    for (const char* bad : {"a; DROP TABLE x", "a b", "\"a\"", "", "1a", "a.", "a--"})
        EXPECT_THROW(equals_condition(offline, {{bad, value(1)}}), std::invalid_argument) << bad;
}

// Names are folded to lower case, as PostgreSQL does with unquoted ones, so a quoted "order" still
// means the same table as an unquoted Order. In a qualified name each part is judged by itself:
// only group gets quotes in public.group.
TEST(identifiers, plain_names_only_and_reserved_words_quoted) {
    EXPECT_TRUE(is_qualified_identifier("public.otkupm"));
    EXPECT_TRUE(is_plain_identifier("otkupm1_auto_id"));
    EXPECT_FALSE(is_plain_identifier("otkupm\"; --"));
    EXPECT_FALSE(is_qualified_identifier("a..b"));
    EXPECT_FALSE(is_qualified_identifier("a.b c"));
    EXPECT_EQ(sql_identifier("user"), "\"user\"");
    EXPECT_EQ(sql_identifier("Order"), "\"order\"");
    EXPECT_EQ(sql_identifier("Kolicina"), "kolicina");
    EXPECT_EQ(sql_qualified_identifier("public.group"), "public.\"group\"");
}
