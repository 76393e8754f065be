// The link's driver table over the library's own functions (native build).
#pragma once

#include "link/driver_table.h"
#include "vozuzo/vozuzo.h"

namespace vozuzo {

inline melotax::DriverTable directDriverTable() {
  return melotax::DriverTable{&LumOpenCommonDriver,      &LumCloseCommonDriver,    &LumPutCharCommonDriver,
                              &LumGetCharCommonDriver,   &LumPutBlockCommonDriver, &LumGetBlockCommonDriver,
                              &LumSendBreakCommonDriver, &LumGetCheckCommonDriver};
}

}  // namespace vozuzo
