#pragma once

#include <stdexcept>
#include <string>

namespace kestrane {

// What went wrong, kept apart so that the window and the command line can pick
// their own words (and language) for it.
enum class ErrorKind {
    Io,              // a file could not be opened, read, written or renamed
    WrongInput,      // the input is of the wrong kind or size for the operation
    TooBig,          // the result would not fit (the cartridge window, a file limit)
    Corrupt,         // the input claims to be of a format but breaks its rules
    AlreadyApplied,  // the operation was already done on this input
    Assertion,       // a precondition of a routine was broken by its caller
    Convert,         // a text is not a number of the expected form
    InvalidGraphic,  // a picture file that no reader understands
    Usage,           // the files a command names do not fit together (one file twice, an empty name)
};

// The one exception type of the core. what() is a complete English sentence
// naming the file (when there is one) and what is wrong with it.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    ErrorKind kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

}  // namespace kestrane
