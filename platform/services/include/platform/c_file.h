// A C stream that closes itself.
#pragma once

#include <cstdio>
#include <memory>

namespace platform {

struct CFileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

}  // namespace platform
