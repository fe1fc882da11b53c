// The indexes the read-outs rely on beyond those of the schema's versions: each a
// CREATE INDEX IF NOT EXISTS, made when a history is opened for recording, so that a history of
// an older freeplay gains them as well. A history opened only for reading uses what it has.
#pragma once

namespace sandbox {

inline constexpr char readOutIndexes[] = "";

}  // namespace sandbox
