#pragma once
// The host's frame: a main window whose MDI area holds every sheet; `win_menu` lists them.
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>

namespace otkup::host {

class w_proba_frame_t : public QMainWindow {
    Q_OBJECT
public:
    explicit w_proba_frame_t(QWidget* parent = nullptr);
    QMdiArea* mdi() const { return mdi_; }
    QMenu* window_menu() const { return win_menu_; }
    // The menu position of the window menu, under which the sheets are listed.
    int window_menu_position() const;

protected:
    // Closing the frame closes its sheets first; a sheet that refuses keeps the frame open.
    void closeEvent(QCloseEvent* e) override;

private:
    void rebuild_window_menu();
    QMdiArea* mdi_;
    QMenu* win_menu_;
};

// The frame the program opened (null before that, and in tests that need none).
w_proba_frame_t*& w_proba_frame();

}  // namespace otkup::host
