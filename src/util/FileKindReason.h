#pragma once

#include "util/Error.h"
#include "util/PlatformFiles.h"

namespace kestrane {

// Why a name that should be a regular file is not one.
inline ErrorReason KindReason(platform::FileKind kind) {
    switch (kind) {
        case platform::FileKind::Folder:
            return UtilReason::IsFolder;
        case platform::FileKind::Device:
            return UtilReason::IsDevice;
        case platform::FileKind::Fifo:
            return UtilReason::IsFifo;
        case platform::FileKind::Socket:
            return UtilReason::IsSocket;
        case platform::FileKind::Missing:
            return UtilReason::FileMissing;
        default:
            return UtilReason::NotRegularFile;
    }
}

}  // namespace kestrane
