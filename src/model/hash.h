#pragma once
// Change hashes of value lines. A hash is computed over the code page 1251 bytes of the
// line, so stored trees and their marks agree with the values the hashes always had.
#include <cstdint>
#include <string_view>

#include "model/strings.h"

namespace tallix {

class TValue;

uint32_t StrHash(std::string_view text);
// StrHash(text), or StrHash(text + "0"), StrHash(text + "1") ... StrHash(text + "99"): the
// first that no line of `list` carries yet and that is not 0. When all of these are taken,
// the first free value from StrHash(text + "100") upwards (past 2^32 - 1 on from 1). Always
// the hash the after-loading step gives the same line after the same lines.
uint32_t UniqueStrHash(std::string_view text, const TStrings& list);

// Gives every line the hash the after-loading step gives it: line i gets
// UniqueStrHash(line i) against the lines before it, the lines after it counting as 0.
void RecomputeHashes(TStrings& list);

// Mark of line i of a value compared with the lines before the survey:
// 0 unchanged, 1 added, 3 changed.
enum LineMarkKind : int { kUnchanged = 0, kAdded = 1, kChanged = 3 };
// A line counts as unchanged only when LastValues holds a line with the same hash and the
// same text: a hash sees only the last 16 bytes of a line, so the text must agree as well.
int LineMark(int index, const TValue& value);

}  // namespace tallix
