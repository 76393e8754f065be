/*
 * Puts the question of long listings to the user and ties it, with the console's state, into one
 * shared ListingPager.
 */
#include "kernel/screen/console_paging.h"

#include "kernel/input/key_input.h"
#include "kernel/input/line_editor.h"
#include "kernel/macro/output_copy.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"

namespace melotax {

namespace {

enum : MessageId { MsgPagingQuestion = 25 };
constexpr int kEraseColumns = 35;

}  // namespace

bool AskContinue() {
  int key = PollKey();
  if (key != 0) {
    // ListingPager::Pause emits no line break when it asks, so a waiting key must produce it here.
    ConsolePutc('\n');
  } else {
    PrintMessage(MsgPagingQuestion);
    do {
      PlaceCaret();
      key = GetKey();
    } while (key == 0);
    ConsolePutc('\r');
    for (int i = 0; i < kEraseColumns; ++i) ConsolePutc(' ');
    ConsolePutc('\r');
  }
  return key == kKeyCtrlC || key == kKeyEsc;
}

ListingPager& ConsolePager() {
  // Built on the first call and kept: the line count and stop flag carry over until Reset.
  static ListingPager pager(PagerHooks{
      .outputCopied = [] { return OutputCopyActive(); },
      .breakKey = [] { return CheckBreakKey() != 0; },
      .askContinue = &AskContinue,
      .paneHeight = [] { return static_cast<std::uint32_t>(CmdRows); },
      .lineBreak = [] { ConsolePutc('\n'); },
      .stopped = [] { LastOutChar = '\n'; },
  });
  return pager;
}

}  // namespace melotax
