#include <ostream>

#include "cli/Command.h"

namespace kestrane::cli {

namespace {
int RunConvert(const std::vector<std::string>&, Streams& streams) {
    streams.err << "kestrane-cli: convert is not available yet\n";
    return ExitError;
}
}  // namespace

Command ConvertCommand() {
    return {"convert", "turn a 320x224 picture into a Genesis pixel map", "kestrane-cli convert IMAGE --output MAP.bin\n",
            &RunConvert};
}

}  // namespace kestrane::cli
