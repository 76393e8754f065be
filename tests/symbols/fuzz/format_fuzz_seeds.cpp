// Writes the gallery program in each debug format and byte order into the
// folder named on the command line: the seeds of the format fuzzers.
#include <fstream>
#include <iostream>
#include <string>

#include "tests/symbols/formats/gallery_files.h"

int main(int argc, char** argv) {
  using melotax::testing::formats::Format;
  if (argc != 2) {
    std::cerr << "usage: format_fuzz_seeds <folder>\n";
    return 2;
  }
  const struct {
    Format format;
    const char* name;
  } formats[] = {
      {Format::Coff, "coff"}, {Format::Ecoff, "ecoff"}, {Format::Dwarf1, "dwarf1"}, {Format::Vdebug, "vdebug"}};
  for (const auto& f : formats)
    for (bool little : {false, true}) {
      melotax::testing::formats::Bytes bytes = melotax::testing::formats::GalleryFile(f.format, little);
      std::string path = std::string(argv[1]) + "/" + f.name + (little ? "-el" : "-eb");
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
      }
    }
  return 0;
}
