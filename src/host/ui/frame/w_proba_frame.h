#pragma once
// The host's frame: a main window whose MDI area holds every sheet; `win_menu` lists them.
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>

#include <string>
#include <vector>

class QMdiSubWindow;

namespace otkup::host {

class w_proba_frame_t : public QMainWindow {
    Q_OBJECT
public:
    explicit w_proba_frame_t(QWidget* parent = nullptr);
    ~w_proba_frame_t() override;
    QMdiArea* mdi() const { return mdi_; }
    QMenu* window_menu() const { return win_menu_; }
    // The menu position of the window menu, under which the sheets are listed.
    int window_menu_position() const;
    // The window class the frame opens (and reopens from its menu) as the module's main window.
    void set_main_window(std::string class_name);
    // Opens the main window, or brings it to the front when it is open.
    void open_main_window();
    // Sheets from the most recently active, for going back to the one the user came from.
    std::vector<QMdiSubWindow*> activation_history() const;

protected:
    // Closing the frame closes its sheets first; a sheet that refuses keeps the frame open.
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void rebuild_window_menu();
    void sheet_activated(QMdiSubWindow* s);
    void sheet_gone(QMdiSubWindow* s);
    QMdiArea* mdi_;
    QMenu* win_menu_;
    QAction* main_action_ = nullptr;
    std::string main_class_;
    std::vector<QPointer<QMdiSubWindow>> history_;  // most recent first
};

// The frame the program opened (null before that, and in tests that need none).
w_proba_frame_t*& w_proba_frame();

// The button of the active sheet whose caption has `key` as its accelerator ("&Dodaj" for D);
// null when the active sheet has none or more than one that can be pressed.
class button;
button* sheet_accelerator(QWidget* sheet, QChar key);

}  // namespace otkup::host
