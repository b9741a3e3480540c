/*
 * Builds the controls of the main window and turns clicks and list selections into opened sheets.
 * create() lays out the controls, looks up their pointers by name and then attaches the handlers,
 * so nothing may use a pointer before it has run. Each button is tied to one fixed window class,
 * while the report list finds its class by searching report_items for the text shown. The clock
 * text is written by show_time(), which open() and timer() share.
 */
#include "shell/w_otkup_glavni.h"

#include <QTime>

namespace otkup {

using namespace otkup::host;

namespace {

// Every window of the main window opens the same way: a sheet of the frame at win_menu,
// arrangement 2, no parameter; the handler does not wait and does not look at the result.
void open_top_window(std::string_view class_name) { open_sheet(class_name, {}, 2); }

}  // namespace

w_otkup_glavni::w_otkup_glavni() : w_dijalog("w_otkup_glavni") {}

void w_otkup_glavni::create() {
    w_dijalog::create();
    resize_to(4407, 2120);
    const report::font_def arial20{"Arial", 20}, arial16{"Arial", 16}, arial10{"Arial", 10}, tahoma10{"Tahoma", 10};
    // The buttons stand in two columns: the left one runs from x 41 to 1266 (41 + 1225), the right
    // one from 1454 to 2679. The wide buttons span both and end by 2684, which keeps them clear of
    // the report list at x 2775.
    build_controls(*this, {
        {.kind = control_kind::button, .name = "cb_1", .text = "&Otkup", .x = 37, .y = 28, .width = 2629, .height = 488,
         .font = arial20, .tab_order = 10},
        {.kind = control_kind::button, .name = "cb_2", .text = "Šifarnik &paleta", .x = 41, .y = 576, .width = 1225,
         .height = 164, .font = arial16, .tab_order = 20},
        {.kind = control_kind::button, .name = "cb_3", .text = "Šifarnik &ambalaže", .x = 41, .y = 772, .width = 1225,
         .height = 164, .font = arial16, .tab_order = 30},
        {.kind = control_kind::button, .name = "cb_4", .text = "&Zaduženje ambalaže", .x = 1454, .y = 576,
         .width = 1225, .height = 164, .font = arial16, .tab_order = 40},
        {.kind = control_kind::static_text, .name = "st_time", .text = "22:20", .x = 3625, .y = 28, .width = 681,
         .height = 108, .font = {"Courier New", 18, true}, .tab_order = 0, .visible = false, .border = true},
        {.kind = control_kind::button, .name = "cb_5", .text = "Paletne &liste", .x = 1454, .y = 764, .width = 1225,
         .height = 164, .font = arial16, .tab_order = 50},
        {.kind = control_kind::button, .name = "cb_podesavanje", .text = "Podešavanje", .x = 41, .y = 1724,
         .width = 1088, .height = 164, .font = arial10, .tab_order = 60},
        {.kind = control_kind::button, .name = "cb_6", .text = "&Uporedni pregled - otkupljivač - proizvodjači ",
         .x = 46, .y = 968, .width = 2638, .height = 164, .font = arial16, .tab_order = 70},
        {.kind = control_kind::drop_down_list_box, .name = "ddlb_izvestaji", .x = 2775, .y = 136, .width = 1513,
         .height = 1036, .font = tahoma10, .tab_order = 80,
         .list = {.always_show_list = true, .allow_edit = true, .sorted = false, .h_scroll = true, .v_scroll = true}},
        {.kind = control_kind::static_text, .name = "st_1", .text = "Izveštaji", .x = 2779, .y = 68, .width = 462,
         .height = 64, .font = tahoma10, .tab_order = 0},
        {.kind = control_kind::button, .name = "cb_7", .text = "Obrada robe", .x = 41, .y = 1176, .width = 1225,
         .height = 164, .font = arial16, .tab_order = 90},
        {.kind = control_kind::button, .name = "cb_8", .text = "Kep knjiga", .x = 1454, .y = 1176, .width = 1225,
         .height = 164, .font = arial16, .tab_order = 100},
        {.kind = control_kind::button, .name = "cb_9", .text = "Zbirni otkupni list", .x = 41, .y = 1380,
         .width = 2642, .height = 164, .font = arial16, .tab_order = 110},
    });
    // These lookups have to follow build_controls, which creates the controls. The strings repeat
    // the .name values above, so renaming a control means changing both places.
    cb_1 = get<button>("cb_1");
    cb_2 = get<button>("cb_2");
    cb_3 = get<button>("cb_3");
    cb_4 = get<button>("cb_4");
    st_time = get<static_text>("st_time");
    cb_5 = get<button>("cb_5");
    cb_podesavanje = get<button>("cb_podesavanje");
    cb_6 = get<button>("cb_6");
    ddlb_izvestaji = get<drop_down_list_box>("ddlb_izvestaji");
    st_1 = get<static_text>("st_1");
    cb_7 = get<button>("cb_7");
    cb_8 = get<button>("cb_8");
    cb_9 = get<button>("cb_9");

    st_time->set_colors({255, 255, 255}, report::rgb{0, 128, 128});
    std::vector<std::string> items;
    // The list is filled from the same array the selection handler searches, so a report added to
    // report_items gets its entry and its window together.
    for (const auto& [text, cls] : report_items) items.emplace_back(text);
    ddlb_izvestaji->set_items(items);

    // the ancestor's buttons: exit moved, resized and last in the tab order; "Snimi" unused
    cb_cancel->place(3319, 1716, 873, 164);
    cb_cancel->set_font(arial16);
    // Comes after cb_9, whose 110 is the highest tab order given above, and leaves room for more
    // controls between them.
    cb_cancel->tab_order = 200;
    cb_ok->move_to(1211, 1764);
    cb_ok->set_visible(false);
    cb_ok->set_enabled(false);

    // The button handlers capture nothing: they depend on the class name alone, not on the state
    // of this window. The names are plain strings, so a misspelt one still compiles.
    cb_1->on_clicked = [] { open_top_window("w_otkupm"); };
    cb_2->on_clicked = [] { open_top_window("w_paleta_sif"); };
    cb_3->on_clicked = [] { open_top_window("w_ambalaza"); };
    cb_4->on_clicked = [] { open_top_window("w_amb_promet"); };
    cb_5->on_clicked = [] { open_top_window("w_paletne_liste"); };
    cb_podesavanje->on_clicked = [] { open_top_window("w_otkup_podesavanje"); };
    cb_6->on_clicked = [] { open_top_window("w_otkup_uporedni_otkupljivac_proizv"); };
    cb_7->on_clicked = [] { open_top_window("w_otkup_obr_rob"); };
    cb_8->on_clicked = [] { open_top_window("w_otkup_kepu"); };
    cb_9->on_clicked = [] { open_top_window("w_otkup_zbirni"); };
    ddlb_izvestaji->on_selectionchanged = [this](int index) { ddlb_izvestaji_selectionchanged(index); };
}

void w_otkup_glavni::open() {
    w_dijalog::open();
    // Replaces the fixed text "22:20" from create() at once, without waiting for the first timer
    // event.
    show_time();
}

void w_otkup_glavni::timer() {
    w_dijalog::timer();
    show_time();
}

// Takes the local time of the machine, formatted as 24-hour hours, minutes and seconds, for
// example 07:05:09.
void w_otkup_glavni::show_time() { st_time->set_text(QTime::currentTime().toString("HH:mm:ss").toStdString()); }

// Looks the text up in report_items and opens the class paired with it. "Kartice ambalaže" opens
// w_otkup_kartica_ambalaze, while "kartice ambalaže" matches nothing. The list allows typing, so
// text without a match is possible; it opens no window and gives no message.
void w_otkup_glavni::ddlb_izvestaji_selectionchanged(int) {
    // by the exact text, not by the index: whole string, case and diacritics
    const std::string text = ddlb_izvestaji->get_text();
    for (const auto& [item, cls] : report_items)
        if (text == item) {
            open_top_window(cls);
            // Ends the search at the first match, so one selection opens at most one sheet even if
            // two entries had the same text.
            return;
        }
}

static window_registrar reg{"w_otkup_glavni", [] { return new w_otkup_glavni; }};

}  // namespace otkup
