/*
 * Orders texts by Qt's collator for Serbian Latin, one pair at a time in collate() or many at once
 * in collation_ranks(). Both fall back to byte order when the collator finds two different texts
 * equal, so only identical texts tie.
 */
#include "host/dataview/collation.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <numeric>

namespace otkup::host {

namespace {
const QCollator& text_collator() {
    static const QCollator c = [] {
        QCollator k(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
        k.setCaseSensitivity(Qt::CaseSensitive);
        return k;
    }();
    return c;
}
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
}  // namespace

int collate(std::string_view a, std::string_view b) {
    int c = text_collator().compare(q(a), q(b));
    if (c == 0 && a != b) c = a < b ? -1 : 1;  // equal to the alphabet, still two texts
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<int> collation_ranks(const std::vector<std::string_view>& texts) {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    // Each text is converted once here, so the many comparisons of the sort work on ready keys.
    for (std::string_view t : texts) keys.push_back(text_collator().sortKey(q(t)));
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    auto cmp = [&](size_t a, size_t b) {
        int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : texts[a] < texts[b];
    };
    std::stable_sort(order.begin(), order.end(), cmp);
    std::vector<int> rank(texts.size(), 0);
    int r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank grows only when the text changes: b, a, b sorts to a, b, b and gives the ranks
        // 1, 0, 1.
        if (i > 0 && cmp(order[i - 1], order[i])) ++r;
        rank[order[i]] = r;
    }
    return rank;
}

}  // namespace otkup::host
