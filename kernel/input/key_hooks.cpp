#include "kernel/input/key_hooks.h"

namespace melotax {

KeyActionHooks KeyHooks;

}  // namespace melotax
