#include "kernel/subsystem_hooks.h"

namespace melotax {

SubsystemHooks Hooks;

}  // namespace melotax
