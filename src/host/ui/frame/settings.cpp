/*
 * Looks a setting up in an in-memory override map first and in QSettings second, and derives the
 * short-date format from the result. The map is shared by the whole process and guarded by its
 * mutex. A changed date setting reaches workstation_locale() only when apply_workstation_locale
 * runs again.
 */
#include "host/ui/frame/settings.h"

#include <QLocale>
#include <QSettings>

#include <map>
#include <mutex>

#include "host/dataview/data_view.h"
#include "host/db/parse.h"

namespace otkup::host {

namespace {
struct overrides_t {
    std::mutex m;
    std::map<std::string, std::string, std::less<>> values;
};
overrides_t& overrides() {
    static overrides_t o;
    return o;
}
}  // namespace

std::string program_setting(std::string_view key, std::string_view fallback) {
    {
        auto& o = overrides();
        // The lock ends with this block, so the stored settings are read without holding it.
        std::lock_guard lock(o.m);
        if (auto it = o.values.find(key); it != o.values.end()) return it->second;
    }
    QSettings s("otkup", "otkup");
    QVariant v = s.value(QString::fromUtf8(key.data(), qsizetype(key.size())));
    // Only a missing key gives the fallback; a key stored with empty text still counts as found.
    if (!v.isValid()) return std::string(fallback);
    return v.toString().toStdString();
}

void set_program_setting(std::string_view key, std::optional<std::string> v) {
    auto& o = overrides();
    std::lock_guard lock(o.m);
    if (v) o.values[std::string(key)] = std::move(*v);
    else if (auto it = o.values.find(key); it != o.values.end()) o.values.erase(it);
}

std::string workstation_short_date() {
    std::string own = trim(program_setting(setting_short_date));
    if (!own.empty() && date_format::valid(own)) return own;
    std::string loc = QLocale::system().dateFormat(QLocale::ShortFormat).toStdString();
    if (date_format::valid(loc)) return loc;
    return "dd.MM.yyyy";
}

void apply_workstation_locale() { workstation_locale().short_date = workstation_short_date(); }

}  // namespace otkup::host
