#include <iostream>
#include <string>
#include <vector>

#include "cli/Command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    kestrane::cli::Streams streams{std::cout, std::cerr};
    return kestrane::cli::RunCli(args, streams);
}
