// RD and WR: memory-image files into and out of target memory, as Motorola
// S-records (extension S or MX, or first lines that look like them) or as
// plain images, with a rising percentage and Esc to cancel.
#pragma once

#include <string>

namespace melotax {

// The file name at the parse cursor up to ',' or the end, single-byte
// characters upper-cased and double-byte pairs kept; the extension is what
// follows its last '.' (empty without one).
struct FileNameArgument {
  std::string name;
  std::string extension;
};
FileNameArgument ParseFileNameArg();

// RD name[,address or offset] (command code 0xCF).
void ReadFileCommand();
// WR name,start,end[,offset] (command code 0xCE).
void WriteFileCommand();

}  // namespace melotax
