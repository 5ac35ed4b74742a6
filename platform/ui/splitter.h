// A static splitter: a grid of panes (one row of columns, or one column of rows) divided by bars
// the user drags. Each pane holds a window (a form, a canvas host, another splitter). The last
// pane takes what the others leave; the others keep their sizes when the splitter grows.
#pragma once

#include "platform/nstexport.h"
#include "platform/ui/window.h"

#include <vector>

namespace ui {

class NST_EXPORT Splitter : public Window {
  public:
    // `rows` x `cols` panes; one of the two must be 1. `border` draws a frame around the panes.
    Splitter(int rows, int cols, bool border = false);
    ~Splitter() override;

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Puts a window into a pane (it becomes the splitter's child), with its initial width and
    // height in pixels (the one that runs along the splitter's direction counts).
    void setPane(int row, int col, Window& pane, int width = 0, int height = 0);
    Window* pane(int row, int col) const;

    // The ideal and smallest size of a column (rows likewise); recalcLayout applies them.
    void setColumnInfo(int col, int ideal, int min);
    void getColumnInfo(int col, int& current, int& min) const;
    void setRowInfo(int row, int ideal, int min);
    void getRowInfo(int row, int& current, int& min) const;
    // Lays the panes out by their ideal sizes.
    void recalcLayout();

  protected:
    void onSize(int cx, int cy) override;

  private:
    int index(int row, int col) const { return cols_ > 1 ? col : row; }
    void setInfo(int i, int ideal, int min);
    void getInfo(int i, int& current, int& min) const;
    int rows_;
    int cols_;
    std::vector<Window*> panes_;
    std::vector<int> ideal_;
    std::vector<int> min_;
};

} // namespace ui
