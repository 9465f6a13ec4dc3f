#include "util/ErrorOfFile.h"

#include <utility>

namespace kestrane {

Error ErrorOfFile(const Error& error, ErrorAction action, const std::string& file) {
    if (error.action() != ErrorAction::None) return error;
    if (!error.reason().Words().namesFile) return error.Within(action, file);
    ErrorFacts facts = error.facts();
    if (facts.file.empty()) facts.file = file;
    return Error(error.kind(), ErrorAction::None, error.reason(), std::move(facts));
}

}  // namespace kestrane
