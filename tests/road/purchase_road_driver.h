#pragma once
// The road of one purchase as a list of named steps, from the document list to "&Knjiži": a new
// document of the intake unit, a line of raspberries with the crates brought back, the crates
// put on a pallet opened on the way, the line saved, the purchase form printed and posted. The
// road tests walk it each with their own checks after the steps they look at, and with their
// own measure around each step's act (the round-trip test counts what a step sends).
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/ui/controls/controls.h"
#include "host/ui/frame/window.h"
#include "lines/w_otkupm1_d.h"
#include "packaging/w_otkup_amb_d.h"
#include "pallets/w_otkupm1_palete_d.h"
#include "pallets/w_otvorene_paleteh.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"
#include "support/scripted_user.h"

namespace otkup::testing {

class purchase_road_driver {
public:
    // What a test looks at after a step, by the step's name.
    using checks = std::map<std::string, std::function<void()>>;
    // Runs a step's act, with what the test measures around it.
    using around = std::function<void(const std::string& step, const std::function<void()>& act)>;

    // Walks the road from the document list; `user` answers the pick lists and the print dialog
    // on the way. False when a window the road needs did not open or a check failed fatally.
    bool walk(w_otkupm& from, scripted_user& user, const checks& after, const around& run = {}) {
        list = &from;
        const std::vector<step> road = steps(user);
        for (const auto& [name, check] : after) {
            bool known = false;
            for (const step& s : road) known = known || name == s.name;
            if (!known) ADD_FAILURE() << "a check after \"" << name << "\", which is no step of the road";
        }
        for (const step& s : road) {
            bool went = true;
            auto act = [&] { went = s.act(); };
            if (run) run(s.name, act);
            else act();
            if (!went) {
                ADD_FAILURE() << s.name << ": the window the road needs did not open";
                return false;
            }
            if (auto it = after.find(s.name); it != after.end()) it->second();
            if (::testing::Test::HasFatalFailure()) return false;
        }
        return true;
    }

    // Closes what the road opened, the last first.
    void close() {
        settle();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            if (*it && !(*it)->is_closed()) (*it)->close_window();
        opened.clear();
        settle();
    }

    w_otkupm* list = nullptr;
    w_otkupm_d* doc = nullptr;
    w_otkupm1_d* line = nullptr;
    host::window_ref line_window;  // null once the line's form has closed
    long line_key = 0;
    w_otkup_amb_d* crates = nullptr;
    w_otkupm1_palete_d* alloc = nullptr;
    std::string dokument, nalog, pallet;
    std::vector<host::window_ref> opened;

private:
    struct step {
        const char* name;
        std::function<bool()> act;
    };

    // The form or document the last "&Dodaj", "I&zmeni" or "+" opened.
    template <class W>
    W* opened_form() {
        settle();
        auto* w = dynamic_cast<W*>(host::win::w_azur1.data());
        if (w) opened.push_back(w);
        return w;
    }
    // Focus back on the line, as after a child form closed: the line recomputes.
    void back_to_line() {
        line->widget()->activateWindow();
        line->cb_pal_plus->setFocus();
        QApplication::processEvents();
        settle();
    }

    std::vector<step> steps(scripted_user& user) {
        return {
            {"number a new document",
             [this] {
                 list->cb_dodaj->press();
                 doc = opened_form<w_otkupm_d>();
                 if (!doc) return false;
                 dokument = doc->dw_1->dv().get_item_string(1, "dokument");
                 nalog = dokument + "/600";
                 return true;
             }},
            {"type the header",
             [this] {
                 type(*doc->dw_1, "komitent", "K00004");
                 type(*doc->dw_1, "rj", "PR01");
                 return true;
             }},
            {"save a header",
             [this] {
                 doc->cb_snimi->press();
                 return true;
             }},
            {"open a new line form",
             [this] {
                 doc->cb_dodaj->press();
                 line = opened_form<w_otkupm1_d>();
                 if (!line) return false;
                 line_window = line;
                 line_key = line->otkupm1_auto_id;
                 return true;
             }},
            {"type the line",
             [this] {
                 type(*line->dw_1, "roba", "100001");
                 type(*line->dw_1, "bruto", "130");
                 type(*line->dw_1, "ostalo_tara", "1");
                 return true;
             }},
            {"open the crate form",
             [this] {
                 line->cb_amb_plus->press();
                 crates = opened_form<w_otkup_amb_d>();
                 return crates != nullptr;
             }},
            // 40 plastic crates of 0,6 kg brought back
            {"type the crates",
             [this] {
                 type(*crates->dw_1, "sif_amb", "GPL");
                 type(*crates->dw_1, "razduzenje", "40");
                 return true;
             }},
            {"save the line's crates",
             [this] {
                 crates->cb_ok->press();
                 settle();
                 crates->cb_cancel->press();
                 back_to_line();
                 return true;
             }},
            {"open the allocation form",
             [this] {
                 line->cb_pal_plus->press();
                 alloc = opened_form<w_otkupm1_palete_d>();
                 return alloc != nullptr;
             }},
            // the code typed is no open pallet, so the open-pallet list opens; a new pallet is
            // proposed, confirmed and chosen
            {"open-pallet pick list with a new pallet",
             [this, &user] {
                 user.expect_window("w_otvorene_paleteh", [this](host::window& w) {
                     auto& l = dynamic_cast<w_otvorene_paleteh&>(w);
                     l.cb_dodaj_paletu->press();
                     pallet = l.em_nova_paleta->get_text();
                     l.cb_potvrdi->press();
                     ASSERT_TRUE(l.choose_value(pallet));
                 });
                 type(*alloc->dw_1, "sif_pal", "NOVA");
                 return true;
             }},
            {"crate pick list of the line",
             [this, &user] {
                 user.expect_pick("w_amb_raspodelah", "GPL");
                 type(*alloc->dw_1, "sif_amb", "?");
                 return true;
             }},
            {"save an allocation",
             [this] {
                 alloc->cb_ok->press();
                 settle();
                 alloc->cb_cancel->press();
                 back_to_line();
                 return true;
             }},
            {"save a line with crates and allocations",
             [this] {
                 line->cb_ok->press();
                 return true;
             }},
            // the purchase form in two copies
            {"print layout of the purchase form",
             [this, &user] {
                 user.expect_print("d_otkupm_print", 2);
                 doc->cb_stampa->press();
                 return true;
             }},
            {"post",
             [this] {
                 doc->cb_knjizi->press();
                 return true;
             }},
        };
    }
};

}  // namespace otkup::testing
