#pragma once
// The road of one purchase as a list of steps, so that two roads (the full season and one tenth
// of it, each on its own connection) can take turns step by step, and so that the same road can
// run next to the server and through the delay proxy. Included by season_bench.cpp after the
// clerk and the helpers it works with (settle, type, last_form, the_clerk).

// The road of one purchase, step by step.
struct road {
    std::string komitent = "P00004", rj = "PR01";
    std::vector<window_ref> opened;
    w_otkupm* list = nullptr;
    w_otkupm_d* doc = nullptr;
    w_otkupm1_d* line = nullptr;
    w_otkup_amb_d* crates = nullptr;
    w_otkupm1_palete_d* alloc = nullptr;
    std::string nalog, pallet;
    std::vector<std::string> errors;

    // `act` is what the clerk waits for (timed); `before` and `after` are the typing around it.
    // A step whose act answers false ends the road.
    struct step {
        const char* name;
        std::function<bool()> act;
        std::function<void()> before = {}, after = {};
    };

    void check_messages(const char* step) {
        for (auto& m : the_clerk().messages) errors.push_back(std::string(step) + ": " + m);
        the_clerk().messages.clear();
    }
    static void back_to(w_otkupm1_d* line) {
        line->widget()->activateWindow();
        line->cb_pal_plus->setFocus();
        QApplication::processEvents();
    }

    std::vector<step> steps() {
        std::vector<step> v;
        if (!list)
            // to its last row: the rest would otherwise be read by the next step's first statement
            v.push_back({"open the document list", [this] {
                             list = dynamic_cast<w_otkupm*>(open_sheet("w_otkupm"));
                             while (list && list->dw_browse->dv().fetching()) QCoreApplication::processEvents();
                             if (list) opened.push_back(list);
                             return list != nullptr;
                         }});
        v.push_back({"number a new document", [this] {
                         list->cb_dodaj->press();
                         doc = last_form<w_otkupm_d>();
                         if (doc) opened.push_back(doc);
                         return doc != nullptr;
                     }});
        v.push_back({"save a header", [this] {
                         doc->cb_snimi->press();
                         return true;
                     },
                     [this] {
                         nalog = doc->dw_1->dv().get_item_string(1, "dokument") + "/600";
                         type(*doc->dw_1, "komitent", komitent);
                         type(*doc->dw_1, "rj", rj);
                     },
                     [this] { check_messages("header"); }});
        v.push_back({"open a new line form", [this] {
                         doc->cb_dodaj->press();
                         line = last_form<w_otkupm1_d>();
                         if (line) opened.push_back(line);
                         return line != nullptr;
                     }});
        v.push_back({"open the crate form", [this] {
                         line->cb_amb_plus->press();
                         crates = last_form<w_otkup_amb_d>();
                         if (crates) opened.push_back(crates);
                         return crates != nullptr;
                     },
                     [this] {
                         type(*line->dw_1, "roba", "100001");
                         type(*line->dw_1, "bruto", "130");
                         type(*line->dw_1, "ostalo_tara", "1");
                     }});
        v.push_back({"save the line's crates", [this] {
                         crates->cb_ok->press();
                         settle();
                         crates->cb_cancel->press();
                         back_to(line);
                         return true;
                     },
                     [this] {
                         type(*crates->dw_1, "sif_amb", "GPL");
                         type(*crates->dw_1, "razduzenje", "40");
                     },
                     [this] { check_messages("crates"); }});
        v.push_back({"open the allocation form", [this] {
                         line->cb_pal_plus->press();
                         alloc = last_form<w_otkupm1_palete_d>();
                         if (alloc) opened.push_back(alloc);
                         return alloc != nullptr;
                     }});
        v.push_back({"open-pallet pick list with a new pallet", [this] {
                         type(*alloc->dw_1, "sif_pal", "NOVA");
                         return true;
                     },
                     [this] {
                         the_clerk().on_modal["w_otvorene_paleteh"] = [this](window& w) {
                             auto& l = dynamic_cast<w_otvorene_paleteh&>(w);
                             l.cb_dodaj_paletu->press();
                             pallet = l.em_nova_paleta->get_text();
                             l.cb_potvrdi->press();
                             l.choose_value(pallet);
                         };
                     }});
        v.push_back({"crate pick list of the line", [this] {
                         type(*alloc->dw_1, "sif_amb", "?");
                         return true;
                     },
                     [] {
                         the_clerk().on_modal["w_amb_raspodelah"] = [](window& w) {
                             dynamic_cast<w_help&>(w).choose_value("GPL");
                         };
                     }});
        v.push_back({"save an allocation", [this] {
                         alloc->cb_ok->press();
                         settle();
                         alloc->cb_cancel->press();
                         back_to(line);
                         return true;
                     },
                     {}, [this] { check_messages("allocation"); }});
        v.push_back({"save a line with crates and allocations", [this] {
                         line->cb_ok->press();
                         return true;
                     },
                     {}, [this] { check_messages("line"); }});
        v.push_back({"print layout of the purchase form", [this] {
                         doc->cb_stampa->press();
                         return true;
                     }});
        v.push_back({"post", [this] {
                         doc->cb_knjizi->press();
                         return true;
                     },
                     {}, [this] { check_messages("post"); }});
        return v;
    }

    // Closes the purchase's windows, keeping the list: the road ends with their commit.
    void finish() {
        settle();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            if (*it && *it != list && !(*it)->is_closed()) (*it)->close_window();
        opened.erase(std::remove_if(opened.begin(), opened.end(), [&](window_ref& r) { return r != list; }),
                     opened.end());
        doc = nullptr, line = nullptr, crates = nullptr, alloc = nullptr;
        settle();
    }

    // Runs one step: false when the road cannot go on.
    bool run_step(step& s, const std::function<void(const char*, const std::function<void()>&)>& timed) {
        if (s.before) s.before();
        bool ok = true;
        timed(s.name, [&] { ok = s.act(); });
        if (s.after) s.after();
        return ok;
    }

    // The whole road; `timed(step, fn)` times each step.
    bool run(const std::function<void(const char*, const std::function<void()>&)>& timed) {
        errors.clear();
        the_clerk().messages.clear();
        auto v = steps();
        for (auto& s : v)
            if (!run_step(s, timed)) return false;
        finish();
        return errors.empty();
    }
};
