// The Lucide icon glyphs the program draws, by their Lucide names. Each is one private-use code point
// of the icon font (lucide-static 1.62.0), written as its three UTF-8 bytes so it can sit inside a
// text run of the proportional families.
#pragma once

#include <array>
#include <string_view>

namespace tessel_ui::icons {

using Glyph = std::string_view;

// The constants stand in ascending code point order, the same order as `used_code_points`, so a
// constant's place here is its place in the table. This one has place 0 and the compact code point
// 0x100. A new glyph needs an entry in both: without the table entry the icon ranges leave it out
// and `compact_icon_code_point` answers 0xFFFF for it.
inline constexpr Glyph activity = "\xee\x80\xb8";                // U+E038
inline constexpr Glyph arrow_down = "\xee\x81\x82";              // U+E042
// This code point and the next are neighbours, so `icon_glyph_ranges` covers both with a single
// pair, 0xE048 to 0xE049.
inline constexpr Glyph arrow_left = "\xee\x81\x88";              // U+E048
inline constexpr Glyph arrow_right = "\xee\x81\x89";             // U+E049
inline constexpr Glyph arrow_up_right = "\xee\x81\x8d";          // U+E04D
inline constexpr Glyph ban = "\xee\x81\x91";                     // U+E051
inline constexpr Glyph bell = "\xee\x81\x99";                    // U+E059
inline constexpr Glyph box = "\xee\x81\xa1";                     // U+E061
// Place 8, so its compact code point is 0x108.
inline constexpr Glyph check = "\xee\x81\xac";                   // U+E06C
inline constexpr Glyph chevron_down = "\xee\x81\xad";            // U+E06D
// U+E06E is not in the table, so the run that ends at U+E06D is closed and a new pair, 0xE06F to
// 0xE06F, begins. `in_icon_glyph_ranges(0xE06E)` is false, and `GlyphSet::add` refuses it.
inline constexpr Glyph chevron_right = "\xee\x81\xaf";           // U+E06F
inline constexpr Glyph circle = "\xee\x81\xb6";                  // U+E076
// Order follows the code point and not the name, so this stands beside `circle`, far from
// `alert_triangle`.
inline constexpr Glyph alert_circle = "\xee\x81\xb7";            // U+E077
inline constexpr Glyph pause_circle = "\xee\x81\xbf";            // U+E07F
// The last two bytes both change from the glyph before, yet the code points are neighbours: 0xE07F
// + 1 = 0xE080. The two share one range pair.
inline constexpr Glyph play_circle = "\xee\x82\x80";             // U+E080
inline constexpr Glyph x_circle = "\xee\x82\x84";                // U+E084
// Place 16, compact 0x110. A glyph inserted before it, say at U+E085, would push it to 0x111 and
// move every later icon up by one, so compact code points hold only for one state of the table and
// should not be stored.
inline constexpr Glyph clock = "\xee\x82\x87";                   // U+E087
inline constexpr Glyph copy = "\xee\x82\x9e";                    // U+E09E
inline constexpr Glyph cpu = "\xee\x82\xa9";                     // U+E0A9
inline constexpr Glyph download = "\xee\x82\xb2";                // U+E0B2
inline constexpr Glyph more_horizontal = "\xee\x82\xb6";         // U+E0B6
inline constexpr Glyph external_link = "\xee\x82\xb9";           // U+E0B9
inline constexpr Glyph eye = "\xee\x82\xba";                     // U+E0BA
inline constexpr Glyph file_input = "\xee\x83\x85";              // U+E0C5
inline constexpr Glyph file_plus = "\xee\x83\x89";               // U+E0C9
inline constexpr Glyph file_text = "\xee\x83\x8c";               // U+E0CC
inline constexpr Glyph flask_conical = "\xee\x83\x95";           // U+E0D5
inline constexpr Glyph folder = "\xee\x83\x97";                  // U+E0D7
inline constexpr Glyph folder_plus = "\xee\x83\x99";             // U+E0D9
inline constexpr Glyph filter = "\xee\x83\x9c";                  // U+E0DC
inline constexpr Glyph git_commit = "\xee\x83\xa3";              // U+E0E3
inline constexpr Glyph git_merge = "\xee\x83\xa4";               // U+E0E4
inline constexpr Glyph globe = "\xee\x83\xa8";                   // U+E0E8
inline constexpr Glyph hash = "\xee\x83\xaf";                    // U+E0EF
inline constexpr Glyph inbox = "\xee\x83\xb7";                   // U+E0F7
inline constexpr Glyph info = "\xee\x83\xb9";                    // U+E0F9
// Place 36, which is 0x24, so the compact code point is 0x124.
inline constexpr Glyph layout_grid = "\xee\x83\xbf";             // U+E0FF
inline constexpr Glyph list = "\xee\x84\x86";                    // U+E106
// First of three neighbours. The pair starts as 0xE10A, 0xE10A, and its end then moves to 0xE10B
// and 0xE10C, so three icons take one pair.
inline constexpr Glyph loader_2 = "\xee\x84\x8a";                // U+E10A
inline constexpr Glyph lock = "\xee\x84\x8b";                    // U+E10B
inline constexpr Glyph unlock = "\xee\x84\x8c";                  // U+E10C
inline constexpr Glyph minus = "\xee\x84\x9c";                   // U+E11C
inline constexpr Glyph moon = "\xee\x84\x9e";                    // U+E11E
inline constexpr Glyph network = "\xee\x84\xa5";                 // U+E125
inline constexpr Glyph pause = "\xee\x84\xae";                   // U+E12E
inline constexpr Glyph play = "\xee\x84\xbc";                    // U+E13C
inline constexpr Glyph plus = "\xee\x84\xbd";                    // U+E13D
inline constexpr Glyph radio = "\xee\x85\x82";                   // U+E142
inline constexpr Glyph refresh_cw = "\xee\x85\x85";              // U+E145
inline constexpr Glyph repeat = "\xee\x85\x86";                  // U+E146
inline constexpr Glyph rss = "\xee\x85\x8a";                     // U+E14A
inline constexpr Glyph save = "\xee\x85\x8d";                    // U+E14D
// U+E151 to U+E154 form the longest run in the table: four icons in one range pair.
inline constexpr Glyph search = "\xee\x85\x91";                  // U+E151
inline constexpr Glyph send = "\xee\x85\x92";                    // U+E152
inline constexpr Glyph server = "\xee\x85\x93";                  // U+E153
inline constexpr Glyph settings = "\xee\x85\x94";                // U+E154
inline constexpr Glyph share_2 = "\xee\x85\x96";                 // U+E156
// Place 57, which is 0x39, so the compact code point is 0x139. U+E157 is absent, so it does not
// join the pair of the glyph before it.
inline constexpr Glyph shield = "\xee\x85\x98";                  // U+E158
inline constexpr Glyph square = "\xee\x85\xa7";                  // U+E167
inline constexpr Glyph sun = "\xee\x85\xb8";                     // U+E178
inline constexpr Glyph table = "\xee\x85\xbd";                   // U+E17D
inline constexpr Glyph tag = "\xee\x85\xbf";                     // U+E17F
inline constexpr Glyph terminal = "\xee\x86\x81";                // U+E181
inline constexpr Glyph trash_2 = "\xee\x86\x8e";                 // U+E18E
// Place 64 gives the compact code point 0x140, and `icon_at_compact_code_point(0x140)` leads back
// to 0xE193.
inline constexpr Glyph alert_triangle = "\xee\x86\x93";          // U+E193
inline constexpr Glyph upload = "\xee\x86\x9e";                  // U+E19E
inline constexpr Glyph x = "\xee\x86\xb2";                       // U+E1B2
inline constexpr Glyph equal_not = "\xee\x86\xbe";               // U+E1BE
inline constexpr Glyph gauge = "\xee\x86\xbf";                   // U+E1BF
inline constexpr Glyph list_ordered = "\xee\x87\x91";            // U+E1D1
inline constexpr Glyph timer = "\xee\x87\xa0";                   // U+E1E0
inline constexpr Glyph binary = "\xee\x87\xb2";                  // U+E1F2
inline constexpr Glyph rotate_ccw_clock = "\xee\x87\xb5";        // U+E1F5
inline constexpr Glyph pencil = "\xee\x87\xb9";                  // U+E1F9
inline constexpr Glyph shield_alert = "\xee\x87\xbe";            // U+E1FE
inline constexpr Glyph shield_check = "\xee\x87\xbf";            // U+E1FF
// Ends the run that starts at U+E1FE. Runs are found by adding one to the code point, so passing
// from 0xE1FF to 0xE200 does not break the pair.
inline constexpr Glyph shield_close = "\xee\x88\x80";            // U+E200
inline constexpr Glyph bug = "\xee\x88\x8c";                     // U+E20C
inline constexpr Glyph skull = "\xee\x88\xa1";                   // U+E221
inline constexpr Glyph check_circle_2 = "\xee\x88\xa6";          // U+E226
// Place 80, which is 0x50, so the compact code point is 0x150.
inline constexpr Glyph function_square = "\xee\x88\xad";         // U+E22D
inline constexpr Glyph verified = "\xee\x89\x81";                // U+E241
inline constexpr Glyph folder_open = "\xee\x89\x87";             // U+E247
inline constexpr Glyph arrow_left_right = "\xee\x89\x8a";        // U+E24A
inline constexpr Glyph pin = "\xee\x89\x99";                     // U+E259
inline constexpr Glyph waves_horizontal = "\xee\x8a\x83";        // U+E283
inline constexpr Glyph git_fork = "\xee\x8a\x8d";                // U+E28D
inline constexpr Glyph eraser = "\xee\x8a\x8f";                  // U+E28F
inline constexpr Glyph hourglass = "\xee\x8a\x96";               // U+E296
inline constexpr Glyph sliders_horizontal = "\xee\x8a\x9a";      // U+E29A
inline constexpr Glyph undo_2 = "\xee\x8a\xa1";                  // U+E2A1
inline constexpr Glyph line_chart = "\xee\x8a\xa5";              // U+E2A5
// The jump from U+E2A5 to here leaves no hole in the compact numbering: the glyph before has place
// 91 and 0x15B, this one place 92 and 0x15C.
inline constexpr Glyph file_diff = "\xee\x8c\x97";               // U+E317
inline constexpr Glyph folder_input = "\xee\x8c\xb4";            // U+E334
inline constexpr Glyph folder_tree = "\xee\x8c\xbc";             // U+E33C
inline constexpr Glyph circle_dot = "\xee\x8d\x85";              // U+E345
inline constexpr Glyph usb = "\xee\x8d\x96";                     // U+E356
// Place 97, compact 0x161. It shares a range pair with the next glyph, 0xE36A to 0xE36B, though
// each keeps a compact code point of its own.
inline constexpr Glyph curly_braces = "\xee\x8d\xaa";            // U+E36A
inline constexpr Glyph file_json = "\xee\x8d\xab";               // U+E36B
inline constexpr Glyph heart_pulse = "\xee\x8d\xae";             // U+E36E
inline constexpr Glyph plug = "\xee\x8d\xbf";                    // U+E37F
inline constexpr Glyph check_check = "\xee\x8e\x8e";             // U+E38E
inline constexpr Glyph router = "\xee\x8e\xbf";                  // U+E3BF
// Place 103, which is 0x67, so the compact code point is 0x167.
inline constexpr Glyph radio_tower = "\xee\x90\x84";             // U+E404
inline constexpr Glyph list_tree = "\xee\x90\x88";               // U+E408
inline constexpr Glyph split = "\xee\x91\x80";                   // U+E440
inline constexpr Glyph plug_zap_2 = "\xee\x91\x9c";              // U+E45C
// Closes the pair 0xE45C to 0xE45D; U+E460 starts another, since a run allows no gap at all.
inline constexpr Glyph unplug = "\xee\x91\x9d";                  // U+E45D
inline constexpr Glyph list_filter = "\xee\x91\xa0";             // U+E460
inline constexpr Glyph user_2 = "\xee\x91\xa8";                  // U+E468
inline constexpr Glyph variable = "\xee\x91\xb3";                // U+E473
inline constexpr Glyph radar = "\xee\x92\x97";                   // U+E497
inline constexpr Glyph key_round = "\xee\x92\xa3";               // U+E4A3
inline constexpr Glyph layers_3 = "\xee\x94\xa9";                // U+E529
inline constexpr Glyph waypoints = "\xee\x95\x82";               // U+E542
inline constexpr Glyph panels_top_bottom = "\xee\x96\x8a";       // U+E58A
// Last in the table at place 116, so the compact code points end at 0x174. 0x175 would be place
// 117, which is not below the table's size, and `icon_at_compact_code_point` returns it unchanged.
// A glyph with a higher code point can be appended without moving the others, but the table's
// declared size of 117 must grow with it.
inline constexpr Glyph ethernet_port = "\xee\x98\xa0";           // U+E620

// Every code point above: the atlas rasterises these and only these from the icon font.
inline constexpr std::array<char32_t, 117> used_code_points{
0xE038, 0xE042, 0xE048, 0xE049, 0xE04D, 0xE051, 0xE059, 0xE061, 0xE06C, 0xE06D,
0xE06F, 0xE076, 0xE077, 0xE07F, 0xE080, 0xE084, 0xE087, 0xE09E, 0xE0A9, 0xE0B2,
0xE0B6, 0xE0B9, 0xE0BA, 0xE0C5, 0xE0C9, 0xE0CC, 0xE0D5, 0xE0D7, 0xE0D9, 0xE0DC,
0xE0E3, 0xE0E4, 0xE0E8, 0xE0EF, 0xE0F7, 0xE0F9, 0xE0FF, 0xE106, 0xE10A, 0xE10B,
0xE10C, 0xE11C, 0xE11E, 0xE125, 0xE12E, 0xE13C, 0xE13D, 0xE142, 0xE145, 0xE146,
0xE14A, 0xE14D, 0xE151, 0xE152, 0xE153, 0xE154, 0xE156, 0xE158, 0xE167, 0xE178,
0xE17D, 0xE17F, 0xE181, 0xE18E, 0xE193, 0xE19E, 0xE1B2, 0xE1BE, 0xE1BF, 0xE1D1,
0xE1E0, 0xE1F2, 0xE1F5, 0xE1F9, 0xE1FE, 0xE1FF, 0xE200, 0xE20C, 0xE221, 0xE226,
0xE22D, 0xE241, 0xE247, 0xE24A, 0xE259, 0xE283, 0xE28D, 0xE28F, 0xE296, 0xE29A,
0xE2A1, 0xE2A5, 0xE317, 0xE334, 0xE33C, 0xE345, 0xE356, 0xE36A, 0xE36B, 0xE36E,
0xE37F, 0xE38E, 0xE3BF, 0xE404, 0xE408, 0xE440, 0xE45C, 0xE45D, 0xE460, 0xE468,
0xE473, 0xE497, 0xE4A3, 0xE529, 0xE542, 0xE58A, 0xE620};

}  // namespace tessel_ui::icons
