// The program's toolbar and list pictures: which picture stands at which
// index of which strip file, and how each one is drawn.
//
// A strip is one row of equal cells, cell i holding picture i. Toolbar strips
// (ui3/*_toolbar.png, ui3/window_menu.png) are RGBA with a transparent
// background; their cells follow the buttons of the toolbar in order, each
// named by its command id. The three list strips (object_list.png,
// visible_locked.png, insert_sound.png) are RGB on magenta (0xFF00FF), the
// colour their users treat as transparent.
#pragma once

#include <QPainter>
#include <QSize>
#include <QString>
#include <vector>

namespace kvtools {

// Draws one picture on a 24 x 24 grid.
using DrawFn = void (*)(QPainter&);

struct StripPicture {
    int command; // the command id of the button, or -1 for list pictures
    const char* what; // what the picture shows, for readers of the table
    DrawFn draw;
};

struct Strip {
    QString fileName; // relative to the program folder
    QSize cell; // pixels of one picture
    bool magentaBackground; // false: transparent background
    std::vector<StripPicture> pictures;
};

// Every strip of the program folder's ui3 folder.
const std::vector<Strip>& toolbarStrips();

} // namespace kvtools
