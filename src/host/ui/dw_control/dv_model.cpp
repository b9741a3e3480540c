/*
 * Shows a data view's rows as a Qt table: it derives the grid columns from the definition, answers
 * Qt's role queries by reading the data view on demand, and hands edits to the commit callback.
 * The model observes the data view, so resets, inserts, deletes and item changes come in through
 * the dv_ methods and go out as Qt's notifications. rows_ is the count Qt has been told; once
 * constructed, it changes only between a begin and an end call. Rows count from 1 in the data view
 * and from 0 in Qt, so each crossing shifts by one.
 */
#include "host/ui/dw_control/dv_model.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

#include "host/db/parse.h"
#include "host/ui/controls/layout_units.h"

namespace otkup::host {

// Tests run from strict to loose: null matches only null, two numbers compare by value, a stored
// boolean counts as 1 or 0, and the rest compare as trimmed display text. The order of the
// arguments matters, as only the stored side is tried as a boolean.
bool same_code(const value& stored, const value& code) {
    if (stored.is_null() || code.is_null()) return stored.is_null() && code.is_null();
    auto a = stored.number(), b = code.number();
    if (a && b) return *a == *b;
    if (auto t = stored.boolean(); t && b) return *b == decimal(*t ? 1 : 0);
    return trim(stored.display()) == trim(code.display());
}

// The first matching code wins when several match. With nullopt the caller falls back to the data
// view's own text.
std::optional<std::string> code_display(const column_def& c, const value& v) {
    for (const code_item& k : c.codes)
        if (same_code(v, k.data)) return k.display;
    return std::nullopt;
}

std::string code_text(const value& code) {
    // Numbers go back in the workstation's notation, as if typed.
    if (auto d = code.number()) {
        std::string s = d->to_string();
        // With a decimal comma, 12.5 goes back as 12,5.
        if (char p = workstation_locale().decimal_point; p != '.')
            std::replace(s.begin(), s.end(), '.', p);
        return s;
    }
    return code.display();
}

namespace {
QColor qcolor(const report::rgb& c) { return QColor(c.r, c.g, c.b); }

Qt::Alignment qalign(report::align a) {
    switch (a) {
    case report::align::right: return Qt::AlignRight | Qt::AlignVCenter;
    case report::align::center: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool is_numeric(col_type t) { return t == col_type::integer || t == col_type::number; }

int default_width(const column_def& c) {
    if (c.display_width > 0) return c.display_width;
    switch (c.type) {
    case col_type::date: return 300;
    case col_type::datetime: return 480;
    case col_type::integer: return 260;
    case col_type::number: return 380;
    case col_type::boolean: return 160;
    default: break;
    }
    // room for as many digits as the column holds (codes are digits), and the cell's margins
    int chars = c.width > 0 ? std::min(c.width, 40) : 20;
    // In layout units: a width of 10 gives 10 * 34 + 40 = 380, a width of 3 gives 142 and is
    // raised to 160, and widths above 40 stop at 1400. A column without a width counts as 20
    // characters, 720 units.
    return std::max(160, chars * 34 + 40);
}

// The header band's text that stands over [x, x + w): the one overlapping it most.
const report::item* header_item_over(const report::layout* l, int x, int w) {
    if (!l) return nullptr;
    const report::band* h = l->find(report::band_kind::header);
    if (!h) return nullptr;
    const report::item* best = nullptr;
    int best_overlap = 0;
    for (const report::item& it : h->items) {
        if (it.kind != report::item_kind::text) continue;
        // A column spanning 100 to 300 and a text spanning 250 to 350 overlap by 300 - 250 = 50.
        // Items that don't touch give zero or less and never beat the initial 0; on a tie the
        // earlier item stays.
        int overlap = std::min(x + w, it.x + it.width) - std::max(x, it.x);
        if (overlap > best_overlap) best_overlap = overlap, best = &it;
    }
    return best;
}
QString header_over(const report::layout* l, int x, int w) {
    const report::item* it = header_item_over(l, x, w);
    return it ? QString::fromStdString(it->text) : QString();
}
// A heading drawn in a colour of its own in the header band keeps it in the grid.
std::optional<report::rgb> header_color_over(const report::layout* l, int x, int w) {
    const report::item* it = header_item_over(l, x, w);
    if (!it || it->color == report::rgb{}) return std::nullopt;
    return it->color;
}
}  // namespace

dv_model::dv_model(data_view& dv, QObject* parent) : QAbstractTableModel(parent), dv_(dv) {
    build_columns();
    rows_ = dv_.rows_arrived();
    dv_.add_observer(this);
}

// The data view is held by reference and must outlive the model, which has to unregister here so
// that no notification reaches a destroyed observer.
dv_model::~dv_model() { dv_.remove_observer(this); }

// The entries of cols_ point to items inside the layout of def_, so the two are always replaced
// together. After construction, call this only within a model reset, since the number of columns
// may change. Without a definition the grid has no columns.
void dv_model::build_columns() {
    def_ = dv_.def_ptr();
    cols_.clear();
    if (!def_) return;
    const data_view_def& d = *def_;
    const report::band* detail = d.layout ? d.layout->find(report::band_kind::detail) : nullptr;
    std::vector<const report::item*> placed;
    if (detail)
        for (const report::item& it : detail->items)
            if ((it.kind == report::item_kind::column || it.kind == report::item_kind::computed) && it.width > 0)
                placed.push_back(&it);
    // Grid columns follow the layout from left to right; the stable sort keeps the band's order
    // for items with the same x.
    std::stable_sort(placed.begin(), placed.end(), [](auto* a, auto* b) { return a->x < b->x; });

    auto add_column = [&](int ci, const report::item* it) {
        const column_def& c = d.columns[size_t(ci)];
        // An invisible column gets no grid column even when the layout places it.
        if (!c.visible) return;
        grid_column g;
        g.name = c.name;
        g.column = ci;
        g.item = it;
        g.numeric = is_numeric(c.type);
        g.width_units = it ? it->width : default_width(c);
        g.header = QString::fromStdString(c.header);
        g.header_color = c.header_color;
        // The column's own header wins. The header band is consulted only when that is empty, and
        // its colour only when the column names none.
        if (g.header.isEmpty() && it) {
            g.header = header_over(d.layout.get(), it->x, it->width);
            if (!g.header_color) g.header_color = header_color_over(d.layout.get(), it->x, it->width);
        }
        cols_.push_back(std::move(g));
    };
    auto add_computed = [&](int ci, const report::item* it) {
        const computed_def& c = d.computed[size_t(ci)];
        grid_column g;
        g.name = c.name;
        g.computed = ci;
        g.item = it;
        g.numeric = is_numeric(c.type);
        g.width_units = it ? it->width : 380;
        if (it) {
            g.header = header_over(d.layout.get(), it->x, it->width);
            g.header_color = header_color_over(d.layout.get(), it->x, it->width);
        }
        if (g.header.isEmpty()) g.header = QString::fromStdString(c.name);
        cols_.push_back(std::move(g));
    };

    if (!placed.empty()) {
        for (const report::item* it : placed) {
            // An item refers to its column by the column field or, if that is empty, by its own
            // name. A name that is neither a column nor a computed field is dropped.
            std::string_view name = it->column.empty() ? std::string_view(it->name) : std::string_view(it->column);
            if (int ci = d.column_index(name); ci >= 0 && it->kind == report::item_kind::column)
                add_column(ci, it);
            else if (int k = d.computed_index(name); k >= 0)
                add_computed(k, it);
        }
    } else {
        // With nothing placed in the detail band, columns come in definition order, then the
        // computed fields, with default widths and no item to take fonts or colours from.
        for (int i = 0; i < int(d.columns.size()); ++i) add_column(i, nullptr);
        for (int i = 0; i < int(d.computed.size()); ++i) add_computed(i, nullptr);
    }
    for (grid_column& g : cols_)
        if (g.item) {
            const report::font_def& f = g.item->font;
            // Only a font that differs from the default is stored; otherwise FontRole returns
            // nothing and the view's own font applies.
            if (f.bold || f.italic || f.underline || f.face != report::font_def{}.face ||
                f.points != report::font_def{}.points)
                g.font = units::font(f);
        }
}

// Unlike dv_reset, this rebuilds the columns even if the definition is the same, and it runs none
// of the reset callbacks.
void dv_model::rebuild() {
    beginResetModel();
    build_columns();
    rows_ = dv_.rows_arrived();
    endResetModel();
}

int dv_model::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_); }
int dv_model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cols_.size()); }

int dv_model::column_of(std::string_view name) const {
    for (size_t i = 0; i < cols_.size(); ++i)
        if (cols_[i].name == name) return int(i);
    return -1;
}

// Codes take precedence over the drop-down lookup. A value that neither translates is shown as the
// data view formats it.
QVariant dv_model::display(long row, const grid_column& g) const {
    if (g.column < 0) return QString::fromStdString(dv_.display_text(row, g.name));
    const column_def& c = def_->columns[size_t(g.column)];
    if (!c.codes.empty()) {
        if (auto s = code_display(c, dv_.get_item(row, g.column))) return QString::fromStdString(*s);
    } else if (!c.dddw.data_view.empty() && c.dddw.display_column != c.dddw.data_column && dddw_display) {
        if (auto s = dddw_display(g.column, dv_.get_item(row, g.column))) return QString::fromStdString(*s);
    }
    return QString::fromStdString(dv_.display_text(row, g.name));
}

QVariant dv_model::data(const QModelIndex& index, int role) const {
    ++data_calls;
    if (!index.isValid() || index.row() >= rows_ || index.column() >= int(cols_.size())) return {};
    const long row = long(index.row()) + 1;
    // The buffers may already have shrunk while Qt still counts the old rows; a row that is gone
    // must not be read.
    if (row > dv_.rows_arrived()) return {};
    const grid_column& g = cols_[size_t(index.column())];
    const column_def* c = g.column >= 0 ? &def_->columns[size_t(g.column)] : nullptr;
    const bool check = c && c->check_box && !c->codes.empty();
    switch (role) {
    case Qt::DisplayRole:
        // No text beside the check box, which alone shows the value.
        if (check) return {};
        return display(row, g);
    case Qt::EditRole:
        if (!c) return {};
        return QString::fromStdString(dv_.edit_text(row, g.name));
    case Qt::CheckStateRole:
        if (!check) return {};
        // The first code means checked; a value that doesn't match it shows as unchecked.
        return same_code(dv_.get_item(row, g.column), c->codes[0].data) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (g.item) return QVariant::fromValue(qalign(g.item->alignment));
        return QVariant::fromValue(g.numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        row_ctx ctx(dv_, row);
        // Background precedence is the item's expression, its fixed colour, then the row's
        // expression. An expression that yields nothing passes to the next.
        if (g.item && g.item->background_expr)
            if (auto b = g.item->background_expr(ctx)) return QBrush(qcolor(*b));
        if (g.item && g.item->background) return QBrush(qcolor(*g.item->background));
        if (def_->row_background)
            if (auto b = def_->row_background(ctx)) return QBrush(qcolor(*b));
        return {};
    }
    case Qt::ForegroundRole: {
        row_ctx ctx(dv_, row);
        if (g.item && g.item->color_expr)
            if (auto f = g.item->color_expr(ctx)) return QBrush(qcolor(*f));
        // Here the row's expression comes before the item's fixed colour, the reverse of the
        // background, so a row colour overrides a column's static one.
        if (def_->row_color)
            if (auto f = def_->row_color(ctx)) return QBrush(qcolor(*f));
        if (g.item && g.item->color != report::rgb{}) return QBrush(qcolor(g.item->color));
        return {};
    }
    case Qt::FontRole:
        if (g.font) return *g.font;
        return {};
    default:
        return {};
    }
}

QVariant dv_model::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= int(cols_.size())) return {};
    const grid_column& g = cols_[size_t(section)];
    if (role == Qt::DisplayRole) return g.header;
    if (role == Qt::ForegroundRole && g.header_color) return QBrush(qcolor(*g.header_color));
    if (role == Qt::TextAlignmentRole) {
        // Headings line up with their cells.
        if (g.item) return QVariant::fromValue(qalign(g.item->alignment));
        return QVariant::fromValue(g.numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags dv_model::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= int(cols_.size())) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const grid_column& g = cols_[size_t(index.column())];
    // Computed fields are read-only, and so is every column while no enterable callback is set.
    if (g.column < 0 || !enterable || !enterable(g.column, g.item)) return f;
    const column_def& c = def_->columns[size_t(g.column)];
    // Checkable instead of editable, so that no text editor opens over the box.
    if (c.check_box && !c.codes.empty()) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// The result is whatever commit returns. No dataChanged is emitted here; the repaint depends on
// dv_item_changed being called.
bool dv_model::setData(const QModelIndex& index, const QVariant& v, int role) {
    if (!index.isValid() || index.row() >= rows_ || !commit) return false;
    const grid_column& g = cols_[size_t(index.column())];
    if (g.column < 0) return false;
    const column_def& c = def_->columns[size_t(g.column)];
    const long row = long(index.row()) + 1;
    if (role == Qt::CheckStateRole && c.check_box && c.codes.size() >= 2) {
        bool on = v.toInt() == Qt::Checked;
        return commit(row, g.column, code_text(c.codes[on ? 0 : 1].data));
    }
    if (role != Qt::EditRole) return false;
    return commit(row, g.column, v.toString().toStdString());
}

// The columns are rebuilt only when the definition was replaced. about_to_reset runs while the old
// rows are still in place, was_reset once the new ones can be read.
void dv_model::dv_reset() {
    if (about_to_reset) about_to_reset();
    beginResetModel();
    if (dv_.def_ptr() != def_) build_columns();
    rows_ = dv_.rows_arrived();
    endResetModel();
    if (was_reset) was_reset();
    if (contents_changed) contents_changed();
}

void dv_model::dv_rows_inserted(long first, long count) {
    if (count <= 0) return;
    // The buffers must already hold the change when this is called. With 10 rows, 5 appended at
    // row 11 pass if 15 have arrived.
    if (first < 1 || first - 1 > rows_ || rows_ + count != dv_.rows_arrived()) {
        dv_reset();  // out of step with the buffers: start again rather than show wrong rows
        return;
    }
    // Qt wants the first and last new row, inclusive: first 3 and count 2 give 2 and 3.
    beginInsertRows({}, int(first - 1), int(first - 1 + count - 1));
    rows_ += count;
    endInsertRows();
    if (contents_changed) contents_changed();
}

void dv_model::dv_rows_deleted(long first, long count) {
    if (count <= 0) return;
    // Deleting 2 rows from row 9 of 10 just fits: 9 - 1 + 2 = 10.
    if (first < 1 || first - 1 + count > rows_ || rows_ - count != dv_.rows_arrived()) {
        dv_reset();
        return;
    }
    beginRemoveRows({}, int(first - 1), int(first - 1 + count - 1));
    rows_ -= count;
    endRemoveRows();
    if (contents_changed) contents_changed();
}

void dv_model::dv_item_changed(long row, int /*column*/) {
    if (quiet_) {
        changed_while_quiet_ = true;
    } else if (row >= 1 && row <= rows_ && !cols_.empty()) {
        // The whole row: computed fields and colours of the row may read the changed column.
        emit dataChanged(index(int(row - 1), 0), index(int(row - 1), int(cols_.size()) - 1));
    }
    if (contents_changed) contents_changed();
}

// Item changes made while quiet are merged into one repaint of the whole grid when quiet ends.
// Inserts, deletes and resets are not held back, nor is contents_changed.
void dv_model::set_quiet(bool on) {
    quiet_ = on;
    if (on || !changed_while_quiet_) return;
    changed_while_quiet_ = false;
    if (rows_ > 0 && !cols_.empty()) emit dataChanged(index(0, 0), index(int(rows_ - 1), int(cols_.size()) - 1));
}

void dv_model::dv_current_row_changed(long row) {
    if (current_row_changed) current_row_changed(row);
}

}  // namespace otkup::host
