#pragma once
// Test hook beside the screen dump ("<file>.frame", written with it): what
// the frame shows around the windows, as its user sees it. Lines:
//   frame <left> <top> <right> <bottom> <iconic> <zoomed>   (screen pixels)
//   ready <1 once the first paint has made and placed the windows>
//   client <left> <top> <width> <height>                   (the MDI client's inside, on the screen)
//   status <colour mode> <text>, pc <text>, hint <text>     (the status bar)
//   bar <id> <shown> <vertical>                            (tool bar, window bar, status bar)
//   button <bar id> <command> <enabled> <x> <y>             (its middle in screen pixels)
//   window <kind> <left> <top> <right> <bottom> <iconic> <zoomed> <title>
//                                                          (MDI client pixels)
#include <string>

namespace melotax::ui {

std::string FrameDump();

}  // namespace melotax::ui
