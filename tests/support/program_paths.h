// Where the tests find their inputs: the project's own files and the MIPS
// programs the build compiled, each named once.
#pragma once

#include <string>

namespace melotax::test {

// A file or folder of the source tree, named from its top ("target/demo").
std::string ProjectPath(const std::string& relative);

// The debugger's configuration file the project ships (VKDVR4300X.CFG): its
// map is the board's default RAM seen through kseg0 and kseg1.
std::string BoardConfigPath();

// The project file the project ships (VKDVR4300X.WPJ): the debugger's
// window layout, which it needs in the folder it starts in.
std::string ShippedProjectFilePath();

// The built ELF file of a MIPS program of the tests ("demo", "spin", "counter",
// "files", "shapes", "kit_calls", "values", "long_run", the call chains "calls"
// and "calls-o2", "gallery", "hostile", "long_write") in one byte order; a test
// fails on an unknown name.
std::string MipsProgram(const std::string& name, bool littleEndian = false);

}  // namespace melotax::test
