#pragma once

#include <cstdint>

#include "util/ErrorReason.h"

namespace kestrane {

// The ground layer's reasons: files, the write plan, programs, texts and broken rules.
// Their words are in UtilReasons.cpp; the facts each names are beside it.
enum class UtilReason : uint16_t {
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
    SameAsInput,             // other: the input, role: what it is
    SameAsOutput,            // other: the other output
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
    // Texts.
    NotANumber,  // text: the text as read
    // A routine called against its rules (a fault of the program, not of the input).
    Internal,  // text: the broken rule
    Count
};

extern const ErrorDomain UtilErrors;
constexpr const ErrorDomain& ReasonDomain(UtilReason) {
    return UtilErrors;
}

}  // namespace kestrane
