/*
 * Finds a definition's columns and computed fields by name, and keeps the process-wide registry of
 * definitions. Registrars build definitions and pass them to register_data_view; lookups then
 * share ownership of the same const object. One mutex guards both registry maps.
 */
#include "host/dataview/data_view_def.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace otkup::host {

int data_view_def::column_index(std::string_view c) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == c) return int(i);
    return -1;
}

// The pointer goes into the columns vector, so it lasts only as long as the definition does.
const column_def* data_view_def::column(std::string_view c) const {
    int i = column_index(c);
    return i < 0 ? nullptr : &columns[size_t(i)];
}

// Counts from 0 within computed; data_view::get_item by index expects columns.size() added, so
// with 5 columns computed field 1 is 6.
int data_view_def::computed_index(std::string_view n) const {
    for (size_t i = 0; i < computed.size(); ++i)
        if (computed[i].name == n) return int(i);
    return -1;
}

namespace {
struct registry {
    std::mutex m;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::shared_ptr<const data_view_def>, std::less<>> defs;
    std::map<std::string, std::string, std::less<>> files;
};
// Function-local static: registrations run from other translation units' static initialisers.
registry& reg() {
    static registry r;
    return r;
}
}  // namespace

void register_data_view(std::shared_ptr<const data_view_def> def, std::source_location where) {
    if (!def || def->name.empty()) throw std::invalid_argument("data view without a name");
    auto& r = reg();
    std::lock_guard lock(r.m);
    auto [it, fresh] = r.defs.emplace(def->name, def);
    // A clash leaves the first definition and its file entry in place.
    if (!fresh) throw std::logic_error("data view registered twice: " + def->name);
    r.files.emplace(def->name, where.file_name());
}

std::string registered_in(std::string_view name) {
    auto& r = reg();
    std::lock_guard lock(r.m);
    auto it = r.files.find(name);
    return it == r.files.end() ? std::string() : it->second;
}

std::vector<std::string> registered_data_views() {
    auto& r = reg();
    std::lock_guard lock(r.m);
    std::vector<std::string> out;
    for (const auto& [name, def] : r.defs) out.push_back(name);
    return out;
}

std::shared_ptr<const data_view_def> find_data_view(std::string_view name) {
    auto& r = reg();
    std::lock_guard lock(r.m);
    auto it = r.defs.find(name);
    return it == r.defs.end() ? nullptr : it->second;
}

data_view_registrar::data_view_registrar(std::function<data_view_def()> make, std::source_location where) {
    // Passes on the registrar's own call site; the default argument here would record this file
    // for every definition.
    register_data_view(std::make_shared<const data_view_def>(make()), where);
}

}  // namespace otkup::host
