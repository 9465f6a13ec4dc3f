#include "util/UtilReasons.h"

namespace kestrane {

namespace {

#define KESTRANE_WORDS(id) static_cast<uint16_t>(UtilReason::id), #id

constexpr ReasonWords Words[] = {
    {KESTRANE_WORDS(FileMissing), "the file does not exist"},
    {KESTRANE_WORDS(IsFolder), "it is a folder, not a file"},
    {KESTRANE_WORDS(IsDevice), "it is a device, not a regular file"},
    {KESTRANE_WORDS(IsFifo), "it is a FIFO (named pipe), not a regular file"},
    {KESTRANE_WORDS(IsSocket), "it is a socket, not a regular file"},
    {KESTRANE_WORDS(NotRegularFile), "it is not a regular file"},
    {KESTRANE_WORDS(SystemFailure), "{system}"},
    {KESTRANE_WORDS(FolderUnusable), "its folder cannot be used ({system})"},
    {KESTRANE_WORDS(FolderMissing), "its folder does not exist"},
    {KESTRANE_WORDS(FolderNotFolder), "the folder it names is not a folder"},
    {KESTRANE_WORDS(FolderRefusesNewFiles), "its folder does not allow new files ({system})"},
    {KESTRANE_WORDS(FolderKeepsOwnersFiles), "its folder lets only the file's owner replace it"},
    {KESTRANE_WORDS(SameAsInput), "it is the same file as the {role} \"{other}\"; give it a file of its own"},
    {KESTRANE_WORDS(SameAsOutput),
     "it is the same file as \"{other}\", which is written too; give each output a file of its own"},
    {KESTRANE_WORDS(ReadOnly), "the file is read-only"},
    {KESTRANE_WORDS(TooLarge), "it is larger than {1} bytes"},
    {KESTRANE_WORDS(TooLargeForRole), "it is larger than {1} bytes, the most {a role} may hold"},
    {KESTRANE_WORDS(LockHeld),
     "another program has been changing it for {1} seconds; try again when it is done"},
    {KESTRANE_WORDS(NameMoved), "another program replaced or moved it meanwhile; nothing was written"},
    {KESTRANE_WORDS(EmptyName), "a file name is empty"},
    {KESTRANE_WORDS(TemporaryNotCreated), "cannot create a file in its folder ({system})"},
    {KESTRANE_WORDS(TemporaryNameTaken), "cannot create a temporary file in its folder"},
    {KESTRANE_WORDS(WritingFailed), "writing failed ({system})"},
    {KESTRANE_WORDS(FlushingFailed), "flushing failed ({system})"},
    {KESTRANE_WORDS(SyncingFailed), "syncing failed ({system})"},
    {KESTRANE_WORDS(ClosingFailed), "closing failed ({system})"},
    {KESTRANE_WORDS(PermissionsNotKept), "its permissions could not be kept ({system})"},
    {KESTRANE_WORDS(OldFileNotKept), "its old file could not be kept ({system})"},
    {KESTRANE_WORDS(RenameFailed), "renaming the temporary file failed ({system})"},
    {KESTRANE_WORDS(NotExecutable), "it is not an executable file"},
    {KESTRANE_WORDS(EmulatorNotFound), "The emulator \"{file}\" was not found on PATH or in /usr/games.",
     NamesFile},
    {KESTRANE_WORDS(NoEmulator),
     "No emulator found: install blastem or mednafen (on PATH or in /usr/games)."},
    {KESTRANE_WORDS(NotANumber), "'{text}' is not a valid integer value."},
    {KESTRANE_WORDS(Internal), "{text}"},
};
#undef KESTRANE_WORDS

static_assert(WordsFollowCodes(Words, static_cast<size_t>(UtilReason::Count)),
              "the words must follow UtilReason");

}  // namespace

constinit const ErrorDomain UtilErrors{"UtilReason", Words};

}  // namespace kestrane
