#include "run_hooks.h"

namespace melotax {

RunControlHooks RunHooks;

}  // namespace melotax
