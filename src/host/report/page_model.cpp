/*
 * Looks up primitives on a laid-out page by scanning its items in stored order. The pointers
 * handed out reach into the page's items, so they last only until that vector changes.
 */
#include "host/report/page_model.h"

#include <algorithm>

namespace otkup::host::report {

std::vector<std::string> page::texts() const {
    std::vector<const primitive*> t;
    for (const primitive& p : items)
        if (p.kind == prim_kind::text) t.push_back(&p);
    // Sorting pointers leaves the painting order of items alone; texts at the same position keep
    // that order.
    std::stable_sort(t.begin(), t.end(), [](const primitive* a, const primitive* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    std::vector<std::string> out;
    out.reserve(t.size());
    for (const primitive* p : t) out.push_back(p->text);
    return out;
}

const primitive* page::find(std::string_view name) const {
    for (const primitive& p : items)
        if (p.name == name) return &p;
    return nullptr;
}

// Compares the whole text, so part of a text does not match.
const primitive* page::find_text(std::string_view text) const {
    for (const primitive& p : items)
        if (p.kind == prim_kind::text && p.text == text) return &p;
    return nullptr;
}

std::vector<const primitive*> page::find_all(std::string_view name) const {
    std::vector<const primitive*> out;
    for (const primitive& p : items)
        if (p.name == name) out.push_back(&p);
    return out;
}

}  // namespace otkup::host::report
