// The contents of the window's areas that App::update lays out, each drawn by its own part of the
// shell. The frame calls them in this order every frame: top bar, status bar, stripe, side panel
// content, then (inside the central area) the tab strip and the page.
#pragma once

#include <tessel_ui/ui.hpp>

namespace halvex::frame {

class App;

// The bar across the top of the window, 40 points high; `content_width` is the frame's W.
void top_bar(App& app, tessel_ui::Ui& ui, float content_width);
// The bar across the bottom of the window, 26 points high.
void status_bar(App& app, tessel_ui::Ui& ui);
// The column of section buttons at the left edge, 40 points wide.
void stripe(App& app, tessel_ui::Ui& ui);
// The section the side panel shows (`App::side_section`).
void side_content(App& app, tessel_ui::Ui& ui);
// The project tags page, the page of the "tags" tab.
void tags_page(App& app, tessel_ui::Ui& ui);
// Fills `palette_rows` and `palette_actions` from the plug-ins and the project when the palette opens.
void refresh_palette(App& app);
// The command palette while `palette_open` is set, drawn by the dialog layer.
void palette(App& app, tessel_ui::Ui& ui);

}  // namespace halvex::frame
