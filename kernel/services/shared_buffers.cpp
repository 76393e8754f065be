#include "kernel/services/shared_buffers.h"

namespace melotax {

char OptionLine[kOptionLineSize] = {};
char FileBuffer[kFileBufferSize] = {};

}  // namespace melotax
