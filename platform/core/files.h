#pragma once
// Reading and writing files the game does not control: every read has a size limit and refuses
// what is not a plain file (a folder, /dev/zero, a pipe); every write is checked to the last byte,
// and a file that is replaced is written aside and moved over it, so a failed write never leaves
// a truncated file and a planted link is never written through.
#include <cstddef>
#include <string>

namespace gs {

inline constexpr size_t kMiB = size_t(1) << 20;
// Limits for what comes from outside: a script or a recording, a content file.
inline constexpr size_t kMaxInputFile = 16 * kMiB;
inline constexpr size_t kMaxContentFile = 64 * kMiB;

// The whole of a regular file of at most maxBytes into `out`. "" on success, otherwise what is
// wrong, for the caller to prefix with the path: "cannot be read", "is a folder", "is not a plain
// file", "is larger than 16 MiB".
std::string readFileLimited(const std::string& path, size_t maxBytes, std::string& out);

// Replaces `path` with `bytes`: written to a new file (mkstemp, mode 0600) in the same folder,
// flushed, then renamed over it. "" on success, otherwise what failed (the old file stays whole).
std::string replaceFile(const std::string& path, const std::string& bytes);

// Writes `bytes` to `path` (created 0600 when missing, truncated otherwise) and checks every
// write and the close: a full disk is an error, never a silently empty file.
std::string writeFileChecked(const std::string& path, const std::string& bytes);

// Opens `path` for appending without following a link at its end (created 0600); -1 on failure
// with errno set.
int openAppend(const std::string& path);
// Writes all of `bytes` to fd; false when any of it could not be written.
bool writeAll(int fd, const std::string& bytes);

}  // namespace gs
