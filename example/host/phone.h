// Sets a phone up on a workstation. A step that fails throws std::runtime_error.
#pragma once

#include <filesystem>

namespace tarv::example {

// The build's lib/, beside the directory of the running program.
std::filesystem::path LibraryDirectory();

// Copies a phone's tree to `root`, and adds the example algorithm libraries where the tree has none of that name.
void CopyPhone(const std::filesystem::path& tree, const std::filesystem::path& root);

// Loads the four plug-ins for good: each from the loader's usual search, or else the example's.
void LoadPlugins();

}  // namespace tarv::example
