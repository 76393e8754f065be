// Features this system does not have (trace conditions, events, environment
// and the like). Their entries keep the shape of a window line provider.
#pragma once

#include <cstdint>

namespace melotax {

// Returns 1; in mode 3 inside the task it first reports the command error.
int FeatureStub(std::uint16_t column, std::uint16_t row, std::uint16_t mode, char* line);

inline constexpr auto* BhFeatureStub = &FeatureStub;
inline constexpr auto* EvFeatureStub = &FeatureStub;
inline constexpr auto* TrcFeatureStub = &FeatureStub;
inline constexpr auto* EnvFeatureStub = &FeatureStub;
inline constexpr auto* CodeE8FeatureStub = &FeatureStub;

}  // namespace melotax
