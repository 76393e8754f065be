#pragma once
// Starts the environment set-up tool beside the program on the project file,
// without waiting for it. True when it started.
namespace melotax {

bool RunSetupTool(bool edition);

}  // namespace melotax
