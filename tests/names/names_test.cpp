// Every name a window or data view refers to resolves: a lost registration or a misspelt name
// would otherwise show an empty grid, an empty drop-down or nothing at all.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "host/dataview/data_view.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ancestors/w_azur.h"
#include "host/ancestors/w_azur_doc1.h"
#include "host/ancestors/w_help.h"
#include "host/ui/frame/window.h"
#include "support/qt_app.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// Names the host application supplies and no part of this module builds, with why.
const std::map<std::string, std::string> host_supplied = {
    {"w_rj1", "the unit register's maintenance window, named by its pick list; the host's own"},
    {"w_rob_sif1", "the goods register's maintenance window, named by the goods pick lists; the host's own"},
};

// A window counts as known when it is registered or listed above as the host's.
bool window_known(const std::string& name) { return window_registered(name) || host_supplied.count(name); }

// The names a definition refers to: its drop-downs and nested reports.
void names_of(const data_view_def& d, std::set<std::string>& out) {
    for (const auto& c : d.columns)
        if (!c.dddw.data_view.empty()) out.insert(c.dddw.data_view);
    if (d.layout)
        for (const auto& b : d.layout->bands)
            for (const auto& it : b.items)
                if (it.kind == report::item_kind::nested) out.insert(it.nested);
}

TEST(names, every_window_and_data_view_refers_only_to_names_that_exist) {
    qt_app();
    auto windows = registered_windows();  // registers the host's own windows and data views too
    // A floor rather than an exact count: with the registrations lost, the loops below would have
    // nothing to check and the test would pass empty.
    EXPECT_GT(windows.size(), 40u);
    std::vector<std::string> missing;
    for (const std::string& d : registered_data_views()) {
        std::set<std::string> used;
        names_of(*find_data_view(d), used);
        // Collected rather than asserted, so that one run lists all the missing names.
        for (const auto& u : used)
            if (!find_data_view(u)) missing.push_back("data view " + d + " uses " + u);
    }
    for (const std::string& name : windows) {
        // Each window is built but not shown, and discard_window disposes of it when the pointer
        // goes out of scope. A window that cannot be built stops the test, since its controls
        // could not be searched.
        std::unique_ptr<window, void (*)(window*)> w(create_window(name), discard_window);
        ASSERT_TRUE(w) << name;
        ASSERT_TRUE(w->widget()) << name;
        // findChildren searches the whole tree below the widget, so controls nested in other
        // widgets are checked too.
        for (auto* dw : w->widget()->findChildren<dw_control*>()) {
            const std::string obj = dw->data_object();
            // A control without a view at this point has no name to check.
            if (obj.empty()) continue;
            auto def = find_data_view(obj);
            if (!def) {
                missing.push_back(name + "." + dw->objectName().toStdString() + " shows " + obj);
                continue;
            }
            std::set<std::string> used;
            names_of(*def, used);
            for (const auto& u : used)
                if (!find_data_view(u)) missing.push_back(name + "." + obj + " uses " + u);
        }
        std::string form;
        // Each ancestor has its own s_azuriraj with the name of the form it opens, so the window
        // is tried as each of the three. Where more than one cast succeeds, the last one decides.
        if (auto* h = dynamic_cast<w_help*>(w.get())) form = h->s_azuriraj;
        if (auto* a = dynamic_cast<w_azur*>(w.get())) form = a->s_azuriraj;
        if (auto* a = dynamic_cast<w_azur_doc1*>(w.get())) form = a->s_azuriraj;
        if (!form.empty() && !window_known(form)) missing.push_back(name + " opens " + form);
    }
    // googletest runs the lambda only when the expectation fails, and it then prints one missing
    // name a line.
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s;
        for (auto& m : missing) s += m + "\n";
        return s;
    }();
    // the list names only what really is left to the host
    for (const auto& [name, why] : host_supplied) EXPECT_FALSE(window_registered(name)) << name << " is built now";
}

TEST(names, every_column_a_definition_names_is_one_of_its_own) {
    qt_app();
    // Called for its side effect: it registers the host's data views, which the loop below goes
    // through.
    registered_windows();
    std::vector<std::string> missing;
    for (const std::string& n : registered_data_views()) {
        const data_view_def& d = *find_data_view(n);
        // Sorting, grouping and shown columns may name a retrieved or a computed column; both
        // lookups answer a negative index for an unknown name.
        auto known = [&](const std::string& c) { return d.column_index(c) >= 0 || d.computed_index(c) >= 0; };
        for (const auto& [c, asc] : d.sort)
            if (!known(c)) missing.push_back(n + " sorts by " + c);
        for (const auto& c : d.columns) {
            if (c.dddw.data_view.empty()) continue;
            auto child = find_data_view(c.dddw.data_view);
            if (!child) continue;  // told by the test above
            // Both drop-down columns have to be retrieved ones: a computed column of the child
            // does not count.
            for (const std::string& cc : {c.dddw.display_column, c.dddw.data_column})
                if (child->column_index(cc) < 0) missing.push_back(n + "." + c.name + " drops down " + cc);
        }
        if (!d.layout) continue;
        for (const auto& b : d.layout->bands) {
            for (const auto& g : b.group_by)
                if (!known(g)) missing.push_back(n + " groups by " + g);
            for (const auto& it : b.items)
                if (it.kind == report::item_kind::column && !known(it.column))
                    missing.push_back(n + " shows " + it.column);
        }
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s;
        for (auto& m : missing) s += m + "\n";
        return s;
    }();
}

// A subsystem names another's data view only where that subsystem gives it as a service; the
// include roots cannot see a name in a string.
const std::set<std::pair<std::string, std::string>> given_across = {
    {"shell", "d_firma_zg_otkup_2"},    // purchase's company heading, nested by shared prints
    {"shell", "d_ambalaza"},            // packaging's crate kinds, in the crate pick list
    {"shell", "d_paleta_sif"},          // pallets' register, in the pallet pick list
    {"pallets", "d_otkupm1_palete"},    // the line's allocations, listed by the allocation list
    {"purchase", "d_amb_promet"},       // packaging's crate movements, on the document's crate tab
    {"processing", "d_amb_po_komitentu"},  // packaging's balance, in the processing report's dw_2
};

// The folder under src/ that holds a source file ("" outside src/).
std::string folder_of(const std::string& file) {
    auto at = file.rfind("src/");
    if (at == std::string::npos) return "";
    auto rest = file.substr(at + 4);
    return rest.substr(0, rest.find('/'));
}

TEST(names, a_data_view_is_named_outside_its_subsystem_only_where_given) {
    qt_app();
    registered_windows();
    std::set<std::string> known;
    for (const std::string& n : registered_data_views()) {
        known.insert(n);
        EXPECT_FALSE(folder_of(registered_in(n)).empty()) << n << " registered in " << registered_in(n);
    }
    // every literal that is a registered name, whatever its prefix: the host's own pick lists'
    // views carry none
    const std::regex literal("\"([a-z][a-z0-9_]*)\"");
    std::vector<std::string> crossings;
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& e : std::filesystem::recursive_directory_iterator(OTKUP_SOURCE_DIR "/src")) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        const std::string user = folder_of(e.path().generic_string());
        for (std::sregex_iterator m(body.begin(), body.end(), literal), end; m != end; ++m) {
            const std::string n = (*m)[1];
            if (!known.count(n)) continue;  // not a data view (a column, a control class, a window)
            const std::string owner = folder_of(registered_in(n));
            if (user == owner || owner == "host") continue;
            if (user != "host" && owner == "shell") continue;  // the shell serves every subsystem
            if (given_across.count({user, n})) {
                seen.insert({user, n});
                continue;
            }
            crossings.push_back(e.path().lexically_relative(OTKUP_SOURCE_DIR "/src").generic_string() + " names " + n +
                                " of " + owner);
        }
    }
    EXPECT_TRUE(crossings.empty()) << [&] {
        std::string s;
        for (auto& c : crossings) s += c + "\n";
        return s;
    }();
    // the list holds only crossings that are still there
    for (const auto& g : given_across) EXPECT_TRUE(seen.count(g)) << g.first << " no longer names " << g.second;
}

TEST(names, an_unknown_data_object_is_told) {
    qt_app();
    dw_control dw(nullptr, "dw_1");
    EXPECT_FALSE(dw.set_data_object("no_such_data_view"));
    EXPECT_EQ(dw.dv().row_count(), 0);
    EXPECT_TRUE(dw.set_data_object(registered_data_views().front()));
}

}  // namespace
}  // namespace otkup::testing
