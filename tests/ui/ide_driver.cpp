/*
 * Exchanges numbered commands and answers with the library through two text files in one folder.
 * Call appends a command and polls the log until a finished line with the same number appears;
 * AnswerValue then picks a single value out of that answer.
 */
#include "tests/ui/ide_driver.h"

#include <fstream>

#include "tests/ui/wine_session.h"

namespace melotax::uitest {

namespace fs = std::filesystem;

IdeDriver::IdeDriver(fs::path folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  // Opening with trunc empties the file or creates it, so answers of an earlier run cannot match
  // the new numbers, which start at 1 again.
  std::ofstream(folder_ / "ide-commands.txt", std::ios::trunc);
  std::ofstream(folder_ / "ide-log.txt", std::ios::trunc);
}

std::string IdeDriver::Call(const std::string& command) {
  const std::string id = std::to_string(next_++);
  {
    // One whole line at a time: the library takes only lines that are ended.
    std::ofstream out(folder_ / "ide-commands.txt", std::ios::app | std::ios::binary);
    out << id + " " + command + "\n" << std::flush;
  }
  // The line break before and the blank after keep number 1 from matching inside 11 or 21.
  const std::string head = "\n" + id + " ";
  std::string answer;
  WaitFor(
      [&] {
        const std::string log = "\n" + Log();
        const std::size_t at = log.find(head);
        if (at == std::string::npos) return false;
        const std::size_t end = log.find('\n', at + head.size());
        // A line without its end may still be half written, so the wait goes on.
        if (end == std::string::npos) return false;
        answer = log.substr(at + head.size(), end - at - head.size());
        return true;
      },
      std::chrono::seconds(20));
  return answer;
}

std::string IdeDriver::Log() const { return ReadFile((folder_ / "ide-log.txt").string()); }

bool IdeDriver::WaitForLine(const std::string& line, std::chrono::milliseconds limit) const {
  return WaitFor([&] { return ("\n" + Log()).find("\n" + line + "\n") != std::string::npos; }, limit);
}

std::string AnswerValue(const std::string& answer, const std::string& key) {
  const std::string field = " " + key + "=";
  const std::size_t at = (" " + answer).find(field);
  if (at == std::string::npos) return {};
  // For "address" in "rc=0 address=80010234" the field is found at 5 and is 9 long; less the blank
  // put in front, the value starts at 13.
  const std::size_t start = at + field.size() - 1;
  return answer.substr(start, answer.find(' ', start) - start);
}

}  // namespace melotax::uitest
