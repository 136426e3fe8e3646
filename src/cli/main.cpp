// velmora-cli: the headless face of Velmora. Every byte it writes comes from the core,
// the same calls the window makes, so its files match the window's.
#include <string>
#include <vector>

#include "runcli.h"

int main(int argc, char** argv) {
    return velmora::cli::RunCli(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)));
}
