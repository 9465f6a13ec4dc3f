#pragma once

#include "util/Error.h"
#include "util/PlatformFiles.h"

namespace kestrane {

// Why a name that should be a regular file is not one.
inline ErrorReason KindReason(platform::FileKind kind) {
    switch (kind) {
        case platform::FileKind::Folder:
            return ErrorReason::IsFolder;
        case platform::FileKind::Device:
            return ErrorReason::IsDevice;
        case platform::FileKind::Fifo:
            return ErrorReason::IsFifo;
        case platform::FileKind::Socket:
            return ErrorReason::IsSocket;
        case platform::FileKind::Missing:
            return ErrorReason::FileMissing;
        default:
            return ErrorReason::NotRegularFile;
    }
}

}  // namespace kestrane
