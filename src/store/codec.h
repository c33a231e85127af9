#pragma once
// The store file's codec: the root's 40-byte Header, then the component stream scrambled
// block by block. Whoever makes a root that reads or writes the store file assigns it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/tallix.h"

namespace tallix {

// Source of the block length; the default draws as the platform's generator does.
using BlockSizeSource = std::function<int32_t()>;

// Mode 0 encodes `source` into `dest` (setting Header.Date and Header.BlockSize), mode 1
// decodes it. A damaged or foreign header throws tallix::Exception.
void CodeStream(TTallix& root, const std::string& source, std::string& dest, uint8_t mode,
                const BlockSizeSource& drawBlockSize = {});

// Refuses a store file that CodeStream cannot decode, judged by its first bytes (the header,
// kStoreHeaderSize of them; fewer when the file is shorter) and its size, with the error that
// decoding would raise. Lets a damaged or foreign file be refused before it is read whole.
void CheckStoreFileStart(std::string_view start, uint64_t fileSize);

// Sets root.OnCode to CodeStream on `root`, with CheckStoreFileStart as its start check (tests pass
// their own block lengths).
void UseStoreCodec(TTallix& root, BlockSizeSource drawBlockSize = {});

}  // namespace tallix
