// The commands of velmora-cli, each one entry (commandline.h): its name, summary, usage,
// the positional arguments and options it declares on its CLI::App, and the function that
// does the work. RunCli reads and checks the call on the App before the run function is
// called; the help, the man page and the shell completion are made from the same App.
#pragma once

#include <string>
#include <vector>

#include "commandline.h"

namespace velmora::cli {

const Command& InfoCommand();
const Command& RenderCommand();
const Command& PaletteCommand();
const Command& ScanCommand();
const Command& DemoCommand();
const Command& UnpackCommand();
const Command& PackCommand();
const Command& ExportCommand();
const Command& ExportAllCommand();
const Command& SheetCommand();
const Command& AnimateCommand();
const Command& FramesCommand();
const Command& BuildCommand();
const Command& PatchCommand();

// Exit codes of the tool.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace velmora::cli
