#pragma once
// The store file's codec: the root's 40-byte Header, then the component stream scrambled
// block by block. Whoever makes a root that reads or writes the store file assigns it.
#include <cstdint>
#include <functional>
#include <string>

#include "model/tallix.h"

namespace tallix {

// Source of the block length; the default draws as the platform's generator does.
using BlockSizeSource = std::function<int32_t()>;

// Mode 0 encodes `source` into `dest` (setting Header.Date and Header.BlockSize), mode 1
// decodes it. A damaged or foreign header throws tallix::Exception.
void CodeStream(TTallix& root, const std::string& source, std::string& dest, uint8_t mode,
                const BlockSizeSource& drawBlockSize = {});

// Sets root.OnCode to CodeStream on `root` (tests pass their own block lengths).
void UseStoreCodec(TTallix& root, BlockSizeSource drawBlockSize = {});

}  // namespace tallix
