// How every tool words a file operation that failed: the file and the system's own words for the
// error ("/x/out.mpg: No space left on device"), after the tool's text where it has one.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

// The system's words for `error` (an errno value; 0, a failure that set none, counts as an
// input/output error).
inline std::string SystemCause(int error) { return std::strerror(error != 0 ? error : EIO); }

// Why the regular-file opener (regular_file.h) refused a name with `error`: its EINVAL says that the
// name reaches a folder, a pipe or a device.
inline std::string OpenCause(int error) { return error == EINVAL ? "not a regular file" : SystemCause(error); }

// "FILE: CAUSE" for an operation on `path` that failed with `error`.
inline std::string FileProblem(const std::string& path, int error) { return path + ": " + SystemCause(error); }

// "FILE: CAUSE" for a file the regular-file opener could not open with `error`.
inline std::string OpenProblem(const std::string& path, int error) { return path + ": " + OpenCause(error); }

// "TEXT: FILE: CAUSE": `text` (which keeps a final newline at the end) followed by `problem`; after a
// text that ends its sentence ("... File!") a space instead of the colon; `text` alone without a problem.
inline std::string WithProblem(std::string text, const std::string& problem) {
    if (problem.empty()) return text;
    const bool newline = !text.empty() && text.back() == '\n';
    if (newline) text.pop_back();
    const bool sentence = !text.empty() && (text.back() == '!' || text.back() == '.');
    return text + (text.empty() ? "" : sentence ? " " : ": ") + problem + (newline ? "\n" : "");
}

}  // namespace platform
