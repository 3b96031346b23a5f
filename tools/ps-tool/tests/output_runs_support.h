// What the tests of the tools' outputs share: the tools, inputs, runs started and waited on, and
// the temporaries a run leaves.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace output_runs {

// A program of the build.
std::string Tool(const std::string& name);

// A stereo 16-bit WAVE file of `seconds` whose samples follow `seed`, so two seeds give two results.
std::string WriteWave(const std::string& path, int seconds, int seed, std::uint32_t rate = 48000);

// The names of the output writer's temporary files in `dir`.
std::vector<std::string> Temporaries(const std::string& dir);

// Starts a command (its words after "exec", so that the signals reach the tool itself).
pid_t Start(const std::string& command);
// The wait status of a started command.
int Wait(pid_t child);

// Waits (at most 60 s) until the run has a temporary file in `dir` of more than `bytes`; false
// when it ended first.
bool WaitForTemporary(pid_t child, const std::string& dir, off_t bytes = -1);

}  // namespace output_runs
