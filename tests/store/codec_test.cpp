/*
 * Checks the store codec: CodeStream, whose fourth argument is 0 to encode and 1 to decode, and
 * the streaming, in-place and piecewise forms that UseStoreCodec puts on a root. Encode gives
 * streams coded by the codec itself; File builds them by hand, so that a header can hold version 7
 * or block size 0. CodeStream is the reference: its own bytes are pinned first, and the other
 * forms are then compared with them. UseStoreCodec has to run on a root before its OnCode forms
 * are used.
 */
#include "store/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/error.h"
#include "helpers.h"
#include "model/tallix.h"
#include "store/store_header.h"
#include "text/datetime.h"

namespace tallix {
namespace {

using testing::Bytes;
using testing::Hex;

// The callback settles the block size that CodeStream would otherwise draw itself, so that the
// expected bytes can be written down.
std::string Encode(TTallix& root, std::string_view plain, int32_t blockSize) {
  std::string coded;
  CodeStream(root, std::string(plain), coded, 0, [blockSize] { return blockSize; });
  return coded;
}

// A 40-byte header with the given version and block size, then `body`.
std::string File(int32_t version, int32_t blockSize, std::string_view body,
                 const char* signature = "TLX") {
  TStoreHeader h;
  std::memcpy(h.Signature.data(), signature, std::strlen(signature));
  h.Version = version;
  std::memcpy(h.Comment.data(), "Tallix store", 12);
  h.BlockSize = blockSize;
  h.Date = 2.25;
  const auto b = StoreHeaderBytes(h);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size()) + std::string(body);
}

// With B = 3 the first block 10 20 30 is written as 10 21 32, each byte XORed with its position in
// the block. The second block has only 40 to hold; behind it come the coded 21 32 of the first
// block, XORed once more to 20 30, which decoding turns back into 21 32. The decoded text is
// therefore longer than the plain one.
TEST(Codec, BlocksAreXoredByPositionAndTheLastIsWrittenWhole) {
  struct Case {
    int32_t b;
    const char* plain;
    const char* body;
    const char* decoded;
  } cases[] = {
      // The fill of the second block repeats the first block's plain bytes.
      {3, "10 20 30 40", "10 21 32 40 20 30", "10 20 30 40 21 32"},
      // One block only: the fill is 0 ^ i.
      {5, "10 20", "10 21 02 03 04", "10 20 00 00 00"},
      {4, "01 02 03 04", "01 03 01 07", "01 02 03 04"},
      {3, "", "", ""},
  };
  for (const auto& c : cases) {
    TTallix root;
    const std::string coded = Encode(root, Bytes(c.plain), c.b);
    ASSERT_GE(coded.size(), kStoreHeaderSize);
    EXPECT_EQ(Hex(coded.substr(kStoreHeaderSize)), c.body) << c.plain;
    std::string decoded;
    CodeStream(root, coded, decoded, 1);
    EXPECT_EQ(Hex(decoded), c.decoded) << c.plain;
  }
}

TEST(Codec, HeaderLayout) {
  TTallix root;
  const double before = NowDateTime();
  const std::string coded = Encode(root, "abc", 7);
  const double after = NowDateTime();
  ASSERT_EQ(coded.size(), 40u + 7u);
  EXPECT_EQ(Hex(coded.substr(0, 8)), "54 4C 58 00 01 00 00 00");  // "TLX\0", Version 1
  EXPECT_EQ(coded.substr(8, 16), std::string("Tallix store\0\0\0\0", 16));
  EXPECT_EQ(Hex(coded.substr(24, 8)), "07 00 00 00 00 00 00 00");  // BlockSize, filler
  double date;
  // The date is read as a raw double at offset 32; as encoding stamps the current moment, it can
  // only be bounded by the two clock readings around the call.
  std::memcpy(&date, coded.data() + 32, 8);
  EXPECT_GE(date, before);
  EXPECT_LE(date, after);
  EXPECT_EQ(root.Header.BlockSize, 7);
  EXPECT_EQ(root.Header.Date, date);
}

TEST(Codec, DrawnBlockSizesStayInRange) {
  TTallix root;
  for (int i = 0; i < 300; ++i) {
    std::string coded;
    CodeStream(root, "TPF0", coded, 0);
    ASSERT_GE(root.Header.BlockSize, 3);
    ASSERT_LE(root.Header.BlockSize, 127);
    EXPECT_EQ((coded.size() - 40) % root.Header.BlockSize, 0u);
    std::string decoded;
    CodeStream(root, coded, decoded, 1);
    EXPECT_EQ(decoded.substr(0, 4), "TPF0");
  }
}

TEST(Codec, UnsupportedVersionsAreRejectedWithTheHeaderText) {
  // The message prints the header's date in the user's formats, so these are set first. Date 2.25
  // counts from 30.12.1899: two days give 01.01.1900, and the quarter of a day gives 06:00:00.
  SetUserLocale(LocaleFormats{});
  for (int32_t version : {7, 2, 0, -1}) {
    TTallix root;
    std::string dest = "old";
    try {
      CodeStream(root, File(version, 3, "TPF"), dest, 1);
      ADD_FAILURE() << "version " << version << " accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                "Error: Not support\n\rSignature: TLX\n\rVersion: " + std::to_string(version) +
                    "\n\rComment: Tallix store\n\rDate: 01.01.1900 06:00:00\n\r");
    }
    // The destination is emptied even though decoding is refused, so its old content cannot be
    // taken for a result.
    EXPECT_EQ(dest, "");
  }
}

TEST(Codec, UndecodableFilesAreRejected) {
  const std::string full = File(1, 3, "TPF");
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"39 bytes", full.substr(0, 39)},
      {"block size 0", File(1, 0, "TPF")},
      {"negative block size", File(1, -5, "TPF")},
      {"block size beyond the file", File(1, 0x7FFFFFFF, "TPF")},
  };
  for (const auto& c : cases) {
    TTallix root;
    std::string dest;
    EXPECT_THROW(CodeStream(root, c.file, dest, 1), Exception) << c.what;
  }
}

TEST(Codec, SignatureIsNotChecked) {
  TTallix root;
  std::string dest;
  // XORed with positions 0, 1 and 2, 54 51 44 becomes 54 50 46, and 30 opens the next block at
  // position 0. That block is cut after one byte, so just the first four bytes are compared.
  CodeStream(root, File(1, 3, Bytes("54 51 44 30")), dest, 1);  // "TPF0" coded with B = 3
  EXPECT_EQ(dest.substr(0, 4), "TPF0");
  CodeStream(root, File(1, 3, Bytes("54 51 44 30"), "ABCD"), dest, 1);
  EXPECT_EQ(dest.substr(0, 4), "TPF0");
}

// The store codec's streaming forms (used to save and load files) give CodeStream's bytes
// exactly, last block and all, for bodies shorter than, equal to and past whole blocks.
// The piece decoder's stream, fed the body in pieces of 1, 2, 3 ... units (the last one cut).
std::string DecodedInPieces(const TTallix& root, const std::string& file) {
  const auto* make = root.OnCode().PieceDecoding();
  if (!make) return "no piece decoder";
  auto decoder = (*make)(file.substr(0, kStoreHeaderSize), file.size());
  std::string body = file.substr(kStoreHeaderSize);
  // The pieces start at units 0, 1, 3, 6 and so on, because pos moves on by the old count before
  // units grows. Decode changes the body in place, and End gives the bytes still to follow, so the
  // text is complete only after it.
  for (size_t pos = 0, units = 1; pos < body.size(); pos += units * decoder->Unit(), ++units)
    decoder->Decode(body.data() + pos, std::min(units * decoder->Unit(), body.size() - pos));
  body += decoder->End();
  EXPECT_EQ(body.size(), decoder->StreamSize());
  return body;
}

TEST(Codec, StreamingFormsGiveTheSameBytes) {
  // Blocks beyond 128 and 256 come only from files, whose header may say any length.
  for (const int32_t block : {3, 8, 15, 41, 60, 128, 300}) {
    for (const size_t size :
         {size_t{0}, size_t{1}, size_t{2}, size_t{40}, size_t{41}, size_t{127}, size_t{128},
          size_t{129}, size_t{1000}, size_t{5000}, 3 * kStreamChunk + 17}) {
      std::string plain(size, '\0');
      for (size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 7 + i / 13);
      TTallix root;
      UseStoreCodec(root, [block] { return block; });
      const std::string coded = Encode(root, plain, block);
      StringSink sink;
      ASSERT_NE(root.OnCode().StreamingEncoder(), nullptr);
      // In pieces of varying length, so that blocks straddle them.
      (*root.OnCode().StreamingEncoder())(
          [&](ByteSink& out) {
            // The step goes 1, 3, 9 and so on to 729, then 193; as 997 is prime, it does not reach
            // 0, which would stall the loop.
            for (size_t pos = 0, step = 1; pos < plain.size(); pos += step, step = step * 3 % 997)
              out.Append(std::string_view(plain).substr(pos, step));
          },
          sink);
      std::string streamed = sink.Take();
      ASSERT_EQ(streamed.size(), coded.size()) << block << " " << size;
      // The header's date is the moment of each save; everything else is equal.
      EXPECT_EQ(ReadStoreHeader(reinterpret_cast<const unsigned char*>(streamed.data())).BlockSize,
                block);
      EXPECT_EQ(streamed.substr(kStoreHeaderSize), coded.substr(kStoreHeaderSize))
          << block << " " << size;

      std::string decoded;
      std::string inPlace = coded;
      // Size 0 leaves a file of 40 bytes, so blocks of 41 and more are refused while 3, 8 and 15
      // are accepted; both decoders must agree on that.
      bool refused = false;
      try {
        CodeStream(root, coded, decoded, 1);
      } catch (const Exception&) {
        refused = true;  // a block longer than the whole file (no body at all)
      }
      if (refused) {
        EXPECT_THROW((*root.OnCode().DecoderInPlace())(inPlace), Exception);
        continue;
      }
      (*root.OnCode().DecoderInPlace())(inPlace);
      EXPECT_EQ(inPlace, decoded) << block << " " << size;
      EXPECT_EQ(inPlace.substr(0, size), plain);
      // A file cut short (no whole number of blocks) decodes alike in pieces.
      for (const size_t cut : {size_t{0}, size_t{1}, size_t(block) - 1}) {
        // From size 1 on the body holds at least one whole block, so this skips just the empty
        // bodies, where there is nothing to cut.
        if (cut >= coded.size() - kStoreHeaderSize) continue;
        const std::string file = coded.substr(0, coded.size() - cut);
        std::string whole = file;
        // Cutting can make the file shorter than its block: size 1 with a block of 300 gives 340
        // bytes, and 299 fewer leave 41. The piece decoder must then refuse it as well.
        try {
          (*root.OnCode().DecoderInPlace())(whole);
        } catch (const Exception&) {
          EXPECT_THROW(DecodedInPieces(root, file), Exception) << block << " " << size << " " << cut;
          continue;
        }
        std::string reference;
        CodeStream(root, file, reference, 1);
        EXPECT_EQ(whole, reference) << block << " " << size << " " << cut;
        EXPECT_EQ(DecodedInPieces(root, file), whole) << block << " " << size << " " << cut;
      }
    }
  }
}

TEST(Codec, InPlaceDecodingRefusesWhatCodeStreamRefuses) {
  TTallix root;
  UseStoreCodec(root);
  for (std::string file : {File(2, 15, "body"), File(1, 0, "body"), std::string("short")}) {
    std::string copy = file, dest;
    EXPECT_THROW(CodeStream(root, file, dest, 1), Exception);
    EXPECT_THROW((*root.OnCode().DecoderInPlace())(copy), Exception);
  }
}

}  // namespace
}  // namespace tallix
