#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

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

// Why it went wrong: every cause the core knows. Its facts are in ErrorFacts; the words
// are chosen where the error is shown (ErrorText.h for English).
enum class ErrorReason {
    // Files.
    FileMissing,
    IsFolder,
    IsDevice,
    IsFifo,
    IsSocket,
    NotRegularFile,
    SystemFailure,  // the system refused: its reason only
    FolderUnusable,
    FolderMissing,
    FolderNotFolder,
    FolderRefusesNewFiles,
    FolderKeepsOwnersFiles,  // a sticky folder: only the file's owner may replace it
    SameAsInput,   // other: the input, role: what it is
    SameAsOutput,  // other: the other output
    ReadOnly,
    TooLarge,         // 1: the limit
    TooLargeForRole,  // 1: the limit
    LockHeld,         // 1: the seconds waited
    NameMoved,        // the name led to another file by the time of the write
    EmptyName,
    TemporaryNotCreated,
    TemporaryNameTaken,
    WritingFailed,
    FlushingFailed,
    SyncingFailed,
    ClosingFailed,
    PermissionsNotKept,
    OldFileNotKept,
    RenameFailed,
    // Programs.
    NotExecutable,
    EmulatorNotFound,  // file: the name given
    NoEmulator,
    PayloadNotFound,  // neither beside the program nor in its data folder
    // ROM images and intro blocks; x-numbers are positions, shown in hex.
    NoResetVector,          // 1: the file's length
    NoIntroBlockAt,         // 1: the block's start, 2: the file's end
    RomLengthChanged,       // 1: the length now, 2: where the block was to start
    PayloadTooShort,        // 1: its length, 2: the least
    PayloadFileTooShort,    // 1: its length, 2: the least
    IntroEndsPastWindow,    // 1: the block's end
    IntroPastWindow,        // 1: the block's start
    SpeedInvalid,           // 1: the speed
    PaletteFileTooLarge,    // 1: its length
    PaletteFileNotWords,    // 1: its length (none, or odd); the command line's check
    PixelMapTooLarge,       // 1: its length
    PixelMapEmpty,          // the command line's check
    PixelMapLinesCut,       // 1: its length (it carries the palette lines' mark)
    PictureEndsPastWindow,  // 1: the picture's end
    PaletteCutShort,        // 1: the block's start
    ScaleInvalid,           // 1: the factor
    IpsTooLarge,            // 1: the ROM image's length
    IpsCannotCut,           // 1: the ROM image's length
    IntroAlreadyThere,      // 1: the intro's start
    NoIntroInstalled,       // file: the ROM image
    NoIntroBlockInFile,     // file: the ROM image, 1: the block's start, 2: the file's length
    NoIntroFound,           // file: the ROM image
    IntroCutShort,          // file: the ROM image, 1: the block's start, 2: its bytes held, 3: its length
    RomCheckRefused,        // file: the ROM image, cause: the finding, with its numbers
    // The ROM checks' findings (RomChecks.h), whole sentences; h-numbers are positions in
    // hex without "0x". A warning is worded alone, a refusal as the cause of RomCheckRefused.
    InterleavedSmd,
    MissingSega,
    SaveRamOverIntro,     // h1 to h2: the save RAM
    EepromOverIntro,      // h1 to h2: where the cartridge answers with its EEPROM
    PastCartridgeWindow,  // h1 to h2: the intro block
    DefaultSaveRamLost,   // h1 to h2: the intro block
    // Pictures.
    PictureSizeWrong,  // file, 1 x 2: its size
    NoPixels,
    PixelDataShort,     // 1: bytes held, 2: bytes needed
    NoPixelMap,
    NoLineExtension,
    NotIndexed,
    PixelPastPalette,  // 1: the entry
    BitmapFileTooLarge,
    // Bitmap files, as the bitmap reader finds them.
    BitmapEndsInside,     // part
    BitmapMaskPastPixel,  // part: the mask, 1: bits per pixel
    BitmapMaskNotOneRun,  // part: the mask
    BitmapNoSignature,
    BitmapHeaderSizeUnknown,  // 1: the header's size
    BitmapSizeEmpty,          // 1 x 2
    BitmapSizeTooLarge,       // 1 x 2
    BitmapDepthUnknown,       // 1: bits per pixel
    BitmapOs2Compression,
    BitmapRle8Depth,       // 1: bits per pixel
    BitmapRle4Depth,       // 1: bits per pixel
    BitmapBitFieldsDepth,  // 1: bits per pixel
    BitmapEmbeddedPicture,
    BitmapCompressionUnknown,  // 1: the method
    BitmapTooManyColours,      // 1: colours claimed, 2: bits per pixel
    BitmapPixelsPastEnd,       // 1: bytes needed, 2: their offset, 3: bytes there
    BitmapPixelsCutShort,
    BitmapDataOffsetOutside,  // 1: the offset
    BitmapRleOffPicture,
    BitmapRleNoEnd,
    BitmapRleCutMove,
    BitmapRleCutRun,
    PictureTooLarge,  // file, text: the decoder's limit
    PictureDamaged,   // file, other: the format, text: the decoder's finding
    PictureUnknown,   // file
    PngFailed,        // text: the encoder's reason
    // A picture that cannot be taken as drawn: file the picture (filled in by the front end),
    // 1, 2 the tile's column and row, text its colours, cause one of the tile's faults below.
    PictureNotAsDrawn,
    TileTooManyColours,
    TileColourOffLevel,
    TileLinesMixed,
    TileFifthLine,
    TileBackdropNotShared,
    TileLineSearchLimit,  // 3: the search's steps
    // Texts.
    NotANumber,  // text: the text as read
    // A routine called against its rules (a fault of the program, not of the input).
    Internal,  // text: the broken rule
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

// The one exception type of the core: a kind, what was being done, why, and the facts.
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
