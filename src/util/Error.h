#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "util/ErrorReason.h"
#include "util/UtilReasons.h"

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

// What a file is to the command that names it; messages call it by this noun.
enum class FileRole { None, RomImage, Payload, PaletteFile, PixelMap, Picture, WorkingCopy, Count };

// The part of a file that a fault lies in.
enum class FilePart {
    None,
    FileHeader,
    BitmapHeader,
    BitFieldMasks,
    ColourTable,
    PixelData,
    RedMask,
    GreenMask,
    BlueMask,
    Count
};

// What was being done with a file when the error happened: a message starts with it
// ("Cannot read \"game.bin\""), and the reason follows.
enum class ErrorAction {
    None,        // the reason is a whole message of its own
    Read,        // Cannot read "{file}"
    Write,       // Cannot write "{file}"
    Lock,        // Cannot lock "{file}"
    Change,      // Cannot change "{file}"
    UseAs,       // Cannot use "{file}" as {a role}
    ReadIntro,   // Cannot read the intro of "{file}"
    Preview,     // Cannot preview "{file}"
    WritePatch,  // Cannot write the patch "{file}"
    Start,       // Cannot start "{file}" (a program)
    Run,         // Cannot run "{file}" (a ROM image in an emulator)
    ReadBitmap,  // {file} is not a bitmap that can be read
    Count
};

// The facts of an error, which the words fill in.
struct ErrorFacts {
    std::string file{};              // the file's name (or a program's)
    std::string other{};             // a second file, or a picture format
    FileRole role = FileRole::None;  // what file (or, with SameAsInput, other) is to the command
    std::string text{};              // a text quoted as it is
    int64_t number1 = 0;
    int64_t number2 = 0;
    int64_t number3 = 0;
    FilePart part = FilePart::None;      // where in the file
    std::error_code system{};            // the system's reason
    std::optional<ErrorReason> cause{};  // a reason worded inside this one, with the same numbers
};

// The one exception type of the core: a kind, what was being done, why (a reason of any
// layer: ErrorReason.h), and the facts.
// what() is the message in English (see ErrorText.h), for logs and the command line.
class Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, ErrorReason reason, ErrorFacts facts = {});
    Error(ErrorKind kind, ErrorAction action, ErrorReason reason, ErrorFacts facts);
    ErrorKind kind() const noexcept { return kind_; }
    ErrorAction action() const noexcept { return action_; }
    ErrorReason reason() const noexcept { return reason_; }
    const ErrorFacts& facts() const noexcept { return facts_; }

    // The same error said of what the caller was doing with a file: "Cannot change
    // \"game.bin\": " and this error's reason.
    Error Within(ErrorAction action, const std::string& file) const;

  private:
    ErrorKind kind_;
    ErrorAction action_;
    ErrorReason reason_;
    ErrorFacts facts_;
};

// A routine called against its rules: an Assertion error that states the broken rule.
[[noreturn]] void ThrowInternal(const std::string& rule);

}  // namespace kestrane
