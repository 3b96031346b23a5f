#include "output_runs_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ps_testing/ps_test_support.h"
#include "velmar_testing/test_support.h"
#include "wave_format/wave_header.h"

namespace output_runs {

std::string Tool(const std::string& name) { return velmar_testing::BinDir() + "/" + name; }

std::string WriteWave(const std::string& path, int seconds, int seed, std::uint32_t rate) {
    const std::uint32_t bytes = rate * 4 * std::uint32_t(seconds);
    const auto header = wav::MakeWavHeader(rate, 2, bytes);
    std::vector<std::uint8_t> data(header.begin(), header.end());
    data.resize(header.size() + bytes);
    for (std::size_t i = header.size(); i < data.size(); ++i) data[i] = std::uint8_t((i * 7 + seed * 13) >> (i % 3));
    ps_testing::WriteFileBytes(path, data);
    return path;
}

std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(".velmar-", 0) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

pid_t Start(const std::string& command) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        velmar_testing::EndWithParent(parent);
        execl("/bin/sh", "sh", "-c", ("exec " + command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

bool WaitForTemporary(pid_t child, const std::string& dir, off_t bytes) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string& name : Temporaries(dir)) {
            struct stat info {};
            if (stat((dir + "/" + name).c_str(), &info) == 0 && info.st_size > bytes) return true;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace output_runs
