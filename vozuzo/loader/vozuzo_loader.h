// Loads the driver library VOZUZO.DLL by name and fills the link's driver table
// with its eight functions (Windows program).
#pragma once

#include <string>

#include "link/driver_table.h"

namespace vozuzo {

// False with a readable reason when the library or one of its functions is missing.
bool loadVozuzoDriver(melotax::DriverTable& table, std::string& error);

}  // namespace vozuzo
