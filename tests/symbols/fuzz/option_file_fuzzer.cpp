// The start-up command line and an option file named by @: any bytes as
// either, the option text they give read by the command task's option
// reader and by the link's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/task/startup_options.h"
#include "link/link_options.h"
#include "ui/app/startup_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const melotax::StartupOptions line = melotax::ParseStartupOptions(bytes);
  melotax::CommandLineTail(bytes);
  melotax::ProgramDirectoryOf(bytes);
  for (const std::string& text : {melotax::OptionFileText(bytes), line.optionLine}) {
    const melotax::StartupOptionResult result = melotax::ParseStartupOptions(text.c_str());
    if (!result.ok) melotax::IllegalOptionMessage(result.offendingText);
    melotax::LinkOptions options;
    melotax::ParseLinkOptions(text.c_str(), options);
  }
  return 0;
}
