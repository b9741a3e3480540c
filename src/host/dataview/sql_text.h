#pragma once
// SQL text work for data views: named arguments to positional parameters, narrowing a select
// with a condition, and identifiers taken from definitions.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/dataview/data_view_def.h"

namespace otkup::host {

class transaction;

struct rewritten_sql {
    std::string sql;          // :name replaced by $n
    std::vector<int> params;  // for each $n (from 1), the index into the definition's arguments
};

// Replaces each :name that is one of `args` with $n; a name used twice gets the same $n.
// Quoted literals, quoted identifiers, dollar quotes, comments and '::' casts are left alone,
// as is a :word that names no argument (array slices).
rewritten_sql rewrite_arguments(std::string_view sql, const std::vector<argument_def>& args);

// The select with `condition` added to its WHERE (parenthesised, joined by AND), or a WHERE
// added before GROUP BY / ORDER BY / LIMIT; a set operation is wrapped as a sub-select.
std::string add_condition(std::string_view select, std::string_view condition);

// "a = 'x' AND b = 12 AND c IS NULL": values as literals (text quoted by the connection's
// rules, dates as the database's date text). Column names must be plain identifiers
// (optionally qualified): anything else throws std::invalid_argument.
std::string equals_condition(const transaction& t, const std::vector<std::pair<std::string, value>>& pairs);

// A literal for `v` as it enters SQL text (null -> NULL).
std::string sql_literal(const transaction& t, const value& v);

// [A-Za-z_][A-Za-z0-9_]*, and for qualified names such parts joined by '.'.
bool is_plain_identifier(std::string_view name);
bool is_qualified_identifier(std::string_view name);
// The identifier as it goes into SQL: folded to lower case as the database folds it, and
// double-quoted when it is a reserved word.
std::string sql_identifier(std::string_view name);
std::string sql_qualified_identifier(std::string_view name);

}  // namespace otkup::host
